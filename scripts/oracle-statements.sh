#!/usr/bin/env bash
# Regenerates docs/oracle-statements.sql, the catalogue of every statement the
# module sends to Oracle: builds the catalogue test and runs it with
# RASTRO_ATUALIZAR_CATALOGO=1, which writes the file instead of comparing.
# Review the difference and commit it with the change that caused it.
# BUILD_DIR (default build) may be set; an existing build folder is reused.
set -Eeuo pipefail
trap 'echo "oracle-statements.sh: falhou (saída $?) na linha $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$BUILD_DIR" --target rastro_catalogo_oracle_tests >&2
RASTRO_ATUALIZAR_CATALOGO=1 ctest --test-dir "$BUILD_DIR" -R 'CatalogoOracle\.' --output-on-failure
# Run again, comparing: the file now matches and the rule checks run on it.
ctest --test-dir "$BUILD_DIR" -R 'CatalogoOracle' --output-on-failure
git --no-pager diff --stat -- docs/oracle-statements.sql || true
