#!/usr/bin/env bash
# Installs what is needed, builds, creates the embedded demo database (when missing),
# starts the local ECOTRACE service and a raw-port label printer, and opens the station.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(scripts/build.sh | tail -n 1)
DATA_DIR=${RASTRO_DATA_DIR:-$HOME/.local/share/rastro}
mkdir -p "$DATA_DIR"

# The database role's password is a deployment setting; the demo makes one once.
CONF="${XDG_CONFIG_HOME:-$HOME/.config}/rastro/role-password"
if [ -z "${RASTRO_ROLE_PASSWORD:-}" ] && [ ! -f "$CONF" ]; then
  mkdir -p "$(dirname "$CONF")"
  (umask 077; tr -dc 'A-Z0-9' </dev/urandom | head -c 29 > "$CONF")
  echo "Created the demo role password in $CONF"
fi

DB="$DATA_DIR/demo.db"
[ -f "$DB" ] || "$BUILD_DIR/tools/rastro-db" create "$DB"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [ -x "$BUILD_DIR/tools/ecotrace_service/rastro-ecotrace-service" ]; then
  RASTRO_ECOTRACE_EMAIL=integracao@rastro.local RASTRO_ECOTRACE_PASSWORD="${RASTRO_ECOTRACE_PASSWORD:-ecotrace-demo}" "$BUILD_DIR/tools/ecotrace_service/rastro-ecotrace-service" --port 18080 --data "$DATA_DIR/ecotrace" &
  pids+=($!)
fi
if [ -x "$BUILD_DIR/tools/label_printer/rastro-label-printer" ]; then
  "$BUILD_DIR/tools/label_printer/rastro-label-printer" --port 9100 --out "$DATA_DIR/labels" &
  pids+=($!)
fi
"$BUILD_DIR/host/rastro-host" --demo "$DB" "$@"
