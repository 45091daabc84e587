/*
 * Routes each form beep through one replaceable function held in a function-local static, and
 * sounds the system beep while that function is empty.
 */
#include "forms/bipe.h"

#include <QApplication>

namespace rastro {

namespace {
std::function<void()> &bipeAtual()
{
    static std::function<void()> f;
    return f;
}
} // namespace

void Bipe()
{
    if (bipeAtual())
        bipeAtual()();
    else
        QApplication::beep();
}

void DefinirBipe(std::function<void()> bipe)
{
    bipeAtual() = std::move(bipe);
}

} // namespace rastro
