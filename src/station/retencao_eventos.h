#pragma once
// TRetencaoEventos: the events held while a registration is being committed.
//
// The commit waits in local event loops (the ECOTRACE exchange) and lets
// pending window messages run (the dispatcher's steps after the commit), so
// a reader packet, a key or a click could otherwise start a second handler
// in the middle of the transaction. While a commit is open (an Escopo
// lives) every event that reaches the station is appended here instead; the
// held events run afterwards, one after the other, in the order they
// arrived. An event that arrives while earlier ones still wait is held too,
// so the order holds across the hand-over.
#include <cstddef>
#include <deque>
#include <functional>

namespace rastro {

class TRetencaoEventos {
public:
    using Evento = std::function<void()>;

    // A commit in progress: events are held from construction to
    // destruction. Scopes nest; the last one to end calls aoEncerrar when
    // events are waiting.
    class Escopo {
    public:
        explicit Escopo(TRetencaoEventos &r) : m_r(&r) { ++m_r->m_profundidade; }
        ~Escopo();
        Escopo(const Escopo &) = delete;
        Escopo &operator=(const Escopo &) = delete;

    private:
        TRetencaoEventos *m_r;
    };

    // A commit is open.
    bool confirmando() const { return m_profundidade > 0; }
    // A new event must wait: a commit is open or earlier events still wait.
    bool retendo() const { return m_profundidade > 0 || !m_fila.empty(); }
    std::size_t pendentes() const { return m_fila.size(); }

    // Appends an event to the held ones.
    void adicionar(Evento evento);

    // Runs the held events in arrival order, each to its end before the
    // next starts. Does nothing while a commit is open or while a run is
    // already going on further up the stack (that run takes the rest); stops
    // when an event it runs opens a commit that is still open.
    void processar();

    // Called when the last commit scope ends with events waiting (the
    // station schedules processar() on its event loop).
    std::function<void()> aoEncerrar;

private:
    int m_profundidade = 0;
    bool m_processando = false;
    std::deque<Evento> m_fila;
};

} // namespace rastro
