/*
 * Builds the modal warning dialog: a sunken panel with a large, bold, dark-red message and up to
 * three fixed-size buttons. Whichever button closes the dialog records its code in resposta. When
 * DisparaSomErro is set, each show tries to play the error sound through a replaceable player and
 * falls back to Bipe when the file is missing or the player cannot start. MostrarAviso is the
 * OK-only use: it configures a dialog on the stack and runs it modally.
 */
#include "forms/aviso.h"

#include "forms/bipe.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace rastro {

namespace {
std::function<bool(const QString &)> &tocadorSom()
{
    // The default player launches aplay detached and reports only whether the process started, not
    // whether the sound was heard.
    static std::function<bool(const QString &)> f = [](const QString &arquivo) {
        return QProcess::startDetached(QStringLiteral("aplay"), {QStringLiteral("-q"), arquivo});
    };
    return f;
}

QPushButton *botaoAviso(QWidget *pai, const QString &texto, const char *nome)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setFixedSize(138, 28);
    QFont f(QStringLiteral("Times New Roman"), 14);
    f.setStyleHint(QFont::Serif);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, Qt::black);
    b->setPalette(p);
    return b;
}
} // namespace

void DefinirTocadorSom(std::function<bool(const QString &)> tocar)
{
    // An empty function is accepted. FormShow then skips straight to Bipe.
    tocadorSom() = std::move(tocar);
}

QString TF_Aviso::ArquivoSomErro()
{
    const QString ambiente = qEnvironmentVariable("RASTRO_SOM_ERRO");
    // An empty variable counts as unset.
    return ambiente.isEmpty() ? QStringLiteral("C:\\Work\\Erro.wav") : ambiente;
}

TF_Aviso::TF_Aviso(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Aviso"));
    setWindowTitle(QStringLiteral("Aviso"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(605, 222);

    pnlAviso = new QFrame(this);
    pnlAviso->setObjectName(QStringLiteral("pnlAviso"));
    pnlAviso->setFrameShape(QFrame::Panel);
    pnlAviso->setFrameShadow(QFrame::Sunken);
    pnlAviso->setLineWidth(1);
    pnlAviso->setAutoFillBackground(true);
    QPalette p = pnlAviso->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    p.setColor(QPalette::WindowText, QColor(191, 0, 0));
    pnlAviso->setPalette(p);
    QFont f(QStringLiteral("Microsoft Sans Serif"), 20);
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    pnlAviso->setFont(f);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlAviso);

    auto *interno = new QVBoxLayout(pnlAviso);
    interno->setContentsMargins(4, 4, 4, 8);
    lblAviso = new QLabel(QStringLiteral("Aviso"), pnlAviso);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setAlignment(Qt::AlignCenter);
    lblAviso->setWordWrap(true);
    interno->addWidget(lblAviso, 1);

    auto *botoes = new QHBoxLayout;
    btnSim = botaoAviso(pnlAviso, QStringLiteral("&Sim"), "btnSim");
    btnOk = botaoAviso(pnlAviso, QStringLiteral("&OK"), "btnOk");
    btnNao = botaoAviso(pnlAviso, QStringLiteral("&Não"), "btnNao");
    botoes->addStretch();
    botoes->addWidget(btnSim);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnNao);
    botoes->addStretch();
    interno->addLayout(botoes);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnSim, &QPushButton::clicked, this, [this] { btnSimClick(); });
    connect(btnNao, &QPushButton::clicked, this, [this] { btnNaoClick(); });
}

void TF_Aviso::btnOkClick()
{
    // 1, 6 and 7 are the header's OK, Sim and Não codes. Every button accepts, so exec() returns
    // Accepted whichever one is pressed, and only resposta tells them apart.
    resposta = 1;
    accept();
}

void TF_Aviso::btnSimClick()
{
    resposta = 6;
    accept();
}

void TF_Aviso::btnNaoClick()
{
    resposta = 7;
    accept();
}

void TF_Aviso::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Runs after the base show handling, on every show, so a dialog shown twice plays the sound
    // twice.
    FormShow();
}

void TF_Aviso::FormShow()
{
    if (DisparaSomErro) {
        try {
            const QString arquivo = ArquivoSomErro();
            // Short-circuit order: a missing file, an empty player or a failed start each fall
            // back to Bipe, and the player is called only when the file exists.
            if (!QFileInfo::exists(arquivo) || !tocadorSom() || !tocadorSom()(arquivo))
                Bipe();
        } catch (...) {
            // Sound is a courtesy: any failure is ignored.
        }
    }
    // Painted at once, without running queued events: an event that closed
    // the dialog here, before its modal loop starts, would leave that loop
    // waiting for ever.
    repaint();
}

void MostrarAviso(const QString &texto, int tamanhoFonte, bool disparaSomErro, QWidget *parent)
{
    TF_Aviso aviso(parent);
    // The label's inherited bold font keeps its face and weight; only the point size changes.
    QFont f = aviso.lblAviso->font();
    f.setPointSize(tamanhoFonte);
    aviso.lblAviso->setFont(f);
    aviso.lblAviso->setText(texto.trimmed());
    aviso.DisparaSomErro = disparaSomErro;
    // With Sim and Não hidden, resposta can only become 1 here, and it is not returned to the
    // caller.
    aviso.btnSim->hide();
    aviso.btnNao->hide();
    aviso.btnOk->show();
    aviso.btnOk->setDefault(true);
    aviso.exec();
}

} // namespace rastro
