#pragma once
// The station window's screen model: one record per named control with the
// properties the behaviour reads and writes (text, enabled, visible, colour,
// font, focus, geometry, a lookup's key and list, the check list's items).
// The station writes it; the Qt window (src/ui) renders it after every event
// and reports the operator's actions back to the station. No widget here.
#include "station/lista_dados.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace rastro {

// Colours as 0xRRGGBB.
using TCor = quint32;
namespace Cor {
// Contrast ratio of two colours (1 to 21), as accessibility guidelines
// define it from their relative luminance.
double Contraste(TCor a, TCor b);
constexpr TCor Preto = 0x000000;
constexpr TCor Branco = 0xFFFFFF;
constexpr TCor Vermelho = 0xFF0000;
constexpr TCor Azul = 0x0000FF;
constexpr TCor Marinho = 0x000080;
constexpr TCor Prata = 0xC0C0C0;            // a shortcut panel at rest
constexpr TCor FaceBotao = 0xF0F0F0;        // fields and containers at rest
constexpr TCor DestaqueAtalho = 0xF7EAA4;   // RGB(247, 234, 164), a highlighted shortcut
// The message panel: dark enough that white guidance and the technical line
// (small text) read at better than 4.5:1 and red refusals (large bold text)
// at better than 3:1.
constexpr TCor CinzaMensagem = 0x2B2B2B;
constexpr TCor VermelhoAviso = 0xBF0000;    // the warning dialog's text
constexpr TCor Verde = 0x00C000;            // a reader lamp that is lit
} // namespace Cor

enum class TTipoControle { Painel, Rotulo, Edit, Lookup, ListaMarcavel, Botao, Grade, Memo, DataEdit, NumEdit, Indicador };

// How a control sits in its parent: absolute (Nenhum) or docked to a side
// (as a toolkit's align property); docked controls are placed in the order
// top, bottom, left, right, client, each group in declaration order, and a
// hidden control takes no room.
enum class TAlinhamento { Nenhum, Topo, Base, Esquerda, Direita, Cliente };

class TTela;

class TControle {
public:
    TControle(TTela &tela, TTipoControle tipo, const char *nome, TControle *pai);
    virtual ~TControle() = default;
    TControle(const TControle &) = delete;
    TControle &operator=(const TControle &) = delete;

    TTela &tela() const { return m_tela; }
    const QString nome;
    const TTipoControle tipo;
    TControle *const pai; // nullptr: the window's client area

    // Geometry in the parent's coordinates.
    int esquerda = 0;
    int topo = 0;
    int largura = 0;
    int altura = 0;
    TAlinhamento alinhamento = TAlinhamento::Nenhum;

    bool visivel = true;
    bool habilitado = true;
    TCor cor = Cor::FaceBotao;
    TCor corFonte = Cor::Preto;
    int tamanhoFonte = 10; // points
    bool negrito = false;
    QString caption; // panels, labels, buttons
    QString hint;
    int tag = -1;        // toolbar order (OrganizarBarraFerramentas)
    bool podeFocar = false;

    // Visible and enabled along the whole parent chain.
    bool visivelEfetivo() const;
    bool habilitadoEfetivo() const;
    bool focado() const;

private:
    TTela &m_tela;
};

class TPainel : public TControle {
public:
    TPainel(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::Painel, nome, pai) {}
};

class TRotulo : public TControle {
public:
    TRotulo(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::Rotulo, nome, pai) {}
    bool quebraLinha = false;
    bool centralizado = false;
};

class TBotao : public TControle {
public:
    TBotao(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::Botao, nome, pai) {}
    bool plano = false;
};

// A connection lamp of a serial port.
class TIndicador : public TControle {
public:
    TIndicador(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::Indicador, nome, pai) {}
    bool aceso = false;
};

// An edit box. Writing the text through setTexto raises the control's
// Change event when the text really changes, as the toolkit does.
class TEdit : public TControle {
public:
    TEdit(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::Edit, nome, pai) { podeFocar = true; }
    const QString &texto() const { return m_texto; }
    void setTexto(const QString &texto);
    void selecionarTudo() { selecaoPendente = true; }

    bool maiusculas = false;
    bool somenteLeitura = false;
    int tamanhoMaximo = 0; // 0 = no limit
    bool selecaoPendente = false; // consumed by the window

private:
    QString m_texto;
};

// A data-bound lookup combo: it holds a key value and shows the text of the
// row of its list whose key column equals it.
class TLookup : public TControle {
public:
    TLookup(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::Lookup, nome, pai) { podeFocar = true; }

