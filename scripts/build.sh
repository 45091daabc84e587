#!/usr/bin/env bash
# Configures and builds rastro; prints the build folder on stdout (progress goes to stderr). BUILD_DIR (default build) and RASTRO_SANITIZE=1 (ASan/UBSan) may be set.
set -Eeuo pipefail
trap 'echo "build.sh: falhou (saída $?) na linha $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
"$PWD/scripts/install-deps.sh" >&2
BUILD_DIR=${BUILD_DIR:-build}
SAN=OFF
if [ "${RASTRO_SANITIZE:-0}" = "1" ]; then SAN=ON; BUILD_DIR=${BUILD_DIR}-asan; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DRASTRO_SANITIZE=$SAN >&2
cmake --build "$BUILD_DIR" -j"$(nproc)" >&2
echo "$BUILD_DIR"
