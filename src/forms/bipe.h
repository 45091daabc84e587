#pragma once
// The system beep of the forms, replaceable so a test can count it.
#include <functional>

namespace rastro {

void Bipe();
// Replaces the beep (an empty function restores the system's).
void DefinirBipe(std::function<void()> bipe);

} // namespace rastro