    TListaDados *lista = nullptr;
    QString campoChave;
    QString campoTexto;
    Valor chave; // Null = no selection
    bool listaAberta = false;
    int linhaDestacada = -1; // the highlighted row of the open list

    // The text shown: the list's text column of the key's row, or empty.
    QString texto() const;
    void limpar() { chave = Valor(); }
    // A row chosen with the keyboard (arrow keys, typed letters): the
    // highlighted row of an open list, the value of a closed one.
    void escolherLinha(int linha);
    void abrirLista();
    // Closes the drop-down accepting the highlighted entry.
    void fecharLista();
};

// The check-list drop-down of manual disqualification motives.
class TListaMarcavel : public TControle {
public:
    TListaMarcavel(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::ListaMarcavel, nome, pai) { podeFocar = true; }
    struct Item {
        QString texto;
        bool marcado = false;
    };
    std::vector<Item> itens;
    QString texto; // the box's text when set explicitly
    bool listaAberta = false;

    void adicionar(const QString &texto, bool marcado = false) { itens.push_back({texto, marcado}); }
    void limpar() { itens.clear(); }
    void desmarcarTodos();
    void marcarTodos();
    int quantidadeMarcados() const;
    // What the closed box shows: its own text, else the marked items.
    QString textoExibido() const;
};

class TGrade : public TControle {
public:
    TGrade(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::Grade, nome, pai) {}
    struct Coluna {
        QString titulo;
        QString campo;
        int largura = 80;
        // The title on two lines, for a column too narrow for it on one
        // ("Seq.\nAbate", "Habili-\ntação"); empty: the title splits nowhere.
        QString tituloDuasLinhas = {};
    };
    QString banda;
    std::vector<Coluna> colunas;
    TListaDados dados;
};

class TMemo : public TControle {
public:
    TMemo(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::Memo, nome, pai) {}
    QStringList linhas;
    bool somenteLeitura = true;
};

// The slaughter date: a date without time of day.
class TDataEdit : public TControle {
public:
    // Out of the focus order: the date changes only through its own command
    // (Ctrl+Shift+D), never by keys meant for another field.
    TDataEdit(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::DataEdit, nome, pai) {}
    QDate data;
};

// The numeric edit of the second-copy sequence (the window keeps its text
// and value in step with the widget).
class TNumEditTela : public TControle {
public:
    TNumEditTela(TTela &t, const char *nome, TControle *pai) : TControle(t, TTipoControle::NumEdit, nome, pai) { podeFocar = true; }
    QString texto;
    double valor = 0;
    int decimais = 0;
    void limpar()
    {
        texto.clear();
        valor = 0;
    }
};

struct TTimer {
    QString nome;
    int intervalo = 1000; // ms
    bool habilitado = false;
};

// The station window. Every member below is named after the control it
// models; the containers that only group controls on the screen carry
// names of the same style.
class TTela {
public:
    TTela();
    TTela(const TTela &) = delete;
    TTela &operator=(const TTela &) = delete;

    // Window.
    QString caption = QStringLiteral("Ponto de Controle da Rastreabilidade #1");
    int largura = 0;
    int altura = 0;
    bool KeyPreview = true;
    TControle *foco = nullptr; // set through the station (DefinirFoco)

    // Raised by TEdit::setTexto when an edit's text changes (the station's
    // Change handlers).
    std::function<void(TControle &)> aoMudarTexto;

    // True while the station blocks on work the operator must wait for (the
    // registration commit with its ECOTRACE exchange and label print). The
    // window shows it at once (wait cursor) through aoMudarOcupado, without
    // handling any input meanwhile.
    bool ocupado = false;
    std::function<void()> aoMudarOcupado;

    const std::vector<TControle *> &controles() const { return m_controles; }
    TControle *controle(const QString &nome) const;
    std::vector<TControle *> filhos(const TControle *pai) const;
    void registrar(TControle *c) { m_controles.push_back(c); }

private:
    std::vector<TControle *> m_controles;

public:
    // ---- Toolbar (base window) and station buttons -------------------------
    TPainel ToolBar1{*this, "ToolBar1", nullptr};
    TBotao B_Sair{*this, "B_Sair", &ToolBar1};
    TBotao B_Impressora{*this, "B_Impressora", &ToolBar1};
    TBotao B_CarregarGRF{*this, "B_CarregarGRF", &ToolBar1};
    TBotao B_UltimaEtiqueta{*this, "B_UltimaEtiqueta", &ToolBar1};
    TBotao SpeedButton2{*this, "SpeedButton2", &ToolBar1}; // "Segunda Via"
    TBotao SpeedButton1{*this, "SpeedButton1", &ToolBar1}; // "Leitor CodBar"
    TBotao btnLeitorRFID{*this, "btnLeitorRFID", &ToolBar1};
    TIndicador ComLed1{*this, "ComLed1", &ToolBar1};
    TIndicador ComLedRFID{*this, "ComLedRFID", &ToolBar1};

