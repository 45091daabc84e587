/*
 * rastro module: the C entry points a host calls after loading the shared
 * library (dlopen/QLibrary on Linux, LoadLibrary on Windows).
 *
 * Calling convention: plain C functions with the platform's C calling
 * convention (System V on Linux; __stdcall on 32-bit Windows builds, see
 * RASTRO_CALL). All calls must come from one thread, the host's
 * user-interface thread.
 *
 * Order: DBSyncXE once (again after a failure), SetEmpresa any number of
 * times, the station entry points, LibExit once before unloading.
 *
 * Errors: no C++ exception leaves an entry point. Each returns RASTRO_OK on
 * success; on failure it returns RASTRO_ERRO and UltimoErro() gives the
 * message (UTF-8), or RASTRO_ABORTO_SILENCIOSO when the module has already
 * shown the problem to the operator and there is nothing more to show.
 * The text of UltimoErro() is empty after a successful call and stays valid
 * until the next entry point is called.
 */
#ifndef RASTRO_MODULO_H
#define RASTRO_MODULO_H

#if defined(_WIN32) && !defined(_WIN64)
#define RASTRO_CALL __stdcall
#else
#define RASTRO_CALL
#endif

#if defined(RASTRO_MODULO_BUILD)
#if defined(_WIN32)
#define RASTRO_API __declspec(dllexport)
#else
#define RASTRO_API __attribute__((visibility("default")))
#endif
#else
#define RASTRO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define RASTRO_OK 0
#define RASTRO_ERRO 1
#define RASTRO_ABORTO_SILENCIOSO 2

/*
 * Hands over the connection description and connects. The first two
 * arguments are ignored. `parametros` is a NUL-terminated 8-bit text of lines
 * "NAME=value" separated by CR, LF or CR LF; names in any letter case; the
 * value is everything after the first "=", untrimmed:
 *   SERVER NAME      database (SQLite: main file path; PostgreSQL:
 *                    host:port/dbname; Oracle: TNS name or host:port/service)
 *   USER NAME        database user
 *   PASSWORD         database password
 *   DEFAULT COMPANY  company of the session (empty or not a number: 0)
 *   DRIVER           SQLITE, POSTGRES or ORACLE (absent: the build's default)
 * Connecting enables the role ORBIS_USER (its password is a deployment
 * setting: RASTRO_ROLE_PASSWORD or ~/.config/rastro/role-password), sets the
 * NLS parameters and the session company. A connection already open is
 * closed first.
 */
RASTRO_API int RASTRO_CALL DBSyncXE(void *primeiro, void *segundo, const char *parametros);

/* Makes `empresa` the working company of the database session. */
RASTRO_API int RASTRO_CALL SetEmpresa(double empresa);

/* Frees the global data module (closing its connection). Call once before
 * unloading the library. */
RASTRO_API int RASTRO_CALL LibExit(void);

/* The message of the last failed entry point (UTF-8, never NULL). */
RASTRO_API const char *RASTRO_CALL UltimoErro(void);

/*
 * Checks the connection as a plant's IT would test a terminal: reads the
 * server's date and time, the session company and the station name. On
 * success *texto points to UTF-8 lines
 *   "Data/hora do servidor: dd/mm/yyyy hh:mm:ss"
 *   "Empresa: <n>"
 *   "Estação: <name>"
 * owned by the module and valid until the next entry point is called.
 */
RASTRO_API int RASTRO_CALL VerificarConexao(const char **texto);

/*
 * The module's version, "major.minor.patch" (the project's version), a
 * static text. Needs no connection and may be called at any time; a host
 * compares it with its own.
 */
RASTRO_API const char *RASTRO_CALL VersaoModulo(void);

/*
 * The station entry point comes with the station window:
 *   int Ex_F_PontoControleRastreabilidade1(void *primeiro, unsigned char modal);
 */

/* Pointer types for hosts that resolve the entry points at run time. */
typedef int(RASTRO_CALL *RastroDBSyncXE)(void *, void *, const char *);
typedef int(RASTRO_CALL *RastroSetEmpresa)(double);
typedef int(RASTRO_CALL *RastroLibExit)(void);
typedef const char *(RASTRO_CALL *RastroUltimoErro)(void);
typedef int(RASTRO_CALL *RastroVerificarConexao)(const char **);
typedef const char *(RASTRO_CALL *RastroVersaoModulo)(void);
typedef int(RASTRO_CALL *RastroExFPontoControleRastreabilidade1)(void *, unsigned char);

#ifdef __cplusplus
}
#endif

#endif /* RASTRO_MODULO_H */
