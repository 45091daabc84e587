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
# The demo day is today: a database made on an earlier day is refreshed.
if [ ! -f "$DB" ] || [ -z "$(find "$DB" -newermt "$(date +%F)" 2>/dev/null)" ]; then
  "$BUILD_DIR/tools/rastro-db" create "$DB"
fi

# Every label port of the demo goes to the local raw-port printer.
if [ -z "${RASTRO_PRINTER_PORTS:-}" ]; then
  export RASTRO_PRINTER_PORTS="$DATA_DIR/printer-ports.ini"
  printf '[portas]\n' > "$RASTRO_PRINTER_PORTS"
  for p in TSPRN PRN LPT1 LPT2 LPT3 LPT4 COM1 COM2 COM3 COM4; do
    printf '%s=tcp://127.0.0.1:9100\n' "$p" >> "$RASTRO_PRINTER_PORTS"
  done
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [ -x "$BUILD_DIR/tools/ecotrace_service/rastro-ecotrace-service" ]; then
  RASTRO_ECOTRACE_EMAIL=integracao@rastro.local RASTRO_ECOTRACE_PASSWORD="${RASTRO_ECOTRACE_PASSWORD:-ecotrace-demo}" "$BUILD_DIR/tools/ecotrace_service/rastro-ecotrace-service" --port 18080 --data "$DATA_DIR/ecotrace" &
  pids+=($!)
fi
if [ -x "$BUILD_DIR/tools/label_printer/rastro-label-printer" ]; then
  "$BUILD_DIR/tools/label_printer/rastro-label-printer" --port 9100 --out "$DATA_DIR/labels" &
  echo "Labels printed by the demo are written to $DATA_DIR/labels"
  pids+=($!)
fi
"$BUILD_DIR/host/rastro-host" --demo "$DB" "$@"