    // ---- Generated sequences (right side) ----------------------------------
    TPainel pnlSequenciaGerada{*this, "pnlSequenciaGerada", nullptr};
    TGrade grdSequenciaGerada{*this, "grdSequenciaGerada", &pnlSequenciaGerada};

    // ---- The working area left of it ----------------------------------------
    TPainel pnlPrincipal{*this, "pnlPrincipal", nullptr};

    // ---- Message panel, confirm button and second copy (bottom) ------------
    TPainel pnlMensagem{*this, "pnlMensagem", &pnlPrincipal};
    TPainel pnlConfirmaContainer{*this, "pnlConfirmaContainer", &pnlMensagem};
    TPainel pnlAtalhoConfirma{*this, "pnlAtalhoConfirma", &pnlConfirmaContainer};
    TBotao btnConfirma{*this, "btnConfirma", &pnlConfirmaContainer};
    TPainel PanelSequenciaAbate{*this, "PanelSequenciaAbate", &pnlMensagem};
    TRotulo lblSequenciaSegundaVia{*this, "lblSequenciaSegundaVia", &PanelSequenciaAbate};
    TNumEditTela edtSequenciaAbate{*this, "edtSequenciaAbate", &PanelSequenciaAbate};
    TPainel pnlTextoMensagem{*this, "pnlTextoMensagem", &pnlMensagem};
    TRotulo lblMensagem{*this, "lblMensagem", &pnlTextoMensagem};
    TRotulo lblMensagemTecnica{*this, "lblMensagemTecnica", &pnlTextoMensagem};

    // ---- Typification and quality row (F1, F11) ----------------------------
    TPainel pnlTipificacaoQualidade{*this, "pnlTipificacaoQualidade", &pnlPrincipal};
    TPainel pnlTipificacaoContainer{*this, "pnlTipificacaoContainer", &pnlTipificacaoQualidade};
    TPainel pnlAtalhoTipificacao{*this, "pnlAtalhoTipificacao", &pnlTipificacaoContainer};
    TPainel pnlTipificacao{*this, "pnlTipificacao", &pnlTipificacaoContainer};
    TRotulo lblTopoTipificacao{*this, "lblTopoTipificacao", &pnlTipificacao};
    TPainel pnlEdtTipificacao{*this, "pnlEdtTipificacao", &pnlTipificacao};
    TLookup DBLkTipificacao{*this, "DBLkTipificacao", &pnlEdtTipificacao};
    TPainel pnlQualidadeContainer{*this, "pnlQualidadeContainer", &pnlTipificacaoQualidade};
    TPainel pnlAtalhoQualidade{*this, "pnlAtalhoQualidade", &pnlQualidadeContainer};
    TPainel pnlQualidade{*this, "pnlQualidade", &pnlQualidadeContainer};
    TRotulo lblTopoQualidade{*this, "lblTopoQualidade", &pnlQualidade};
    TPainel pnlEdtQualidade{*this, "pnlEdtQualidade", &pnlQualidade};
    TLookup DBLkQualidade{*this, "DBLkQualidade", &pnlEdtQualidade};

    // ---- Lot row (F3), slaughter date, slaughter sequence -------------------
    TPainel pnlLinhaLote{*this, "pnlLinhaLote", &pnlPrincipal};
    TPainel pnlAtalhoLote{*this, "pnlAtalhoLote", &pnlLinhaLote};
    TPainel pnlLote{*this, "pnlLote", &pnlLinhaLote};
    TRotulo lblTopoLote{*this, "lblTopoLote", &pnlLote};
    TRotulo lblTopoQtd{*this, "lblTopoQtd", &pnlLote};
    TRotulo lblTopoDestino{*this, "lblTopoDestino", &pnlLote};
    TRotulo lblDescricaoLote{*this, "lblDescricaoLote", &pnlLote};
    TRotulo lblDescricaoQtd{*this, "lblDescricaoQtd", &pnlLote};
    TRotulo lblDescricaoDestino{*this, "lblDescricaoDestino", &pnlLote};
    TPainel pnlDataAbate{*this, "pnlDataAbate", &pnlLinhaLote};
    TRotulo lblTopoDataAbate{*this, "lblTopoDataAbate", &pnlDataAbate};
    TDataEdit edtDataAbate{*this, "edtDataAbate", &pnlDataAbate};
    TPainel pnlSeqAbate{*this, "pnlSeqAbate", &pnlLinhaLote};
    TRotulo lblTopoSeqAbate{*this, "lblTopoSeqAbate", &pnlSeqAbate};
    TRotulo lblDescricaoSeqAbate{*this, "lblDescricaoSeqAbate", &pnlSeqAbate};

