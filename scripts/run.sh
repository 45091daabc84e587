#!/usr/bin/env bash
# Runs the station on the embedded demo database, with the local ECOTRACE
# service and a raw-port label printer on free ports.
#
#   scripts/run.sh              the window when there is a display, else the headless run
#   scripts/run.sh --window     the window (fails clearly without a display)
#   scripts/run.sh --headless   the station under Qt's offscreen platform, fed by the
#                               reader-line simulator, one line per animal and a summary
#   scripts/run.sh --headless --animais 5
#
# Settings (environment):
#   RASTRO_BUILD_DIR       an existing build folder: nothing is installed or rebuilt
#   RASTRO_DATA_DIR        data folder (default ${XDG_DATA_HOME:-~/.local/share}/rastro)
#   RASTRO_DEMO_DB         demo database (default $RASTRO_DATA_DIR/demo/rastro.db)
#   RASTRO_PRINTER_PORT    TCP port of the local label printer (default 0: a free one)
#   RASTRO_ECOTRACE_PORT   TCP port of the local ECOTRACE service (default 0: a free one)
# Other arguments go to rastro-host (window) or rastro-headless.
set -Eeuo pipefail
trap 'echo "run.sh: falhou (saída $?) na linha $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."

modo=auto
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) modo=headless ;;
    --window|--janela) modo=window ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) args+=("$1") ;;
  esac
  shift
done

if [ -n "${RASTRO_BUILD_DIR:-}" ]; then
  BUILD_DIR=$RASTRO_BUILD_DIR
else
  BUILD_DIR=$(scripts/build.sh | tail -n 1)
fi
for exe in host/rastro-host tools/headless/rastro-headless tools/reader_line/rastro-reader-line \
           tools/label_printer/rastro-label-printer tools/ecotrace_service/rastro-ecotrace-service; do
  if [ ! -x "$BUILD_DIR/$exe" ]; then
    echo "run.sh: $BUILD_DIR/$exe não existe; compile com scripts/build.sh (ou corrija RASTRO_BUILD_DIR)." >&2
    exit 1
  fi
done

DATA_DIR=${RASTRO_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/rastro}
export RASTRO_DATA_DIR=$DATA_DIR
DB=${RASTRO_DEMO_DB:-$DATA_DIR/demo/rastro.db}
LABELS=$DATA_DIR/labels
LOGS=$DATA_DIR/logs
ECOTRACE_DIR=$DATA_DIR/ecotrace
mkdir -p "$DATA_DIR" "$LABELS" "$LOGS" "$ECOTRACE_DIR" "$(dirname "$DB")"
export RASTRO_LOG_FILE=${RASTRO_LOG_FILE:-$LOGS/rastro.log}

if [ "$modo" = auto ]; then
  if motivo=$("$BUILD_DIR/host/rastro-host" --verificar-tela 2>&1); then
    modo=window
  else
    echo "${motivo%.}: rodando a estação sem janela (--headless)."
    modo=headless
  fi
fi

# A port given in the settings must be free; 0 lets the system choose one.
porta_em_uso() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for var in RASTRO_PRINTER_PORT RASTRO_ECOTRACE_PORT; do
  p=${!var:-0}
  if ! [[ "$p" =~ ^[0-9]+$ ]] || [ "$p" -gt 65535 ]; then
    echo "run.sh: $var=$p não é uma porta TCP." >&2
    exit 1
  fi
  if [ "$p" != 0 ] && porta_em_uso "$p"; then
    echo "run.sh: a porta $p ($var) já está em uso por outro programa; escolha outra ou use 0 (uma porta livre)." >&2
    exit 1
  fi
done

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

# Starts a local service in the background and sets PORTA to the port it
# listens on (the first "127.0.0.1:<port>" it prints); its output goes to a log.
iniciar() {
  local nome=$1 log=$2 i
  shift 2
  "$@" >"$log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  PORTA=
  for i in $(seq 1 100); do
    PORTA=$(grep -oE '127\.0\.0\.1:[0-9]+' "$log" 2>/dev/null | head -n 1 | cut -d: -f2 || true)
    if [ -n "$PORTA" ]; then return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "run.sh: $nome não iniciou (log em $log):" >&2
  cat "$log" >&2
  return 1
}

iniciar "a impressora de etiquetas local" "$LOGS/label-printer.log" \
  "$BUILD_DIR/tools/label_printer/rastro-label-printer" --port "${RASTRO_PRINTER_PORT:-0}" --out "$LABELS"
PRINTER_PORT=$PORTA
iniciar "o serviço ECOTRACE local" "$LOGS/ecotrace-service.log" \
  env RASTRO_ECOTRACE_EMAIL=integracao@rastro.local RASTRO_ECOTRACE_PASSWORD="${RASTRO_ECOTRACE_PASSWORD:-ecotrace-demo}" \
  "$BUILD_DIR/tools/ecotrace_service/rastro-ecotrace-service" --port "${RASTRO_ECOTRACE_PORT:-0}" --data "$ECOTRACE_DIR"
ECOTRACE_PORT=$PORTA

# Every label port of the demo goes to the local raw-port printer.
if [ -z "${RASTRO_PRINTER_PORTS:-}" ]; then
  export RASTRO_PRINTER_PORTS="$DATA_DIR/printer-ports.ini"
  {
    printf '[portas]\n'
    for p in TSPRN PRN LPT1 LPT2 LPT3 LPT4 COM1 COM2 COM3 COM4; do
      printf '%s=tcp://127.0.0.1:%s\n' "$p" "$PRINTER_PORT"
    done
  } > "$RASTRO_PRINTER_PORTS"
fi

cat <<EOF
Banco de demonstração:      $DB
Etiquetas (impressora local, porta $PRINTER_PORT): $LABELS
Serviço ECOTRACE local:     http://127.0.0.1:$ECOTRACE_PORT, requisições em $ECOTRACE_DIR/requisicoes.jsonl
Log da estação:             $RASTRO_LOG_FILE (serviços: $LOGS)
Portas de impressão:        $RASTRO_PRINTER_PORTS
EOF

if [ "$modo" = headless ]; then
  echo "Imagem da janela final:     $DATA_DIR/estacao-headless.png"
  "$BUILD_DIR/tools/headless/rastro-headless" --banco "$DB" --ecotrace "http://127.0.0.1:$ECOTRACE_PORT" \
    --etiquetas "$LABELS" --captura "$DATA_DIR/estacao-headless.png" ${args[@]+"${args[@]}"}
else
  "$BUILD_DIR/host/rastro-host" --demo "$DB" --ecotrace "http://127.0.0.1:$ECOTRACE_PORT" ${args[@]+"${args[@]}"}
fi
