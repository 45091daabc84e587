/*
 * Shows the GRF sender as a window driven by the presenter m_form. Each button click goes through
 * executar, which runs the presenter's event inside ExecutarNoDialogo so failures become error
 * boxes, and then calls renderizar. renderizar copies the presenter's state into the widgets:
 * package rows and their SELECIONADO marks, the layout query, the send button's enabled state and
 * the active tab. User check-box edits go the other way through marcaAlterada. The presenter calls
 * back through the TelaImpressaoGrf overrides for questions, messages, the port dialog and
 * closing.
 */
#include "ui/impressao_grf_dialogo.h"

#include "ui/impressora_dialogo.h"

#include <QAction>
#include <QHeaderView>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace rastro {

namespace {

QToolButton *botaoBarra(QWidget *pai, const char *nome, const QString &texto, const QString &dica)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setAutoRaise(true);
    // NoFocus stops a click on these buttons from taking the keyboard focus away from the widget
    // that has it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TJanelaImpressaoGrf::TJanelaImpressaoGrf(Conexao &conexao, QWidget *parent)
    : TCF_Single_Form7(parent), m_form(conexao, *this)
{
    setObjectName(QStringLiteral("F_ImpressaoGRF7"));
    setWindowTitle(QStringLiteral("Impressão Etiquetas GRF"));
    DefinirTamanho(560, 420);

    btnConfirmar = botaoBarra(ToolBar1, "btnConfirmar", QStringLiteral("&Enviar"),
                              QStringLiteral("Envia .GRF para a Impressora"));
    btnPorta = botaoBarra(ToolBar1, "btnPorta", QStringLiteral("&Porta"), QStringLiteral("Porta Impressora"));
    connect(btnConfirmar, &QToolButton::clicked, this, [this] { executar(&TF_ImpressaoGRF7::btnConfirmarClick); });
    connect(btnPorta, &QToolButton::clicked, this, [this] { executar(&TF_ImpressaoGRF7::btnPortaClick); });
    // The popup menu's "&Sair" answers Esc here.
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));

    PageControl1 = new QTabWidget(AreaCliente);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(AreaCliente->rect().adjusted(4, 4, -4, -4));

    tsPacotes = new QWidget;
    tsPacotes->setObjectName(QStringLiteral("tsPacotes"));
    PageControl1->addTab(tsPacotes, QStringLiteral("Pacotes"));
    gridPacotes = new QTableWidget(tsPacotes);
    gridPacotes->setObjectName(QStringLiteral("gridPacotes"));
    gridPacotes->setColumnCount(3);
    gridPacotes->setHorizontalHeaderLabels(
        {QStringLiteral("Sel."), QStringLiteral("Código Pacote"), QStringLiteral("Descrição Pacote")});
    gridPacotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPacotes->setSelectionMode(QAbstractItemView::SingleSelection);
    gridPacotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPacotes->verticalHeader()->setVisible(false);
    gridPacotes->horizontalHeader()->setStretchLastSection(true);
    // itemChanged also fires when renderizar creates items or sets check states. m_renderizando
    // filters those out, so only user edits in column 0 reach the presenter, and rendering cannot
    // start another render.
    connect(gridPacotes, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_renderizando && item->column() == 0)
            marcaAlterada(item->row());
    });

    b_SelecionarTodos = botaoBarra(tsPacotes, "b_SelecionarTodos", QStringLiteral("Todos"),
                                   QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = botaoBarra(tsPacotes, "b_DesmarcarTodos", QStringLiteral("Nenhum"),
                                  QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = botaoBarra(tsPacotes, "b_InverterSelecao", QStringLiteral("Inverter"),
                                   QStringLiteral("Inverter Seleção"));
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            [this] { executar(&TF_ImpressaoGRF7::b_SelecionarTodosClick); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            [this] { executar(&TF_ImpressaoGRF7::b_DesmarcarTodosClick); });
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            [this] { executar(&TF_ImpressaoGRF7::b_InverterSelecaoClick); });

    tsLayouts = new QWidget;
    tsLayouts->setObjectName(QStringLiteral("tsLayouts"));
    PageControl1->addTab(tsLayouts, QStringLiteral("Layouts Utilizados"));
    gridLayouts = new QTableWidget(tsLayouts);
    gridLayouts->setObjectName(QStringLiteral("gridLayouts"));
    gridLayouts->setColumnCount(2);
    gridLayouts->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição")});
    gridLayouts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridLayouts->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridLayouts->verticalHeader()->setVisible(false);
    gridLayouts->horizontalHeader()->setStretchLastSection(true);

    // The pages' contents fill them, the selection buttons below the grid.
    const QRect pagina = PageControl1->rect().adjusted(0, 0, -8, -34);
    // The page area is PageControl1's rect less 8 wide and 34 high. The grid is 34 shorter still,
    // and the buttons sit at 4 + height - 30. For example, with a height of 300 the grid covers y
    // 4 to 269 and the buttons cover y 274 to 299.
    gridPacotes->setGeometry(4, 4, pagina.width(), pagina.height() - 34);
    const int yBotoes = 4 + pagina.height() - 30;
    b_SelecionarTodos->setGeometry(4, yBotoes, 80, 26);
    b_DesmarcarTodos->setGeometry(88, yBotoes, 80, 26);
    b_InverterSelecao->setGeometry(172, yBotoes, 80, 26);
    gridLayouts->setGeometry(4, 4, pagina.width(), pagina.height());

    // Toolbar from the left: btnConfirmar at 1, btnPorta, B_Sair.
    btnConfirmar->setGeometry(1, 2, 70, 26);
    // QRect::right() is x + width - 1, so adding 1 puts each button directly beside the last one.
    // btnConfirmar covers x 1 to 70, btnPorta 71 to 140, and B_Sair starts at 141.
    btnPorta->setGeometry(btnConfirmar->geometry().right() + 1, 2, 70, 26);
    B_Sair->setGeometry(btnPorta->geometry().right() + 1, 2, 65, 26);
}

