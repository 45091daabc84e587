#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Idempotent and quick when all are present.
set -Eeuo pipefail
trap 'echo "install-deps.sh: falhou (saída $?) na linha $LINENO: $BASH_COMMAND" >&2' ERR
PKGS=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev
  libsqlite3-dev libcups2-dev cups cups-bsd
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  postgresql-15 postgresql-15-orafce
  fonts-dejavu-core xvfb openssl
  libzint-dev zbar-tools
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
