#pragma once
// A counting SQLite VFS for tests and benchmarks: it wraps the default VFS
// ("unix") and counts, per file, the opens, writes and syncs (xSync: each is
// one fsync/fdatasync of that file) of every SQLite handle opened after
// `VfsContador::instalar()` (the Qt driver's, the sequences file's, the
// integration log's). It can also make the syncs of chosen files fail, as a
// disk that cannot make a write durable would, make their writes fail as a
// full disk does, or run an action (a process's end) before a write. Counts, never times: tests may
// assert them.
#include <QMutex>
#include <QString>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <sqlite3.h>

namespace rastro::teste {

struct ContagemArquivo {
    long aberturas = 0;
    long escritas = 0;
    long syncs = 0;
};

class VfsContador {
public:
    // Registers the wrapper as the default VFS (once per process).
    static void instalar()
    {
        static const bool feito = [] {
            sqlite3_initialize();
            sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
            static sqlite3_vfs v;
            std::memset(&v, 0, sizeof v);
            v.iVersion = real->iVersion < 3 ? real->iVersion : 3;
            v.szOsFile = int(sizeof(Arquivo)) + real->szOsFile;
            v.mxPathname = real->mxPathname;
            v.zName = "rastro_contador";
            v.pAppData = real;
            v.xOpen = abrir;
            v.xDelete = [](sqlite3_vfs *s, const char *n, int d) { return r(s)->xDelete(r(s), n, d); };
            v.xAccess = [](sqlite3_vfs *s, const char *n, int f, int *o) { return r(s)->xAccess(r(s), n, f, o); };
            v.xFullPathname = [](sqlite3_vfs *s, const char *n, int k, char *o) { return r(s)->xFullPathname(r(s), n, k, o); };
            v.xDlOpen = [](sqlite3_vfs *s, const char *n) { return r(s)->xDlOpen(r(s), n); };
            v.xDlError = [](sqlite3_vfs *s, int n, char *m) { r(s)->xDlError(r(s), n, m); };
            v.xDlSym = [](sqlite3_vfs *s, void *h, const char *n) { return r(s)->xDlSym(r(s), h, n); };
            v.xDlClose = [](sqlite3_vfs *s, void *h) { r(s)->xDlClose(r(s), h); };
            v.xRandomness = [](sqlite3_vfs *s, int n, char *o) { return r(s)->xRandomness(r(s), n, o); };
            v.xSleep = [](sqlite3_vfs *s, int us) { return r(s)->xSleep(r(s), us); };
            v.xCurrentTime = [](sqlite3_vfs *s, double *t) { return r(s)->xCurrentTime(r(s), t); };
            v.xGetLastError = [](sqlite3_vfs *s, int n, char *m) { return r(s)->xGetLastError(r(s), n, m); };
            if (v.iVersion >= 2)
                v.xCurrentTimeInt64 = [](sqlite3_vfs *s, sqlite3_int64 *t) { return r(s)->xCurrentTimeInt64(r(s), t); };
            if (v.iVersion >= 3) {
                v.xSetSystemCall = [](sqlite3_vfs *s, const char *n, sqlite3_syscall_ptr p) {
                    return r(s)->xSetSystemCall(r(s), n, p);
                };
                v.xGetSystemCall = [](sqlite3_vfs *s, const char *n) { return r(s)->xGetSystemCall(r(s), n); };
                v.xNextSystemCall = [](sqlite3_vfs *s, const char *n) { return r(s)->xNextSystemCall(r(s), n); };
            }
            return sqlite3_vfs_register(&v, 1) == SQLITE_OK;
        }();
        (void)feito;
    }

    // Counts per file path since the last zerar().
    static std::map<QString, ContagemArquivo> porArquivo()
    {
        QMutexLocker l(&mutex());
        return contagens();
    }
    // The sum over the files whose path passes the filter (all when none).
    static ContagemArquivo total(const std::function<bool(const QString &)> &filtro = {})
    {
        ContagemArquivo t;
        for (const auto &[nome, c] : porArquivo())
            if (!filtro || filtro(nome)) {
                t.aberturas += c.aberturas;
                t.escritas += c.escritas;
                t.syncs += c.syncs;
            }
        return t;
    }
    static long syncs() { return syncsTotais().load(); }
    static void zerar()
    {
        QMutexLocker l(&mutex());
        contagens().clear();
    }
    // Syncs of the files whose path passes the filter fail (SQLITE_IOERR_FSYNC)
    // until the filter is cleared.
    static void falharSync(std::function<bool(const QString &)> filtro)
    {
        QMutexLocker l(&mutex());
        filtroFalha() = std::move(filtro);
    }

