#!/usr/bin/env bash
# Configures and builds rastro. BUILD_DIR (default build) and RASTRO_SANITIZE=1 (ASan/UBSan) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/install-deps.sh"
BUILD_DIR=${BUILD_DIR:-build}
SAN=OFF
if [ "${RASTRO_SANITIZE:-0}" = "1" ]; then SAN=ON; BUILD_DIR=${BUILD_DIR}-asan; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DRASTRO_SANITIZE=$SAN >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
echo "$BUILD_DIR"
