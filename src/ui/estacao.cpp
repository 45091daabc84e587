/*
 * Tracks station windows in function-local statics. global points at the newest window, janelas
 * lists every window created, and relogioLocal can replace the local clock. QPointer entries
 * become null when their window is deleted, so JanelaEstacao and FecharJanelasEstacao never touch
 * a destroyed window. AbrirEstacao creates the window, records it in both statics and passes it to
 * ExibirEstacao.
 */
#include "ui/estacao.h"

#include "db/erro.h"
#include "forms/aviso.h"
#include "frame/global_library.h"
#include "frame/rotinas.h"
#include "ui/janela_estacao.h"

#include <QApplication>
#include <QPointer>
#include <vector>

namespace rastro {

namespace {
QPointer<TJanelaEstacao> &global()
{
    static QPointer<TJanelaEstacao> g;
    return g;
}

std::vector<QPointer<TJanelaEstacao>> &janelas()
{
    static std::vector<QPointer<TJanelaEstacao>> v;
    return v;
}

std::function<QDateTime()> &relogioLocal()
{
    static std::function<QDateTime()> f;
    return f;
}
} // namespace

TJanelaEstacao *JanelaEstacao()
{
    return global().data();
}

void DefinirRelogioLocal(std::function<QDateTime()> relogio)
{
    relogioLocal() = std::move(relogio);
}

void ExibirEstacao(TJanelaEstacao *janela, bool modal)
{
    if (!modal) {
        janela->PrepararExibicao();
        janela->show();
        janela->raise();
        janela->activateWindow();
        return;
    }
    // This guard runs on every exit from the modal path, including the clock-warning return and
    // any exception. The global is cleared only if it still points at this window, so a newer
    // window stays registered.
    struct Destruir {
        TJanelaEstacao *janela;
        ~Destruir()
        {
            if (global() == janela)
                global().clear();
            delete janela;
        }
    } destruir{janela};
    const QDateTime servidor = DataHoraServidor(janela->estacao().conexao());
    // With no clock installed through DefinirRelogioLocal, the current local time is used.
    const QDateTime local = relogioLocal() ? relogioLocal()() : QDateTime::currentDateTime();
    if (!TF_PontoControleRastreabilidade1::RelogiosCompativeis(servidor, local)) {
        MostrarAviso(TF_PontoControleRastreabilidade1::MensagemRelogioIncompativel(), 15, false);
        return;
    }
    janela->PrepararExibicao();
    janela->exec();
}

void AbrirEstacao(bool modal)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw Erro(QStringLiteral("A estação precisa de uma aplicação de janelas (QApplication) no processo."));
    auto *janela = new TJanelaEstacao(ConexaoPrincipal());
    global() = janela;
    janelas().push_back(janela);
    ExibirEstacao(janela, modal);
}

void FecharJanelasEstacao()
{
    // Entries whose window is already gone hold null, and deleting null does nothing.
    for (QPointer<TJanelaEstacao> &j : janelas())
        delete j.data();
    janelas().clear();
    global().clear();
}

} // namespace rastro