    // Writes (and growths) of the files whose path passes the filter fail
    // with `codigo` until the filter is cleared: SQLITE_FULL is what a full
    // disk gives (ENOSPC), SQLITE_IOERR_WRITE a failing one.
    static void falharEscrita(std::function<bool(const QString &)> filtro, int codigo = SQLITE_FULL)
    {
        QMutexLocker l(&mutex());
        filtroEscrita() = std::move(filtro);
        codigoEscrita() = codigo;
    }
    // A full disk: writes that would make a file whose path passes the
    // filter longer fail with SQLITE_FULL (ENOSPC); writes inside a file's
    // current length, and truncations, still work. Until cleared.
    static void falharCrescimento(std::function<bool(const QString &)> filtro)
    {
        QMutexLocker l(&mutex());
        filtroCrescimento() = std::move(filtro);
    }
    // Runs before every write to a file whose path passes the filter (a
    // test ends its process there, in the middle of a commit).
    static void aoEscrever(std::function<bool(const QString &)> filtro, std::function<void()> acao)
    {
        QMutexLocker l(&mutex());
        filtroAcao() = std::move(filtro);
        acaoEscrita() = std::move(acao);
    }

private:
    struct Arquivo {
        sqlite3_file base;
        sqlite3_file *real;
        QString *nome;
    };

    static sqlite3_vfs *r(sqlite3_vfs *s) { return static_cast<sqlite3_vfs *>(s->pAppData); }
    static sqlite3_file *rf(sqlite3_file *f) { return reinterpret_cast<Arquivo *>(f)->real; }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static std::map<QString, ContagemArquivo> &contagens()
    {
        static std::map<QString, ContagemArquivo> c;
        return c;
    }
    static std::function<bool(const QString &)> &filtroFalha()
    {
        static std::function<bool(const QString &)> f;
        return f;
    }
    static std::function<bool(const QString &)> &filtroEscrita()
    {
        static std::function<bool(const QString &)> f;
        return f;
    }
    static std::function<bool(const QString &)> &filtroCrescimento()
    {
        static std::function<bool(const QString &)> f;
        return f;
    }
    static int &codigoEscrita()
    {
        static int c = SQLITE_FULL;
        return c;
    }
    static std::function<bool(const QString &)> &filtroAcao()
    {
        static std::function<bool(const QString &)> f;
        return f;
    }
    static std::function<void()> &acaoEscrita()
    {
        static std::function<void()> a;
        return a;
    }
    // A write past the end of a file on the full disk.
    static bool cresceriaSemEspaco(sqlite3_file *f, int n, sqlite3_int64 o)
    {
        const QString *nome = reinterpret_cast<Arquivo *>(f)->nome;
        {
            QMutexLocker l(&mutex());
            if (!nome || !filtroCrescimento() || !filtroCrescimento()(*nome))
                return false;
        }
        sqlite3_int64 tamanho = 0;
        if (rf(f)->pMethods->xFileSize(rf(f), &tamanho) != SQLITE_OK)
            return false;
        return o + n > tamanho;
    }
    // The injected failure of a write to this file, or SQLITE_OK.
    static int falhaDeEscrita(sqlite3_file *f)
    {
        const QString *nome = reinterpret_cast<Arquivo *>(f)->nome;
        std::function<void()> acao;
        int rc = SQLITE_OK;
        {
            QMutexLocker l(&mutex());
            if (nome && filtroAcao() && filtroAcao()(*nome))
                acao = acaoEscrita();
            if (nome && filtroEscrita() && filtroEscrita()(*nome))
                rc = codigoEscrita();
        }
        if (acao)
            acao();
        return rc;
    }
    static std::atomic<long> &syncsTotais()
    {
        static std::atomic<long> n{0};
        return n;
    }
    template <typename F>
    static void contar(sqlite3_file *f, F &&f2)
    {
        const QString *nome = reinterpret_cast<Arquivo *>(f)->nome;
        if (!nome)
            return;
        QMutexLocker l(&mutex());
        f2(contagens()[*nome]);
    }

