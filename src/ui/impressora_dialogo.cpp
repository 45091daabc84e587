/*
 * Provides ExecutarNoDialogo, which runs an event and turns its failures into an error box over
 * the given window. It also provides two small dialogs built on TCF_Single_Form7.
 * TJanelaImpressora picks a printer port from PortasImpressora by list index.
 * TJanelaPortaImpressao edits the port text held by its m_porta presenter, loading it into the
 * combo box on every show and handing the edited text back on OK.
 */
#include "ui/impressora_dialogo.h"

#include "db/erro.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace rastro {

void ExecutarNoDialogo(QWidget *janela, const std::function<void()> &evento)
{
    // AbortoSilencioso is swallowed with no box. Erro shows its message, and other std::exception
    // types show what() read in the local 8-bit encoding. Any other exception type passes on to
    // the caller.
    try {
        evento();
    } catch (const AbortoSilencioso &) {
    } catch (const Erro &e) {
        QMessageBox::critical(janela, QStringLiteral("Erro"), e.mensagem());
    } catch (const std::exception &e) {
        QMessageBox::critical(janela, QStringLiteral("Erro"), QString::fromLocal8Bit(e.what()));
    }
}

// ---- TJanelaImpressora -------------------------------------------------------------------

TJanelaImpressora::TJanelaImpressora(const QString &portaAtual, QWidget *parent) : TCF_Single_Form7(parent)
{
    setObjectName(QStringLiteral("F_Impressora"));
    setWindowTitle(QStringLiteral("Configurações de Impressão"));
    DefinirTamanho(260, 150);

    Label1 = new QLabel(QStringLiteral("Porta"), AreaCliente);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 12, 100, 16);

    cbPortaImpressao = new QComboBox(AreaCliente);
    cbPortaImpressao->setObjectName(QStringLiteral("cbPortaImpressao"));
    // The list is not editable, so only listed ports can be picked. portaEscolhida maps the index
    // back through PortaImpressoraSelecionada.
    cbPortaImpressao->setEditable(false);
    cbPortaImpressao->addItems(PortasImpressora());
    cbPortaImpressao->setGeometry(16, 30, 228, 24);
    Label1->setBuddy(cbPortaImpressao);
    // A port outside the list leaves nothing selected.
    cbPortaImpressao->setCurrentIndex(IndicePortaImpressora(portaAtual));

    btnOk = new QPushButton(QStringLiteral("&OK"), AreaCliente);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(169, 68, 75, 26);
    // With auto-default off, the button does not become the default just by taking focus.
    btnOk->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

QString TJanelaImpressora::portaEscolhida() const
{
    return PortaImpressoraSelecionada(cbPortaImpressao->currentIndex());
}

void TJanelaImpressora::showEvent(QShowEvent *e)
{
    TCF_Single_Form7::showEvent(e);
    // FormShow: a fresh modal result, and the focus on the list.
    setResult(0);
    // The focus goes to the list on every show, so the keyboard picks a port at once.
    cbPortaImpressao->setFocus();
}

void TJanelaImpressora::btnOkClick()
{
    accept();
}

void TJanelaImpressora::B_SairClick()
{
    reject();
}

// ---- TJanelaPortaImpressao ---------------------------------------------------------------

TJanelaPortaImpressao::TJanelaPortaImpressao(const QString &arquivo, QWidget *parent)
    : TCF_Single_Form7(parent), m_porta(arquivo)
{
    setObjectName(QStringLiteral("F_PortaImpressao7"));
    setWindowTitle(QStringLiteral("Porta Impressão"));
    DefinirTamanho(280, 140);

    B_OK = new QToolButton(ToolBar1);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setText(QStringLiteral("&OK"));
    B_OK->setAutoRaise(true);
    B_OK->setFocusPolicy(Qt::NoFocus);
    B_OK->setGeometry(0, 2, 65, 26);
    // B_Sair is moved to start right after B_OK, which covers x 0 to 64.
    B_Sair->setGeometry(65, 2, 65, 26);
    connect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });

    GroupBox1 = new QGroupBox(QStringLiteral("Porta"), AreaCliente);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 264, 60);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text is never added to the list, but B_OKClick still reads it through currentText.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(m_porta.itens);
    // No item is selected at first; on show the edit text is filled from m_porta.texto.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setGeometry(10, 22, 244, 24);
}

void TJanelaPortaImpressao::showEvent(QShowEvent *e)
{
    TCF_Single_Form7::showEvent(e);
    // Unlike the GRF window, this runs on every show. If FormShow throws, the edit text is left
    // unchanged, and the focus still moves to the box.
    ExecutarNoDialogo(this, [this] {
        m_porta.FormShow();
        ComboBox1->setEditText(m_porta.texto);
    });
    ComboBox1->setFocus();
}

void TJanelaPortaImpressao::B_OKClick()
{
    ExecutarNoDialogo(this, [this] {
        m_porta.texto = ComboBox1->currentText();
        m_porta.B_OKClick([this](const QString &texto) { QMessageBox::critical(this, QStringLiteral("Erro"), texto); });
        // accept is reached only when m_porta.B_OKClick returns normally. If it throws,
        // ExecutarNoDialogo catches the exception and the dialog stays open.
        accept();
    });
}

void TJanelaPortaImpressao::B_SairClick()
{
    reject();
}

} // namespace rastro
