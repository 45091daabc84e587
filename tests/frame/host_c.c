/*
 * A host written in C with no Qt of its own, as a plant's enterprise system
 * may be: loads the module with dlopen, calls the entry points named on the
 * command line in order and prints one line per call:
 *   <entry point> <result> <UltimoErro>
 * Usage: host_c <module> <description file> <call>...
 * Calls: DBSyncXE, VerificarConexao, Ex_F (modal), LibExit, unload.
 */
#include "rastro_modulo.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *ler(const char *arquivo)
{
    FILE *f = fopen(arquivo, "rb");
    if (!f)
        return NULL;
    char *texto = calloc(1, 65536);
    size_t n = fread(texto, 1, 65535, f);
    texto[n] = '\0';
    fclose(f);
    return texto;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "uso: host_c <módulo> <arquivo de descrição> <chamada>...\n");
        return 2;
    }
    void *m = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!m) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    char *descricao = ler(argv[2]);
    if (!descricao) {
        fprintf(stderr, "não foi possível ler %s\n", argv[2]);
        return 2;
    }
    RastroDBSyncXE dbSyncXE = (RastroDBSyncXE)dlsym(m, "DBSyncXE");
    RastroLibExit libExit = (RastroLibExit)dlsym(m, "LibExit");
    RastroUltimoErro ultimoErro = (RastroUltimoErro)dlsym(m, "UltimoErro");
    RastroVerificarConexao verificar = (RastroVerificarConexao)dlsym(m, "VerificarConexao");
    RastroExFPontoControleRastreabilidade1 estacao =
        (RastroExFPontoControleRastreabilidade1)dlsym(m, "Ex_F_PontoControleRastreabilidade1");
    if (!dbSyncXE || !libExit || !ultimoErro || !verificar || !estacao) {
        fprintf(stderr, "entradas ausentes\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        const char *c = argv[i];
        int r = -1;
        if (strcmp(c, "DBSyncXE") == 0) {
            r = dbSyncXE(NULL, NULL, descricao);
        } else if (strcmp(c, "VerificarConexao") == 0) {
            const char *texto = NULL;
            r = verificar(&texto);
            if (r == RASTRO_OK)
                printf("%s\n", texto);
        } else if (strcmp(c, "Ex_F") == 0) {
            r = estacao(NULL, 1);
        } else if (strcmp(c, "LibExit") == 0) {
            r = libExit();
        } else if (strcmp(c, "unload") == 0) {
            r = dlclose(m);
            m = NULL;
            printf("unload %d\n", r);
            fflush(stdout);
            continue;
        } else {
            fprintf(stderr, "chamada desconhecida: %s\n", c);
            return 2;
        }
        printf("%s %d %s\n", c, r, ultimoErro());
        fflush(stdout);
    }
    free(descricao);
    return 0;
}
