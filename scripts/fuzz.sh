#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer (clang, with ASan and UBSan):
#   scripts/fuzz.sh <target> [seconds]        (default 300 seconds)
#   scripts/fuzz.sh --list
# Targets: tests/fuzz/fuzz_<target>.cpp. The build goes to build-fuzz (clang,
# RelWithDebInfo, RASTRO_FUZZ=ON, RASTRO_SANITIZE=ON); clang and libFuzzer's
# runtime (libclang-rt-14-dev) are installed with apt when missing. New
# inputs go to build-fuzz/corpus/<target> (the committed seeds in
# tests/fuzz/corpus/<target> are read, never written); a crash leaves its
# input in build-fuzz/crashes/<target>/, which replays with
#   build-fuzz/tests/fuzz/fuzz_<target> <file>
# and, once fixed, belongs in tests/fuzz/corpus/<target>/ so that the
# fuzz_corpus_<target> test keeps it fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--list" ] || [ $# -lt 1 ]; then
    ls tests/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_||; s|\.cpp$||'
    [ $# -lt 1 ] && { echo "uso: scripts/fuzz.sh <alvo> [segundos]" >&2; exit 2; }
    exit 0
fi
ALVO=$1
SEGUNDOS=${2:-300}
[ -f "tests/fuzz/fuzz_${ALVO}.cpp" ] || { echo "alvo desconhecido: ${ALVO} (scripts/fuzz.sh --list)" >&2; exit 2; }

CLANG_VERSAO=14
if ! command -v clang++-${CLANG_VERSAO} >/dev/null || ! ls /usr/lib/llvm-${CLANG_VERSAO}/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq clang-${CLANG_VERSAO} libclang-rt-${CLANG_VERSAO}-dev
fi

BUILD=build-fuzz
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    # The project's own dependencies (Qt, SQLite, GoogleTest, ...).
    scripts/install-deps.sh >&2
    CC=clang-${CLANG_VERSAO} CXX=clang++-${CLANG_VERSAO} cmake -S . -B "$BUILD" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRASTRO_SANITIZE=ON -DRASTRO_FUZZ=ON -DRASTRO_BENCHMARKS=OFF \
        -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >&2
fi
cmake --build "$BUILD" -j"${RASTRO_JOBS:-2}" --target "fuzz_${ALVO}" >&2

mkdir -p "$BUILD/corpus/$ALVO" "$BUILD/crashes/$ALVO"
export QT_QPA_PLATFORM=offscreen
export RASTRO_ROLE_PASSWORD=${RASTRO_ROLE_PASSWORD:-FUZZROLEPASSWORD0000000000001}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$BUILD/tests/fuzz/fuzz_${ALVO}" -max_total_time="$SEGUNDOS" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$BUILD/crashes/$ALVO/" "$BUILD/corpus/$ALVO" "tests/fuzz/corpus/$ALVO"