    // ---- Identification row: ear tag (F2), badge (F4), RFID -----------------
    TPainel pnlLinhaIdentificacao{*this, "pnlLinhaIdentificacao", &pnlPrincipal};
    TPainel pnlAtalhoBrinco{*this, "pnlAtalhoBrinco", &pnlLinhaIdentificacao};
    TPainel pnlBrinco{*this, "pnlBrinco", &pnlLinhaIdentificacao};
    TRotulo lblTopoBrinco{*this, "lblTopoBrinco", &pnlBrinco};
    TPainel pnlEdtBrinco{*this, "pnlEdtBrinco", &pnlBrinco};
    TEdit edtBrinco{*this, "edtBrinco", &pnlEdtBrinco};
    TPainel pnlAguardandoBrinco{*this, "pnlAguardandoBrinco", &pnlBrinco};
    TPainel pnlAtalhoCracha{*this, "pnlAtalhoCracha", &pnlLinhaIdentificacao};
    TPainel pnlCracha{*this, "pnlCracha", &pnlLinhaIdentificacao};
    TRotulo lblTopoCracha{*this, "lblTopoCracha", &pnlCracha};
    TPainel pnlEdtCracha{*this, "pnlEdtCracha", &pnlCracha};
    TEdit edtCracha{*this, "edtCracha", &pnlEdtCracha};
    TPainel pnlAvisoPontoCracha{*this, "pnlAvisoPontoCracha", &pnlCracha};
    TPainel pnlIdentificadorRFIDContainer{*this, "pnlIdentificadorRFIDContainer", &pnlLinhaIdentificacao};
    TPainel pnlIdentificadorRFID{*this, "pnlIdentificadorRFID", &pnlIdentificadorRFIDContainer};
    TRotulo lblTopoIdentificadorRFID{*this, "lblTopoIdentificadorRFID", &pnlIdentificadorRFID};
    TPainel pnlEdtIdentificadorRFID{*this, "pnlEdtIdentificadorRFID", &pnlIdentificadorRFID};
    TEdit edtIdentificadorRFID{*this, "edtIdentificadorRFID", &pnlEdtIdentificadorRFID};

    // ---- Attributes row: breed (F7), sex (F5), age (F6) ---------------------
    TPainel pnlLinhaAtributos{*this, "pnlLinhaAtributos", &pnlPrincipal};
    TPainel pnlRacaContainer{*this, "pnlRacaContainer", &pnlLinhaAtributos};
    TPainel pnlAtalhoRaca{*this, "pnlAtalhoRaca", &pnlRacaContainer};
    TPainel pnlRaca{*this, "pnlRaca", &pnlRacaContainer};
    TRotulo lblTopoRaca{*this, "lblTopoRaca", &pnlRaca};
    TPainel pnlEdtRaca{*this, "pnlEdtRaca", &pnlRaca};
    TLookup dblkRaca{*this, "dblkRaca", &pnlEdtRaca};
    TPainel pnlSexoContainer{*this, "pnlSexoContainer", &pnlLinhaAtributos};
    TPainel pnlAtalhoSexo{*this, "pnlAtalhoSexo", &pnlSexoContainer};
    TPainel pnlSexo{*this, "pnlSexo", &pnlSexoContainer};
    TRotulo lblTopoSexo{*this, "lblTopoSexo", &pnlSexo};
    TPainel pnlEdtSexo{*this, "pnlEdtSexo", &pnlSexo};
    TEdit edtSexo{*this, "edtSexo", &pnlEdtSexo};
    TPainel pnlIdadeContainer{*this, "pnlIdadeContainer", &pnlLinhaAtributos};
    TPainel pnlAtalhoIdade{*this, "pnlAtalhoIdade", &pnlIdadeContainer};
    TPainel pnlIdade{*this, "pnlIdade", &pnlIdadeContainer};
    TRotulo lblTopoIdade{*this, "lblTopoIdade", &pnlIdade};
    TPainel pnlEdtIdade{*this, "pnlEdtIdade", &pnlIdade};
    TEdit edtIdade{*this, "edtIdade", &pnlEdtIdade};
    TRotulo lblDescricaoIdadeMeses{*this, "lblDescricaoIdadeMeses", &pnlIdade};

