/*
 * Implements the station's dialogs with Qt. Each method runs a modal Qt dialog parented to
 * m_janela and then calls reativar so the station window is raised and active again. It then turns
 * the Qt result into the interface's type: a Resposta code, an optional string or a bool.
 * CarregarTraducoesQt installs Qt's Brazilian Portuguese base translation so the standard buttons
 * match the station's texts. JanelaConfiguracaoPorta edits a ConfiguracaoPortaSerial: its
 * constructor loads every field into a combo box, and aplicar writes the choices back only after
 * configurarPorta sees the dialog accepted.
 */
#include "ui/dialogos_qt.h"

#include "forms/aviso.h"
#include "forms/base_forms.h"
#include "station/pesquisa_lote.h"
#include "ui/pesquisa_lote_dialogo.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QTableWidget>
#include <QToolButton>

namespace rastro {

void CarregarTraducoesQt()
{
    // The flag is set before loading, so a failed load is not retried on later calls. When there
    // is no application instance yet, the function returns without setting the flag, so a call
    // made after the application exists still tries.
    static bool carregadas = false;
    if (carregadas || !QCoreApplication::instance())
        return;
    carregadas = true;
    // The translator is parented to the application, so it lives as long as the application does.
    // When loading fails it is never installed, so it is deleted at once.
    auto *traducao = new QTranslator(QCoreApplication::instance());
    if (traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traducao);
    else
        delete traducao;
}

namespace {

// After a dialog the station window is the active window again (without a
// window manager nobody else gives it back the keyboard focus).
void reativar(QWidget *janela)
{
    // A null or hidden window is skipped, so a dialog shown while the station window is hidden
    // does not bring it up.
    if (janela && janela->isVisible()) {
        janela->raise();
        janela->activateWindow();
    }
}

// The serial component's port setup dialog.
class JanelaConfiguracaoPorta : public QDialog {
public:
    JanelaConfiguracaoPorta(const ConfiguracaoPortaSerial &c, QWidget *parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Configuração da Porta"));
        auto *f = new QFormLayout(this);
        porta = new QComboBox(this);
        // The box is editable, so a port missing from PortasSeriaisDisponiveis can still be typed.
        // setEditText shows the stored port even when it is not one of the listed items.
        porta->setEditable(true);
        porta->addItems(PortasSeriaisDisponiveis());
        porta->setEditText(c.porta);
        velocidade = new QComboBox(this);
        for (qint32 v : VelocidadesPorta())
            velocidade->addItem(QString::number(v), v);
        // findData returns -1 when the stored value is not among the items, and qMax turns that
        // into 0. For example, a speed missing from VelocidadesPorta shows the first listed speed,
        // and accepting the dialog saves that speed.
        velocidade->setCurrentIndex(qMax(0, velocidade->findData(c.velocidade)));
        bits = new QComboBox(this);
        for (int b = 5; b <= 8; ++b)
            bits->addItem(QString::number(b), b);
        bits->setCurrentIndex(qMax(0, bits->findData(int(c.bitsDados))));
        parada = new QComboBox(this);
        parada->addItem(QStringLiteral("1"), int(QSerialPort::OneStop));
        parada->addItem(QStringLiteral("1.5"), int(QSerialPort::OneAndHalfStop));
        parada->addItem(QStringLiteral("2"), int(QSerialPort::TwoStop));
        parada->setCurrentIndex(qMax(0, parada->findData(int(c.bitsParada))));
        paridade = new QComboBox(this);
        // Each combo box stores the enum's int value as item data. This lets aplicar cast
        // currentData straight back to the enum instead of matching by text.
        const std::pair<const char *, QSerialPort::Parity> paridades[] = {
            {"None", QSerialPort::NoParity}, {"Odd", QSerialPort::OddParity}, {"Even", QSerialPort::EvenParity},
            {"Mark", QSerialPort::MarkParity}, {"Space", QSerialPort::SpaceParity}};
        for (const auto &p : paridades)
            paridade->addItem(QString::fromLatin1(p.first), int(p.second));
        paridade->setCurrentIndex(qMax(0, paridade->findData(int(c.paridade))));
        fluxo = new QComboBox(this);
        fluxo->addItem(QStringLiteral("None"), int(FluxoPorta::Nenhum));
        fluxo->addItem(QStringLiteral("Hardware"), int(FluxoPorta::Hardware));
        fluxo->addItem(QStringLiteral("Software"), int(FluxoPorta::Software));
        fluxo->setCurrentIndex(qMax(0, fluxo->findData(int(c.fluxo))));
        f->addRow(QStringLiteral("Porta"), porta);
        f->addRow(QStringLiteral("Velocidade"), velocidade);
        f->addRow(QStringLiteral("Bits de dados"), bits);
        f->addRow(QStringLiteral("Bits de parada"), parada);
        f->addRow(QStringLiteral("Paridade"), paridade);
        f->addRow(QStringLiteral("Controle de fluxo"), fluxo);
        auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        f->addRow(botoes);
        connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    void aplicar(ConfiguracaoPortaSerial &c) const
    {
        // Spaces typed around the port name in the editable box are dropped before saving.
        c.porta = porta->currentText().trimmed();
        c.velocidade = velocidade->currentData().toInt();
        c.bitsDados = QSerialPort::DataBits(bits->currentData().toInt());
        c.bitsParada = QSerialPort::StopBits(parada->currentData().toInt());
        c.paridade = QSerialPort::Parity(paridade->currentData().toInt());
        c.fluxo = FluxoPorta(fluxo->currentData().toInt());
    }

    // The combo boxes are owned by the dialog through Qt parenting. aplicar reads them, so it must
    // run while the dialog object still exists.
    QComboBox *porta, *velocidade, *bits, *parada, *paridade, *fluxo;
};

} // namespace

void DialogosQt::MostrarAviso(const QString &texto, int tamanhoFonte, bool disparaSomErro)
{
    // The qualified name calls the free function rather than recursing into this method.
    rastro::MostrarAviso(texto, tamanhoFonte, disparaSomErro, m_janela);
    reativar(m_janela);
}

int DialogosQt::CaixaMensagem(const QString &titulo, const QString &texto, TIconeMensagem icone,
                              TBotoesMensagem botoes)
{
    QMessageBox caixa(m_janela);
    caixa.setWindowTitle(titulo);
    caixa.setText(texto);
    switch (icone) {
    case TIconeMensagem::Informacao: caixa.setIcon(QMessageBox::Information); break;
    case TIconeMensagem::Aviso: caixa.setIcon(QMessageBox::Warning); break;
    case TIconeMensagem::Erro: caixa.setIcon(QMessageBox::Critical); break;
    case TIconeMensagem::Pergunta: caixa.setIcon(QMessageBox::Question); break;
    // Nenhum leaves the box with no icon.
    case TIconeMensagem::Nenhum: break;
    }
    switch (botoes) {
    case TBotoesMensagem::Ok: caixa.setStandardButtons(QMessageBox::Ok); break;
    case TBotoesMensagem::OkCancelar: caixa.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case TBotoesMensagem::SimNao: caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case TBotoesMensagem::SimNaoCancelar:
        caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    const int resposta = caixa.exec();
    // Focus is given back to the station window before the answer is mapped, so this also happens
    // when the answer is Cancelar.
    reativar(m_janela);
    // Cancel, and any result other than Ok, Yes or No, maps to Cancelar.
    switch (resposta) {
    case QMessageBox::Ok: return Resposta::Ok;
    case QMessageBox::Yes: return Resposta::Sim;
    case QMessageBox::No: return Resposta::Nao;
    default: return Resposta::Cancelar;
    }
}

std::optional<QString> DialogosQt::CaixaEntrada(const QString &titulo, const QString &rotulo, const QString &padrao)
{
    bool ok = false;
    // ok is false when the user cancels. That case returns nullopt, which keeps it apart from an
    // accepted empty text.
    const QString r = QInputDialog::getText(m_janela, titulo, rotulo, QLineEdit::Normal, padrao, &ok);
    reativar(m_janela);
    if (!ok)
        return std::nullopt;
    return r;
}

bool DialogosQt::ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker)
{
    TJanelaPesquisaLote janela(picker, m_janela);
    // Only an accepted dialog counts as a choice. Closing the dialog or rejecting it returns
    // false.
    const bool escolhido = janela.exec() == QDialog::Accepted;
    reativar(m_janela);
    return escolhido;
}

void DialogosQt::MostrarErro(const QString &mensagem)
{
    QMessageBox::critical(m_janela, QStringLiteral("Erro"), mensagem);
    reativar(m_janela);
}

bool DialogosQt::configurarPorta(ConfiguracaoPortaSerial &config)
{
    // config is changed only when the dialog is accepted. A cancel leaves the caller's values as
    // they were.
    JanelaConfiguracaoPorta janela(config, m_janela);
    const bool aceito = janela.exec() == QDialog::Accepted;
    reativar(m_janela);
    if (!aceito)
        return false;
    janela.aplicar(config);
    return true;
}

} // namespace rastro
