#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Idempotent and quick when all are present.
set -Eeuo pipefail
trap 'echo "install-deps.sh: falhou (saída $?) na linha $LINENO: $BASH_COMMAND" >&2' ERR
PKGS=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev
  libsqlite3-dev libcups2-dev cups cups-bsd
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  postgresql-15 postgresql-15-orafce libpq-dev
  fonts-dejavu-core xvfb openssl
  libzint-dev zbar-tools dmtx-utils zlib1g-dev
  xdotool openbox locales qt6-translations-l10n
  dpkg-dev help2man
)
# Locales the locale-sensitive test suites run under (besides C.UTF-8).
LOCALES=(en_US.UTF-8 pt_BR.UTF-8)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
missing_locales=()
for l in "${LOCALES[@]}"; do
  locale -a 2>/dev/null | grep -qix "$(echo "$l" | sed 's/UTF-8/utf8/')" || missing_locales+=("$l")
done
if [ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_locales[@]} -gt 0 ]; then
  echo "Generating locales: ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    line="$l UTF-8"
    if grep -qE "^# *$l UTF-8" /etc/locale.gen; then
      $SUDO sed -i -E "s/^# *($l UTF-8)/\\1/" /etc/locale.gen
    elif ! grep -qE "^$l UTF-8" /etc/locale.gen; then
      echo "$line" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen >/dev/null
fi
