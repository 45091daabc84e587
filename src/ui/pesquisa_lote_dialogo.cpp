/*
 * Shows the lot picker TF_PontoControlePesquisaLote as a window: a toolbar with B_Sair and B_Ok,
 * and a read-only, single-row grid filled from the picker's query Q_PesquisaLote, one column per
 * picker column. Recognised keys, button clicks and the grid's double click each call the matching
 * picker handler and then fecharConformePicker. That method reads the picker's resultado and
 * closes the window only once the picker has decided. Each change of the grid's current row is
 * passed to the picker.
 */
#include "ui/pesquisa_lote_dialogo.h"

#include "station/pesquisa_lote.h"
#include "station/ponto_controle.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QToolButton>

namespace rastro {

namespace {

// The picker's keys as virtual-key codes; 0 for the keys it does not use.
int codigoTeclaPicker(const QKeyEvent *e)
{
    // Return and Enter both map to Tecla::Enter. Any other key gives 0, so FormKeyDown returns
    // false without calling the picker.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return Tecla::Enter;
    case Qt::Key_Escape: return Tecla::Escape;
    case Qt::Key_F11: return Atalho::F11;
    case Qt::Key_F12: return Atalho::F12;
    default: return 0;
    }
}

} // namespace

TJanelaPesquisaLote::TJanelaPesquisaLote(TF_PontoControlePesquisaLote &picker, QWidget *parent)
    : TCF_Single_Form7(parent), m_picker(picker)
{
    setObjectName(QStringLiteral("F_PontoControlePesquisaLote"));
    setWindowTitle(picker.caption);
    B_Sair->setText(picker.captionB_Sair);
    B_Sair->setEnabled(picker.B_SairHabilitado);
    B_Sair->setGeometry(0, 2, 150, 26);
    B_Ok = new QToolButton(ToolBar1);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    B_Ok->setText(picker.captionB_Ok);
    B_Ok->setEnabled(picker.B_OkHabilitado);
    B_Ok->setAutoRaise(true);
    B_Ok->setGeometry(150, 2, 120, 26);
    B_Ok->setFocusPolicy(Qt::NoFocus);
    connect(B_Ok, &QToolButton::clicked, this, [this] { B_OkClick(); });

    gridLotes = new QTableWidget(AreaCliente);
    gridLotes->setObjectName(QStringLiteral("gridLotes"));
    gridLotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridLotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridLotes->setSelectionMode(QAbstractItemView::SingleSelection);
    gridLotes->verticalHeader()->setVisible(false);
    const Consulta &q = picker.Q_PesquisaLote;
    gridLotes->setColumnCount(int(picker.colunas.size()));
    gridLotes->setRowCount(q.quantidade());
    QStringList titulos;
    for (const auto &c : picker.colunas)
        titulos << c.titulo;
    gridLotes->setHorizontalHeaderLabels(titulos);
    for (int r = 0; r < q.quantidade(); ++r)
        for (int c = 0; c < int(picker.colunas.size()); ++c) {
            // The query field is looked up by the column's campo for every cell. A column whose
            // field is not in the query gets index -1, and its cells stay empty.
            const int i = q.indiceCampo(picker.colunas[size_t(c)].campo);
            const QString texto = i >= 0 ? q.linhas()[size_t(r)][size_t(i)].comoTexto() : QString();
            gridLotes->setItem(r, c, new QTableWidgetItem(texto));
        }
    // Large enough to read at arm's length on the line.
    QFont fonteGrade = gridLotes->font();
    fonteGrade.setPointSize(13);
    gridLotes->setFont(fonteGrade);
    gridLotes->horizontalHeader()->setFont(fonteGrade);
    gridLotes->verticalHeader()->setDefaultSectionSize(30);
    QFont fonteBarra = B_Ok->font();
    fonteBarra.setPointSize(11);
    B_Ok->setFont(fonteBarra);
    B_Sair->setFont(fonteBarra);
    gridLotes->resizeColumnsToContents();
    // The query's current row is selected only if it lies in [0, quantidade). For example, an
    // empty query or a linhaAtual of -1 leaves the grid with no selection.
    if (q.quantidade() > 0 && q.linhaAtual() >= 0 && q.linhaAtual() < q.quantidade())
        gridLotes->selectRow(q.linhaAtual());
    // This is connected after selectRow, so the initial selection does not reach
    // gridLotesLinhaAlterada. Only the operator's moves do.
    connect(gridLotes, &QTableWidget::currentCellChanged, this,
            [this](int linha, int, int, int) { m_picker.gridLotesLinhaAlterada(linha); });
    connect(gridLotes, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        m_picker.gridLotesDblClick(linha);
        fecharConformePicker();
    });
    DefinirTamanho(1100, 520);
    // The grid is placed after DefinirTamanho and takes the client area's rect as it stands then.
    gridLotes->setGeometry(AreaCliente->rect());
    gridLotes->setFocus();
}

bool TJanelaPesquisaLote::FormKeyDown(QKeyEvent *e)
{
    int key = codigoTeclaPicker(e);
    if (key == 0)
        return false;
    // The buttons follow the picker's state.
    m_picker.B_OkHabilitado = B_Ok->isEnabled();
    m_picker.B_SairHabilitado = B_Sair->isEnabled();
    m_picker.FormKeyDown(key);
    fecharConformePicker();
    return key == 0;
}

void TJanelaPesquisaLote::B_OkClick()
{
    m_picker.B_OkClick();
    fecharConformePicker();
}

void TJanelaPesquisaLote::B_SairClick()
{
    m_picker.B_SairClick();
    fecharConformePicker();
}

void TJanelaPesquisaLote::fecharConformePicker()
{
    using R = TF_PontoControlePesquisaLote::TResultado;
    // Ok accepts and Cancelado runs the base window's exit, then rejects. Any other result leaves
    // the window open.
    if (m_picker.resultado == R::Ok)
        accept();
    else if (m_picker.resultado == R::Cancelado) {
        TCF_Single_Form7::B_SairClick(); // the base window's exit
        reject();
    }
}

} // namespace rastro
