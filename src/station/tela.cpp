/*
 * Builds and lays out the station window as a tree of control records, each knowing its parent,
 * docking, geometry, captions and fonts. Every control enters the screen's registry as it is
 * constructed; name lookup, child lists and the height adjustment all walk that registry. Whether
 * a control is visible or enabled is decided by walking up its parent chain. A lookup turns its
 * key into the text of a list row, and an open list commits a new key only when it closes.
 * AjustarAoEspaco shrinks the sequences frame, its columns and the five input rows so the window
 * fits a smaller screen.
 */
#include "station/tela.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace rastro {

// ---- Colours ---------------------------------------------------------------------

double Cor::Contraste(TCor a, TCor b)
{
    // Reads the colour as 0xRRGGBB. Each channel is linearised, by a straight division below the
    // 0.03928 knee and a 2.4 power curve above it, then weighted 0.2126, 0.7152 and 0.0722 for
    // red, green and blue.
    const auto luminancia = [](TCor c) {
        const auto canal = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * canal(int((c >> 16) & 0xFF)) + 0.7152 * canal(int((c >> 8) & 0xFF))
               + 0.0722 * canal(int(c & 0xFF));
    };
    // Puts the brighter colour over the darker, each plus 0.05, so the order of the arguments does
    // not matter. Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and any colour against itself
    // gives 1.
    const double la = luminancia(a), lb = luminancia(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// ---- TControle ------------------------------------------------------------------

TControle::TControle(TTela &tela, TTipoControle t, const char *n, TControle *p)
    : nome(QString::fromLatin1(n)), tipo(t), pai(p), m_tela(tela)
{
    // The registry's order is the order of construction, and it is the order in which controle(),
    // filhos() and AjustarAoEspaco visit controls.
    tela.registrar(this);
}

bool TControle::visivelEfetivo() const
{
    // A hidden ancestor hides the control whatever its own flag says; a control without a parent
    // depends on its own flag alone.
    for (const TControle *c = this; c; c = c->pai)
        if (!c->visivel)
            return false;
    return true;
}

bool TControle::habilitadoEfetivo() const
{
    // Uses the same walk as visivelEfetivo: one disabled ancestor disables every control beneath
    // it, so a disabled inner input panel also disables the input inside it.
    for (const TControle *c = this; c; c = c->pai)
        if (!c->habilitado)
            return false;
    return true;
}

bool TControle::focado() const
{
    // Focus is judged by identity, not by name: only the control the screen's focus pointer holds
    // counts.
    return m_tela.foco == this;
}

// ---- TEdit ------------------------------------------------------------------------

void TEdit::setTexto(const QString &texto)
{
    QString t = texto;
    // A positive tamanhoMaximo cuts the text to that many characters, so edtSexo, with limit 1,
    // turns "MF" into "M". A limit of zero or less leaves the text whole.
    if (tamanhoMaximo > 0 && t.size() > tamanhoMaximo)
        t.truncate(tamanhoMaximo);
    // The comparison comes after truncation, so setting the same text again, or a longer text that
    // truncates to it, fires no aoMudarTexto.
    if (t == m_texto)
        return;
    m_texto = t;
    if (tela().aoMudarTexto)
        tela().aoMudarTexto(*this);
}

// ---- TLookup ------------------------------------------------------------------------

QString TLookup::texto() const
{
    // Returns empty text whenever the key cannot be resolved: no list, a Null key, an inactive
    // list, a missing key or text column, or a key that no row holds.
    if (!lista || chave.isNull() || !lista->ativa() || !lista->possuiCampo(campoChave)
        || !lista->possuiCampo(campoTexto))
        return {};
    const int r = lista->procurar(campoChave, chave);
    return r < 0 ? QString() : lista->valor(r, campoTexto).comoTexto();
}

void TLookup::abrirLista()
{
    listaAberta = true;
    // Opening highlights the row of the current key, or -1 when there is none; the key itself
    // stays unchanged until the list closes.
    linhaDestacada = (lista && !chave.isNull() && lista->ativa() && lista->possuiCampo(campoChave))
                         ? lista->procurar(campoChave, chave)
                         : -1;
}

void TLookup::escolherLinha(int linha)
{
    linhaDestacada = linha;
    // While the list is open only the highlight moves. With it closed, a valid row commits its key
    // at once, and a row outside 0..quantidade-1 leaves the key as it was.
    if (listaAberta || !lista || linha < 0 || linha >= lista->quantidade() || !lista->possuiCampo(campoChave))
        return;
    chave = lista->valor(linha, campoChave);
}

void TLookup::fecharLista()
{
    // Closing a list that was never opened does nothing, so a stray close cannot overwrite the
    // key.
    if (!listaAberta)
        return;
    listaAberta = false;
    // The highlighted row's key becomes the key. A highlight of -1 (nothing matched on opening and
    // nothing chosen since) keeps the previous key.
    if (lista && linhaDestacada >= 0 && linhaDestacada < lista->quantidade() && lista->possuiCampo(campoChave))
        chave = lista->valor(linhaDestacada, campoChave);
}

// ---- TListaMarcavel ---------------------------------------------------------------

void TListaMarcavel::desmarcarTodos()
{
    for (auto &i : itens)
        i.marcado = false;
}

void TListaMarcavel::marcarTodos()
{
    for (auto &i : itens)
        i.marcado = true;
}

int TListaMarcavel::quantidadeMarcados() const
{
    int n = 0;
    for (const auto &i : itens)
        n += i.marcado ? 1 : 0;
    return n;
}

QString TListaMarcavel::textoExibido() const
{
    // An explicit text takes priority over the marks. Otherwise the marked items' texts are joined
    // with "; ": A and C marked gives "A; C", and nothing marked gives an empty string.
    if (!texto.isEmpty())
        return texto;
    QStringList marcados;
    for (const auto &i : itens)
        if (i.marcado)
            marcados << i.texto;
    return marcados.join(QStringLiteral("; "));
}

// ---- TTela ------------------------------------------------------------------------------

namespace {

void geometria(TControle &c, int esquerda, int topo, int largura, int altura)
{
    // Explicit coordinates apply only to an undocked control, so this resets the alignment. Called
    // after encaixe it undoes the docking, and encaixe called after it docks the control again.
    c.alinhamento = TAlinhamento::Nenhum;
    c.esquerda = esquerda;
    c.topo = topo;
    c.largura = largura;
    c.altura = altura;
}

void encaixe(TControle &c, TAlinhamento a, int tamanho = 0)
{
    c.alinhamento = a;
    // Sets only the size across the docked side: height for top and bottom, width for left and
    // right. Cliente and Nenhum keep their current sizes and ignore tamanho.
    if (a == TAlinhamento::Topo || a == TAlinhamento::Base)
        c.altura = tamanho;
    else if (a == TAlinhamento::Esquerda || a == TAlinhamento::Direita)
        c.largura = tamanho;
}

void atalho(TPainel &p, const char *caption, const char *hint, int altura)
{
    // Shortcut panels are 60 wide at their row's height. A row that docks its shortcut left
    // afterwards keeps the caption, colours and width 60.
    geometria(p, 0, 0, 60, altura);
    p.caption = QString::fromUtf8(caption);
    p.hint = QString::fromUtf8(hint);
    p.cor = Cor::Prata;
    p.tamanhoFonte = 20;
    p.negrito = true;
}

void titulo(TRotulo &r, const char *texto)
{
    encaixe(r, TAlinhamento::Topo, 24);
    r.caption = QString::fromUtf8(texto);
    r.tamanhoFonte = 11;
    r.negrito = true;
    r.corFonte = Cor::Marinho;
}

// A field panel: title on top, inner input panel below, the input inside it.
void campo(TPainel &pnl, TRotulo &lblTitulo, const char *textoTitulo, TPainel &pnlEdt, TControle &entrada,
           int esquerda, int largura, int altura)
{
    // Places the outer panel at esquerda, top 0, and insets its input by 4 on each side. A
    // 437-wide field therefore gets a 429-wide input, 48 high whatever the panel's height.
    geometria(pnl, esquerda, 0, largura, altura);
    titulo(lblTitulo, textoTitulo);
    encaixe(pnlEdt, TAlinhamento::Cliente);
    geometria(entrada, 4, 4, largura - 8, 48);
    entrada.tamanhoFonte = 22;
    entrada.negrito = true;
    entrada.corFonte = Cor::Azul;
}

void botaoBarra(TBotao &b, int tag, int largura, const char *caption, const char *hint)
{
    // All toolbar buttons share height 26; only tag, width and texts differ.
    b.tag = tag;
    geometria(b, 0, 0, largura, 26);
    b.caption = QString::fromUtf8(caption);
    b.hint = QString::fromUtf8(hint);
    b.plano = true;
    b.tamanhoFonte = 11; // legible at arm's length on the line
}

} // namespace

TTela::TTela()
{
    // The design size is the main area plus the full sequences frame, with the classification rows
    // shown. AjustarAoEspaco resizes the window only while it still has these design values.
    largura = LarguraPrincipal + LarguraQuadroSequencias;
    altura = AlturaComClassificacao;

    // Toolbar (the base window's ToolBar1; OrganizarBarraFerramentas places
    // the buttons by their tags).
    encaixe(ToolBar1, TAlinhamento::Topo, 30);
    ToolBar1.cor = Cor::Branco;
    botaoBarra(B_Sair, 0, 80, "&Sair", "Fechar a janela");
    B_Sair.negrito = true;
    B_Sair.corFonte = Cor::Marinho;
    botaoBarra(B_Impressora, 1, 110, "Impressora", "Configurar Impressora");
    botaoBarra(B_CarregarGRF, 2, 125, "Carregar GRF", "Carregar Arquivos GRF");
    botaoBarra(B_UltimaEtiqueta, 3, 135, "Ultima Etiqueta", "Emitir Última Etiqueta");
    botaoBarra(SpeedButton2, 4, 120, "Segunda Via", "Emitir segunda Via");
    botaoBarra(SpeedButton1, 5, 125, "Leitor CodBar", "Leitor de Código de Barras");
    botaoBarra(btnLeitorRFID, 6, 115, "Leitor RFID", "Leitor de Código de Barras");
    // The two reader LEDs take tags 7 and 8, after the buttons' 0 to 6, and sit 3 down and 20 high
    // inside the 30-high toolbar.
    geometria(ComLed1, 0, 3, 26, 20);
    ComLed1.tag = 7;
    ComLed1.hint = QStringLiteral("Leitor Ativado");
    geometria(ComLedRFID, 0, 3, 26, 20);
    ComLedRFID.tag = 8;
    ComLedRFID.hint = QStringLiteral("Leitor Ativado");

    // Generated sequences.
    encaixe(pnlSequenciaGerada, TAlinhamento::Direita, LarguraQuadroSequencias);
    encaixe(grdSequenciaGerada, TAlinhamento::Cliente);
    grdSequenciaGerada.banda = QStringLiteral("Sequências Geradas");
    // The lot column holds the lot's place in the slaughter schedule (the
    // picker's "Seq"), not its number: its title says so.
    grdSequenciaGerada.colunas = {
        {QStringLiteral("Seq. Abate"), QStringLiteral("SEQUENCIA_ABATE"), 80, QStringLiteral("Seq.\nAbate")},
        {QStringLiteral("Seq. Lote"), QStringLiteral("NUMERO_LOTE"), 50, QStringLiteral("Seq.\nLote")},
        {QStringLiteral("Brinco"), QStringLiteral("NUMERO_BRINCO"), 115},
        {QStringLiteral("Habilitação"), QStringLiteral("SIGLA"), 75, QStringLiteral("Habili-\ntação")},
    };
    grdSequenciaGerada.tamanhoFonte = 11;

    encaixe(pnlPrincipal, TAlinhamento::Cliente);

    // Message panel with the confirm button and the second-copy panel.
    encaixe(pnlMensagem, TAlinhamento::Base, 86);
    pnlMensagem.cor = Cor::CinzaMensagem;
    encaixe(pnlConfirmaContainer, TAlinhamento::Direita, 260);
    pnlConfirmaContainer.cor = Cor::CinzaMensagem;
    atalho(pnlAtalhoConfirma, "F12", "", 86);
    pnlAtalhoConfirma.hint.clear();
    // The confirm button starts disabled. At 66 from the left it clears the 60-wide F12 panel, and
    // 8 + 70 leaves 8 below it inside the 86-high message panel.
    geometria(btnConfirma, 66, 8, 186, 70);
    btnConfirma.caption = QStringLiteral("Confirma");
    btnConfirma.habilitado = false;
    btnConfirma.tamanhoFonte = 18;
    btnConfirma.negrito = true;
    encaixe(PanelSequenciaAbate, TAlinhamento::Direita, 200);
    PanelSequenciaAbate.visivel = false;
    titulo(lblSequenciaSegundaVia, "Segunda Via - Seq. Abate");
    geometria(edtSequenciaAbate, 8, 30, 184, 44);
    edtSequenciaAbate.decimais = 0;
    edtSequenciaAbate.tamanhoFonte = 18;
    edtSequenciaAbate.negrito = true;
    encaixe(pnlTextoMensagem, TAlinhamento::Cliente);
    pnlTextoMensagem.cor = Cor::CinzaMensagem;
    encaixe(lblMensagem, TAlinhamento::Topo, 50);
    lblMensagem.corFonte = Cor::Branco;
    lblMensagem.tamanhoFonte = 20;
    lblMensagem.negrito = true;
    lblMensagem.cor = Cor::CinzaMensagem;
    lblMensagem.quebraLinha = true; // a long message wraps inside its panel
    encaixe(lblMensagemTecnica, TAlinhamento::Cliente);
    lblMensagemTecnica.corFonte = Cor::Branco;
    lblMensagemTecnica.tamanhoFonte = 11;
    lblMensagemTecnica.cor = Cor::CinzaMensagem;
    lblMensagemTecnica.quebraLinha = true;

    // Typification and quality (F1, F11).
    encaixe(pnlTipificacaoQualidade, TAlinhamento::Base, 78);
    encaixe(pnlTipificacaoContainer, TAlinhamento::Esquerda, 500);
    atalho(pnlAtalhoTipificacao, "F1", "Informar o Tipificação", 78);
    campo(pnlTipificacao, lblTopoTipificacao, "Tipificação", pnlEdtTipificacao, DBLkTipificacao, 63, 437, 78);
    // Keeps the width campo gave (437 - 8) but lowers the input from 48 to 44 high for the 78-high
    // row.
    geometria(DBLkTipificacao, 4, 4, 429, 44);
    encaixe(pnlQualidadeContainer, TAlinhamento::Esquerda, 500);
    atalho(pnlAtalhoQualidade, "F11", "Informar a Qualidade", 78);
    campo(pnlQualidade, lblTopoQualidade, "Qualidade", pnlEdtQualidade, DBLkQualidade, 63, 437, 78);
    geometria(DBLkQualidade, 4, 4, 429, 44);

    // Lot, date and sequence (F3).
    encaixe(pnlLinhaLote, TAlinhamento::Topo, 100);
    atalho(pnlAtalhoLote, "F3", "Escolha o Lote", 100);
    // atalho gave this panel absolute geometry; docking it left here keeps its width of 60 and
    // places it at the start of the row's left-to-right flow.
    encaixe(pnlAtalhoLote, TAlinhamento::Esquerda, 60);
    encaixe(pnlLote, TAlinhamento::Esquerda, 490);
    // References let one loop style three title/value pairs. Each column starts 8 after the
    // previous one ends: 8 + 150 + 8 = 166, and 166 + 170 + 8 = 344.
    struct ColunaLote {
        TRotulo &titulo;
        const char *texto;
        TRotulo &valor;
        int esquerda, largura;
    };
    for (const ColunaLote &c : {ColunaLote{lblTopoLote, "Lote", lblDescricaoLote, 8, 150},
                                ColunaLote{lblTopoQtd, "Abatidos - Total", lblDescricaoQtd, 166, 170},
                                ColunaLote{lblTopoDestino, "Destino", lblDescricaoDestino, 344, 140}}) {
        titulo(c.titulo, c.texto);
        geometria(c.titulo, c.esquerda, 4, c.largura, 24);
        // The values start at 30 and end at 92 in the 100-high row, the undocked case that
        // AjustarAoEspaco trims to end 4 above a shortened row's bottom.
        geometria(c.valor, c.esquerda, 30, c.largura, 62);
        c.valor.caption = QStringLiteral("?");
        c.valor.tamanhoFonte = 28;
        c.valor.negrito = true;
        c.valor.corFonte = Cor::Azul;
    }
    encaixe(pnlDataAbate, TAlinhamento::Esquerda, 220);
    titulo(lblTopoDataAbate, "Data Abate");
    geometria(edtDataAbate, 8, 34, 204, 44);
    edtDataAbate.tamanhoFonte = 18;
    edtDataAbate.negrito = true;
    encaixe(pnlSeqAbate, TAlinhamento::Cliente);
    titulo(lblTopoSeqAbate, "Seq. Abate");
    encaixe(lblDescricaoSeqAbate, TAlinhamento::Cliente);
    lblDescricaoSeqAbate.tamanhoFonte = 34;
    lblDescricaoSeqAbate.negrito = true;
    lblDescricaoSeqAbate.centralizado = true;
    lblDescricaoSeqAbate.corFonte = Cor::Azul;

    // Ear tag (F2), badge (F4), RFID.
    encaixe(pnlLinhaIdentificacao, TAlinhamento::Topo, 100);
    atalho(pnlAtalhoBrinco, "F2", "Informa o Brinco", 100);
    encaixe(pnlAtalhoBrinco, TAlinhamento::Esquerda, 60);
    campo(pnlBrinco, lblTopoBrinco, "Brinco", pnlEdtBrinco, edtBrinco, 0, 390, 100);
    encaixe(pnlBrinco, TAlinhamento::Esquerda, 390);
    edtBrinco.maiusculas = true;
    // Starts hidden and covers the field from below its 24-high title down to the row's bottom, so
    // AjustarAoEspaco shortens it together with the row.
    geometria(pnlAguardandoBrinco, 0, 24, 390, 76);
    pnlAguardandoBrinco.caption = QStringLiteral("Aguardando Leitura de Brinco ...");
    pnlAguardandoBrinco.visivel = false;
    pnlAguardandoBrinco.cor = Cor::DestaqueAtalho;
    pnlAguardandoBrinco.corFonte = Cor::Marinho;
    pnlAguardandoBrinco.tamanhoFonte = 16;
    pnlAguardandoBrinco.negrito = true;
    atalho(pnlAtalhoCracha, "F4", "Ler Crachá", 100);
    encaixe(pnlAtalhoCracha, TAlinhamento::Esquerda, 60);
    campo(pnlCracha, lblTopoCracha, "Crachá", pnlEdtCracha, edtCracha, 0, 372, 100);
    encaixe(pnlCracha, TAlinhamento::Esquerda, 372);
    geometria(pnlAvisoPontoCracha, 0, 24, 372, 76);
    pnlAvisoPontoCracha.caption = QStringLiteral("Exec no Ponto de Ctrl #2");
    pnlAvisoPontoCracha.visivel = false;
    pnlAvisoPontoCracha.corFonte = Cor::Marinho;
    pnlAvisoPontoCracha.tamanhoFonte = 16;
    pnlAvisoPontoCracha.negrito = true;
    encaixe(pnlIdentificadorRFIDContainer, TAlinhamento::Esquerda, 128);
    campo(pnlIdentificadorRFID, lblTopoIdentificadorRFID, "RFID", pnlEdtIdentificadorRFID, edtIdentificadorRFID, 0,
          128, 100);
    encaixe(pnlIdentificadorRFID, TAlinhamento::Cliente);
    // The RFID input is read only and capped at 15 characters, so setTexto keeps only the first 15
    // of a longer reading.
    edtIdentificadorRFID.somenteLeitura = true;
    edtIdentificadorRFID.maiusculas = true;
    edtIdentificadorRFID.tamanhoMaximo = 15;
    edtIdentificadorRFID.tamanhoFonte = 10;

    // Breed (F7), sex (F5), age (F6).
    encaixe(pnlLinhaAtributos, TAlinhamento::Topo, 100);
    encaixe(pnlRacaContainer, TAlinhamento::Esquerda, 500);
    atalho(pnlAtalhoRaca, "F7", "Informar a Raça", 100);
    campo(pnlRaca, lblTopoRaca, "Raça", pnlEdtRaca, dblkRaca, 63, 437, 100);
    encaixe(pnlSexoContainer, TAlinhamento::Esquerda, 200);
    atalho(pnlAtalhoSexo, "F5", "Informar Sexo", 100);
    campo(pnlSexo, lblTopoSexo, "Sexo", pnlEdtSexo, edtSexo, 63, 137, 100);
    // Together with the upper-case flag, this makes a one-letter sex field; setTexto keeps only
    // the first character of anything longer.
    edtSexo.tamanhoMaximo = 1;
    edtSexo.maiusculas = true;
    encaixe(pnlIdadeContainer, TAlinhamento::Cliente);
    atalho(pnlAtalhoIdade, "F6", "Informar a Idade", 100);
    campo(pnlIdade, lblTopoIdade, "Idade", pnlEdtIdade, edtIdade, 63, 247, 100);
    // The age input takes 110 on the left, and the months description fills the rest of the
    // 247-wide field.
    encaixe(pnlEdtIdade, TAlinhamento::Esquerda, 110);
    geometria(edtIdade, 4, 4, 102, 48);
    encaixe(lblDescricaoIdadeMeses, TAlinhamento::Cliente);
    lblDescricaoIdadeMeses.tamanhoFonte = 16;
    lblDescricaoIdadeMeses.negrito = true;
    lblDescricaoIdadeMeses.corFonte = Cor::Azul;
    lblDescricaoIdadeMeses.centralizado = true;

    // Manual disqualification (F8) and the age legend.
    encaixe(pnlLinhaDesclassificacao, TAlinhamento::Topo, 100);
    encaixe(pnlDesclassificacaoContainer, TAlinhamento::Esquerda, 500);
    atalho(pnlAtalhoDesclassificacao, "F8", "Desclassificação Manual", 100);
    campo(pnlDesclassificacao, lblTopoDesclassificacao, "Desclassificação Manual", pnlEdtDesclassificacao,
          dblkDesclassificacao, 63, 437, 100);
    dblkDesclassificacao.tamanhoFonte = 16;
    encaixe(pnlLegendaIdade, TAlinhamento::Cliente);
    titulo(lblTopoLegendaIdade, "Legenda de Idade");
    encaixe(mmLegendaIdade, TAlinhamento::Cliente);
    mmLegendaIdade.tamanhoFonte = 10;
    mmLegendaIdade.cor = Cor::Branco;

    // Species (F9) and stamp (F10).
    encaixe(pnlGeneroCarimbo, TAlinhamento::Topo, 100);
    encaixe(pnlGeneroContainer, TAlinhamento::Esquerda, 500);
    atalho(pnlAtalhoGenero, "F9", "Informar o Gênero", 100);
    campo(pnlGenero, lblTopoGenero, "Gênero", pnlEdtGenero, DBLkGenero, 63, 437, 100);
    encaixe(pnlCarimboContainer, TAlinhamento::Esquerda, 500);
    atalho(pnlAtalhoCarimbo, "F10", "Informar o Carimbo", 100);
    campo(pnlCarimbo, lblTopoCarimbo, "Carimbo", pnlEdtCarimbo, dblkCarimbo, 63, 437, 100);

    // Lookups: key and text columns.
    DBLkTipificacao.campoChave = QStringLiteral("ID_TIPIFICACAO_CARCACA");
    // Each lookup stores campoChave as its key and shows campoTexto, and TLookup::texto requires
    // both columns to exist in the list. The stamp lookup keys on the reception id and shows the
    // stamp.
    DBLkTipificacao.campoTexto = QStringLiteral("DESCRICAO");
    DBLkQualidade.campoChave = QStringLiteral("ID_QUALIDADE_CARCACA");
    DBLkQualidade.campoTexto = QStringLiteral("DESCRICAO");
    dblkRaca.campoChave = QStringLiteral("ID_RACA");
    dblkRaca.campoTexto = QStringLiteral("DESCRICAO");
    DBLkGenero.campoChave = QStringLiteral("ID_ESPECIE_GADO");
    DBLkGenero.campoTexto = QStringLiteral("DESCRICAO");
    dblkCarimbo.campoChave = QStringLiteral("ID_RECEBIMENTO_GADO");
    dblkCarimbo.campoTexto = QStringLiteral("CARIMBO_RECEPCAO");

    // Inner input panels start disabled; the dispatcher enables the one
    // being worked.
    for (TPainel *p : paineisEdicao())
        p->habilitado = false;
}

// Returns whether the window, after shrinking, fits in the given space. Width is recovered from
// the sequences frame; height is recovered from the blank below the rows and then from the five
// input rows.
bool TTela::AjustarAoEspaco(int larguraDisponivel, int alturaDisponivel)
{
    // Width: the generated sequences give up what the screen lacks.
    const int larguraDesenho = LarguraPrincipal + pnlSequenciaGerada.largura;
    // The frame's current width counts here, not its design constant. The frame takes what the
    // main area leaves, but never less than its minimum; at the minimum the window stays wider
    // than the space and the result is false.
    if (larguraDisponivel < larguraDesenho) {
        const int quadro = qMax(LarguraMinimaQuadroSequencias, larguraDisponivel - LarguraPrincipal);
        pnlSequenciaGerada.largura = quadro;
        // The window width follows the frame only while it is at its design width; any other width
        // is left alone.
        if (largura == larguraDesenho)
            largura = LarguraPrincipal + quadro;
        // Narrower columns, each keeping room for its title on two lines and
        // its values; the ear tag gives up width last and keeps its last
        // (distinguishing) digits.
        const int sobra = quadro - LarguraQuadroSequencias;
        // Column widths restart from the design values on each call. Cuts go to the abate
        // sequence, lot sequence, enablement and ear tag columns in that order, each down to its
        // minimum. A frame 40 narrower takes 34 from the first column (80 to 46) and the last 6
        // from the second (50 to 44).
        const int larguras[] = {80, 50, 115, 75};
        const int minimas[] = {46, 38, 100, 55};
        const size_t ordem[] = {0, 1, 3, 2};
        // When the frame is at least its design width, falta is zero or negative, every corte is
        // 0, and the columns keep their design widths.
        int falta = -sobra;
        for (size_t i : ordem) {
            // Skips indexes the grid has no column for, so a grid with fewer columns is never
            // indexed past its end.
            if (i >= grdSequenciaGerada.colunas.size())
                continue;
            const int corte = qMax(0, qMin(falta, larguras[i] - minimas[i]));
            grdSequenciaGerada.colunas[i].largura = larguras[i] - corte;
            falta -= corte;
        }
    }

    // Height: the blank below the rows first, then the five input rows.
    const int falta = AlturaComClassificacao - alturaDisponivel;
    // The shortfall is measured against the tall layout, with classification rows, even when the
    // window uses the short one. With no shortfall only the width decides the result, and the
    // stored heights stay as they were.
    if (falta <= 0)
        return larguraDisponivel >= largura;
    // The blank gives up to FolgaVertical first. The rest is shared by the five rows, rounded up
    // by (x + 4) / 5 and capped so that no row drops below AlturaLinhaMinima. With 13 left, each
    // row loses (13 + 4) / 5 = 3, 15 in all.
    const int folga = qMin(falta, FolgaVertical);
    const int porLinha = qMin(AlturaLinhaDesenho - AlturaLinhaMinima, (falta - folga + 4) / 5);
    const int linha = AlturaLinhaDesenho - porLinha;
    // Both layout heights drop by the same amount, so switching between the two layouts later
    // keeps the reduction.
    alturaComClassificacao = AlturaComClassificacao - folga - 5 * porLinha;
    alturaSemClassificacao = AlturaSemClassificacao - folga - 5 * porLinha;
    // Only a window at one of the two design heights is resized.
    if (altura == AlturaComClassificacao)
        altura = alturaComClassificacao;
    else if (altura == AlturaSemClassificacao)
        altura = alturaSemClassificacao;
    if (porLinha > 0) {
        const std::vector<TControle *> linhas{&pnlLinhaLote, &pnlLinhaIdentificacao, &pnlLinhaAtributos,
                                              &pnlLinhaDesclassificacao, &pnlGeneroCarimbo};
        // A control belongs to a row when it is one of the five rows or has one of them among its
        // ancestors.
        const auto naLinha = [&](const TControle *c) {
            for (; c; c = c->pai)
                if (std::find(linhas.begin(), linhas.end(), c) != linhas.end())
                    return true;
            return false;
        };
        for (TControle *c : m_controles) {
            if (!naLinha(c))
                continue;
            // The cases are checked in this order. A control at full row height shrinks with the
            // row. An undocked control reaching the row's bottom keeps its top and ends at the new
            // bottom. An undocked control that would end within 4 of the new bottom is trimmed to
            // end 4 above it.
            if (c->altura == AlturaLinhaDesenho)
                c->altura = linha; // the rows, their shortcut and field panels
            else if (c->alinhamento == TAlinhamento::Nenhum && c->topo + c->altura == AlturaLinhaDesenho)
                c->altura = linha - c->topo; // panels over a field (waiting, second point)
            else if (c->alinhamento == TAlinhamento::Nenhum && c->topo + c->altura > linha - 4)
                c->altura = linha - 4 - c->topo; // the lot's values
        }
    }
    // False when the capped row reduction still leaves the tall layout taller than the space, or
    // when the width does not fit.
    return larguraDisponivel >= largura && alturaDisponivel >= alturaComClassificacao;
}

TControle *TTela::controle(const QString &nome) const
{
    // Searches linearly in registration order; the first control with the name wins, and nullptr
    // comes back when none has it.
    for (TControle *c : m_controles)
        if (c->nome == nome)
            return c;
    return nullptr;
}

std::vector<TControle *> TTela::filhos(const TControle *pai) const
{
    std::vector<TControle *> r;
    // Lists direct children only, in registration order; passing nullptr lists the controls with
    // no parent.
    for (TControle *c : m_controles)
        if (c->pai == pai)
            r.push_back(c);
    return r;
}

std::vector<TPainel *> TTela::paineisAtalho() const
{
    // The const_cast lets a const screen hand out mutable pointers to its own panels.
    auto *t = const_cast<TTela *>(this);
    // The twelve shortcut panels, in this fixed order, ending with the F12 confirm panel.
    return {&t->pnlAtalhoTipificacao, &t->pnlAtalhoBrinco, &t->pnlAtalhoLote, &t->pnlAtalhoCracha,
            &t->pnlAtalhoSexo, &t->pnlAtalhoIdade, &t->pnlAtalhoRaca, &t->pnlAtalhoDesclassificacao,
            &t->pnlAtalhoGenero, &t->pnlAtalhoCarimbo, &t->pnlAtalhoQualidade, &t->pnlAtalhoConfirma};
}

std::vector<TPainel *> TTela::paineisEdicao() const
{
    auto *t = const_cast<TTela *>(this);
    // The eleven panels that hold an input, the read-only RFID one included; the constructor
    // disables them all, and with them their inputs.
    return {&t->pnlEdtBrinco, &t->pnlEdtCracha, &t->pnlEdtIdentificadorRFID, &t->pnlEdtSexo,
            &t->pnlEdtIdade, &t->pnlEdtRaca, &t->pnlEdtGenero, &t->pnlEdtCarimbo,
            &t->pnlEdtDesclassificacao, &t->pnlEdtTipificacao, &t->pnlEdtQualidade};
}

} // namespace rastro