void TJanelaImpressaoGrf::showEvent(QShowEvent *e)
{
    TCF_Single_Form7::showEvent(e);
    // FormShow runs only on the first show. Later shows only run the base class's handling.
    if (m_mostrado)
        return;
    m_mostrado = true;
    ExecutarNoDialogo(this, [this] { m_form.FormShow(); });
    // Rendering happens even when FormShow failed, so the widgets show whatever state the
    // presenter reached.
    renderizar();
}

void TJanelaImpressaoGrf::executar(void (TF_ImpressaoGRF7::*evento)())
{
    ExecutarNoDialogo(this, [&] { (m_form.*evento)(); });
    renderizar();
}

void TJanelaImpressaoGrf::B_SairClick()
{
    executar(&TF_ImpressaoGRF7::B_SairClick);
}

void TJanelaImpressaoGrf::marcaAlterada(int linha)
{
    const QTableWidgetItem *item = gridPacotes->item(linha, 0);
    // A missing item counts as unchecked. renderizar then re-reads SELECIONADO, so the grid shows
    // the presenter's value rather than the raw click.
    m_form.setSELECIONADO(linha, item && item->checkState() == Qt::Checked ? 1 : 0);
    renderizar();
}

void TJanelaImpressaoGrf::renderizar()
{
    m_renderizando = true;
    const int n = m_form.quantidadePacotes();
    // Rows are rebuilt only when the package count changes. With an unchanged count, only the
    // check states below are refreshed, and the code and description texts stay as first written.
    if (gridPacotes->rowCount() != n) {
        gridPacotes->setRowCount(n);
        for (int r = 0; r < n; ++r) {
            auto *marca = new QTableWidgetItem;
            // The mark cell is checkable but not editable, so the user can toggle it but not type
            // in it.
            marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            gridPacotes->setItem(r, 0, marca);
            gridPacotes->setItem(
                r, 1, new QTableWidgetItem(m_form.campoPacote(r, QStringLiteral("ID_PACOTE_GRF")).comoTexto()));
            gridPacotes->setItem(r, 2,
                                 new QTableWidgetItem(m_form.campoPacote(r, QStringLiteral("DESCRICAO")).comoTexto()));
        }
        gridPacotes->resizeColumnToContents(0);
        gridPacotes->resizeColumnToContents(1);
        // The first package becomes the current cell when there is at least one row.
        if (n > 0)
            gridPacotes->setCurrentCell(0, 0);
    }
    for (int r = 0; r < n; ++r)
        gridPacotes->item(r, 0)->setCheckState(m_form.SELECIONADO(r) == 1 ? Qt::Checked : Qt::Unchecked);

    const Consulta &layouts = m_form.Q_Layout;
    // Like the package grid, layout rows are rebuilt only when the query's row count changes.
    // Column positions are looked up by field name, and the rows are then read by index.
    if (gridLayouts->rowCount() != layouts.quantidade()) {
        gridLayouts->setRowCount(layouts.quantidade());
        const int colId = layouts.indiceCampo(QStringLiteral("ID_LAYOUT_EXP"));
        const int colDescricao = layouts.indiceCampo(QStringLiteral("DESCRICAO"));
        for (int r = 0; r < layouts.quantidade(); ++r) {
            const auto &linha = layouts.linhas()[size_t(r)];
            gridLayouts->setItem(r, 0, new QTableWidgetItem(linha[size_t(colId)].comoTexto()));
            gridLayouts->setItem(r, 1, new QTableWidgetItem(linha[size_t(colDescricao)].comoTexto()));
        }
        gridLayouts->resizeColumnToContents(0);
    }

    btnConfirmar->setEnabled(m_form.btnConfirmarHabilitado);
    // abaAtiva picks the tab by insertion order: 0 is "Pacotes" and 1 is "Layouts Utilizados".
    PageControl1->setCurrentIndex(int(m_form.abaAtiva));
    m_renderizando = false;
}

bool TJanelaImpressaoGrf::perguntar(const QString &texto)
{
    // Only Yes returns true; No or closing the box returns false.
    return QMessageBox::question(this, QStringLiteral("Confirmação"), texto, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void TJanelaImpressaoGrf::mostrarErro(const QString &texto)
{
    QMessageBox::critical(this, QStringLiteral("Erro"), texto);
}

void TJanelaImpressaoGrf::mostrarAdvertencia(const QString &texto)
{
    QMessageBox::warning(this, QStringLiteral("Advertência"), texto);
}

void TJanelaImpressaoGrf::mostrarInformacao(const QString &texto)
{
    QMessageBox::information(this, QStringLiteral("Informação"), texto);
}

void TJanelaImpressaoGrf::exibirPortaImpressao()
{
    TJanelaPortaImpressao porta(m_form.arquivoPorta, this);
    // The port dialog's result is not used here.
    porta.exec();
}

void TJanelaImpressaoGrf::fechar()
{
    // This ends the window's modal exec as Accepted; ExibirImpressaoGrf ignores the result.
    done(QDialog::Accepted);
}

} // namespace rastro