    // ---- Manual disqualification (F8) and the age legend -------------------
    TPainel pnlLinhaDesclassificacao{*this, "pnlLinhaDesclassificacao", &pnlPrincipal};
    TPainel pnlDesclassificacaoContainer{*this, "pnlDesclassificacaoContainer", &pnlLinhaDesclassificacao};
    TPainel pnlAtalhoDesclassificacao{*this, "pnlAtalhoDesclassificacao", &pnlDesclassificacaoContainer};
    TPainel pnlDesclassificacao{*this, "pnlDesclassificacao", &pnlDesclassificacaoContainer};
    TRotulo lblTopoDesclassificacao{*this, "lblTopoDesclassificacao", &pnlDesclassificacao};
    TPainel pnlEdtDesclassificacao{*this, "pnlEdtDesclassificacao", &pnlDesclassificacao};
    TListaMarcavel dblkDesclassificacao{*this, "dblkDesclassificacao", &pnlEdtDesclassificacao};
    TPainel pnlLegendaIdade{*this, "pnlLegendaIdade", &pnlLinhaDesclassificacao};
    TRotulo lblTopoLegendaIdade{*this, "lblTopoLegendaIdade", &pnlLegendaIdade};
    TMemo mmLegendaIdade{*this, "mmLegendaIdade", &pnlLegendaIdade};

    // ---- Species (F9) and stamp (F10) row -----------------------------------
    TPainel pnlGeneroCarimbo{*this, "pnlGeneroCarimbo", &pnlPrincipal};
    TPainel pnlGeneroContainer{*this, "pnlGeneroContainer", &pnlGeneroCarimbo};
    TPainel pnlAtalhoGenero{*this, "pnlAtalhoGenero", &pnlGeneroContainer};
    TPainel pnlGenero{*this, "pnlGenero", &pnlGeneroContainer};
    TRotulo lblTopoGenero{*this, "lblTopoGenero", &pnlGenero};
    TPainel pnlEdtGenero{*this, "pnlEdtGenero", &pnlGenero};
    TLookup DBLkGenero{*this, "DBLkGenero", &pnlEdtGenero};
    TPainel pnlCarimboContainer{*this, "pnlCarimboContainer", &pnlGeneroCarimbo};
    TPainel pnlAtalhoCarimbo{*this, "pnlAtalhoCarimbo", &pnlCarimboContainer};
    TPainel pnlCarimbo{*this, "pnlCarimbo", &pnlCarimboContainer};
    TRotulo lblTopoCarimbo{*this, "lblTopoCarimbo", &pnlCarimbo};
    TPainel pnlEdtCarimbo{*this, "pnlEdtCarimbo", &pnlCarimbo};
    TLookup dblkCarimbo{*this, "dblkCarimbo", &pnlEdtCarimbo};

    // ---- Timers --------------------------------------------------------------
    TTimer TimerLimpaMensagem{QStringLiteral("TimerLimpaMensagem"), 2000, false};
    // Watches a keyboard-wedge capture while one is in progress: a capture
    // whose keys stopped coming was typed by a person (ponto_controle_leitores.cpp).
    TTimer TimerLeitorUSB{QStringLiteral("TimerLeitorUSB"), 50, false};

    // The twelve shortcut panels, F1 first.
    std::vector<TPainel *> paineisAtalho() const;
    // Every inner input panel (pnlEdt...).
    std::vector<TPainel *> paineisEdicao() const;

    // Designed sizes.
    static constexpr int LarguraPrincipal = 1010;
    static constexpr int LarguraQuadroSequencias = 330;
    static constexpr int AlturaSemClassificacao = 664;
    static constexpr int AlturaComClassificacao = 742;
    // The smallest the window is made to fit a screen: the generated
    // sequences narrower, the blank below the rows trimmed, the five input
    // rows lower. Fonts never shrink.
    static constexpr int LarguraMinimaQuadroSequencias = 250;
    static constexpr int AlturaLinhaDesenho = 100;
    static constexpr int AlturaLinhaMinima = 88;
    static constexpr int FolgaVertical = 38; // the blank between the rows and the bottom panels

    // The window's two heights (with and without the typification row), as
    // fitted to the screen by AjustarAoEspaco.
    int alturaComClassificacao = AlturaComClassificacao;
    int alturaSemClassificacao = AlturaSemClassificacao;

    // Fits the window into a screen area (the room left for the window's
    // client area, frame excluded): nothing is cut on 1280x1024 and 1366x768
    // screens. Call once, before the station's start-up. Returns false when
    // even the smallest layout does not fit (it is then used anyway).
    bool AjustarAoEspaco(int largura, int altura);
};

} // namespace rastro
