#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# RASTRO_SANITIZE=1 runs them under AddressSanitizer and UndefinedBehaviorSanitizer.
set -Eeuo pipefail
trap 'echo "test.sh: falhou (saída $?) na linha $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
BUILD_DIR=$(scripts/build.sh | tail -n 1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# Undefined behaviour fails the test that meets it (UBSan only prints by default).
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600
# The Debian packages of this build, installed, run from /usr and removed
# (RASTRO_TEST_PACKAGE=0 leaves them out; never for a sanitized build).
if [ "${RASTRO_SANITIZE:-0}" != "1" ] && [ "${RASTRO_TEST_PACKAGE:-1}" != "0" ]; then
  scripts/test-package.sh "$BUILD_DIR"
fi
