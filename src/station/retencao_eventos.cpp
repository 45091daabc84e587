/*
 * Holds events in a first-in, first-out queue while any commit scope is open, and runs them in
 * arrival order when processar is called with no scope open and no run already under way.
 */
#include "station/retencao_eventos.h"

#include <utility>

namespace rastro {

TRetencaoEventos::Escopo::~Escopo()
{
    if (--m_r->m_profundidade == 0 && !m_r->m_fila.empty() && m_r->aoEncerrar)
        m_r->aoEncerrar();
}

void TRetencaoEventos::adicionar(Evento evento)
{
    m_fila.push_back(std::move(evento));
}

void TRetencaoEventos::processar()
{
    if (m_profundidade > 0 || m_processando)
        return;
    struct Processando {
        bool &flag;
        explicit Processando(bool &f) : flag(f) { flag = true; }
        ~Processando() { flag = false; }
    } processando(m_processando);
    // Depth is checked on each turn, so an event that opens a commit and leaves it open stops the
    // run and keeps the rest queued.
    while (!m_fila.empty() && m_profundidade == 0) {
        Evento evento = std::move(m_fila.front());
        m_fila.pop_front();
        if (evento)
            evento();
    }
}

} // namespace rastro