    static int abrir(sqlite3_vfs *s, sqlite3_filename nome, sqlite3_file *f, int flags, int *saida)
    {
        auto *a = reinterpret_cast<Arquivo *>(f);
        a->real = reinterpret_cast<sqlite3_file *>(a + 1);
        a->nome = nome ? new QString(QString::fromUtf8(nome)) : nullptr;
        const int rc = r(s)->xOpen(r(s), nome, a->real, flags, saida);
        if (rc != SQLITE_OK || !a->real->pMethods) {
            delete a->nome;
            a->nome = nullptr;
            a->base.pMethods = nullptr;
            return rc;
        }
        a->base.pMethods = metodos();
        contar(f, [](ContagemArquivo &c) { ++c.aberturas; });
        return rc;
    }

    static const sqlite3_io_methods *metodos()
    {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods x;
            std::memset(&x, 0, sizeof x);
            x.iVersion = 3;
            x.xClose = [](sqlite3_file *f) {
                auto *a = reinterpret_cast<Arquivo *>(f);
                const int rc = a->real->pMethods->xClose(a->real);
                delete a->nome;
                a->nome = nullptr;
                return rc;
            };
            x.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return rf(f)->pMethods->xRead(rf(f), b, n, o); };
            x.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
                contar(f, [](ContagemArquivo &c) { ++c.escritas; });
                if (const int rc = falhaDeEscrita(f))
                    return rc;
                if (cresceriaSemEspaco(f, n, o))
                    return SQLITE_FULL;
                return rf(f)->pMethods->xWrite(rf(f), b, n, o);
            };
            x.xTruncate = [](sqlite3_file *f, sqlite3_int64 n) { return rf(f)->pMethods->xTruncate(rf(f), n); };
            x.xSync = [](sqlite3_file *f, int flags) {
                contar(f, [](ContagemArquivo &c) { ++c.syncs; });
                ++syncsTotais();
                const QString *nome = reinterpret_cast<Arquivo *>(f)->nome;
                {
                    QMutexLocker l(&mutex());
                    if (nome && filtroFalha() && filtroFalha()(*nome))
                        return SQLITE_IOERR_FSYNC;
                }
                return rf(f)->pMethods->xSync(rf(f), flags);
            };
            x.xFileSize = [](sqlite3_file *f, sqlite3_int64 *n) { return rf(f)->pMethods->xFileSize(rf(f), n); };
            x.xLock = [](sqlite3_file *f, int k) { return rf(f)->pMethods->xLock(rf(f), k); };
            x.xUnlock = [](sqlite3_file *f, int k) { return rf(f)->pMethods->xUnlock(rf(f), k); };
            x.xCheckReservedLock = [](sqlite3_file *f, int *o) { return rf(f)->pMethods->xCheckReservedLock(rf(f), o); };
            x.xFileControl = [](sqlite3_file *f, int op, void *a) { return rf(f)->pMethods->xFileControl(rf(f), op, a); };
            x.xSectorSize = [](sqlite3_file *f) { return rf(f)->pMethods->xSectorSize(rf(f)); };
            x.xDeviceCharacteristics = [](sqlite3_file *f) { return rf(f)->pMethods->xDeviceCharacteristics(rf(f)); };
            x.xShmMap = [](sqlite3_file *f, int i, int n, int e, void volatile **p) {
                return rf(f)->pMethods->iVersion >= 2 ? rf(f)->pMethods->xShmMap(rf(f), i, n, e, p) : SQLITE_IOERR;
            };
            x.xShmLock = [](sqlite3_file *f, int o, int n, int k) {
                return rf(f)->pMethods->iVersion >= 2 ? rf(f)->pMethods->xShmLock(rf(f), o, n, k) : SQLITE_IOERR;
            };
            x.xShmBarrier = [](sqlite3_file *f) {
                if (rf(f)->pMethods->iVersion >= 2)
                    rf(f)->pMethods->xShmBarrier(rf(f));
            };
            x.xShmUnmap = [](sqlite3_file *f, int d) {
                return rf(f)->pMethods->iVersion >= 2 ? rf(f)->pMethods->xShmUnmap(rf(f), d) : SQLITE_OK;
            };
            x.xFetch = [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) {
                if (rf(f)->pMethods->iVersion >= 3)
                    return rf(f)->pMethods->xFetch(rf(f), o, n, p);
                *p = nullptr;
                return SQLITE_OK;
            };
            x.xUnfetch = [](sqlite3_file *f, sqlite3_int64 o, void *p) {
                return rf(f)->pMethods->iVersion >= 3 ? rf(f)->pMethods->xUnfetch(rf(f), o, p) : SQLITE_OK;
            };
            return x;
        }();
        return &m;
    }
};

} // namespace rastro::teste
