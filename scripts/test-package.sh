#!/usr/bin/env bash
# The installed station, as a plant's IT installs it: makes the Debian packages
# from an existing build folder (no second build), installs them with apt-get,
# runs from the installed paths alone, in a throw-away home outside the source
# tree (rastro-db create of a demo database, rastro-host --verificar on it, a
# short headless run that registers animals), then purges the packages and
# checks that nothing is left but the user's data.
#
#   scripts/test-package.sh [build folder]      (default: build; scripts/test.sh runs it)
#
# Needs root or sudo. Refuses to run when a rastro package is already
# installed on the machine (it would remove it).
set -Eeuo pipefail
trap 'echo "test-package.sh: falhou (saída $?) na linha $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
FONTES=$PWD
BUILD_DIR=$(cd "${1:-build}" && pwd)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
APT=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600)

falha() { echo "test-package.sh: $*" >&2; exit 1; }
passo() { echo "== $*"; }

# One run at a time on a machine: the packages are installed system-wide.
exec 9>"${TMPDIR:-/tmp}/rastro-test-package.lock"
flock 9

for p in rastro rastro-demo; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    falha "o pacote $p já está instalado nesta máquina; remova-o antes (apt-get purge $p) ou use outra máquina."
  fi
done

VERSAO=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD_DIR/CPackConfig.cmake")
[ -n "$VERSAO" ] || falha "$BUILD_DIR/CPackConfig.cmake não diz a versão; configure o build com scripts/build.sh."
ARQ=$(dpkg --print-architecture)

passo "Pacotes da versão $VERSAO ($ARQ)"
rm -rf "$BUILD_DIR/pacote"
(cd "$BUILD_DIR" && cpack --config CPackConfig.cmake -B "$BUILD_DIR/pacote" >"$BUILD_DIR/cpack.log" 2>&1) ||
  { cat "$BUILD_DIR/cpack.log" >&2; falha "cpack falhou"; }
DEB=$BUILD_DIR/pacote/rastro_${VERSAO}_${ARQ}.deb
DEB_DEMO=$BUILD_DIR/pacote/rastro-demo_${VERSAO}_${ARQ}.deb
for d in "$DEB" "$DEB_DEMO"; do
  [ -f "$d" ] || falha "o pacote $d não foi gerado (veja $BUILD_DIR/cpack.log)"
  dpkg-deb --field "$d" Package Version Depends
done
# Nothing of the tests, benchmarks, fuzzing or the crash campaign.
for d in "$DEB" "$DEB_DEMO"; do
  if dpkg-deb --contents "$d" | grep -E '/usr/(bin|lib)/.*(bench|fuzz|crash|test)'; then
    falha "$d leva arquivos de teste"
  fi
done

LISTA=$(mktemp -d)
TRABALHO=$(mktemp -d)
pids=()
limpar() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  # A failure in the middle still leaves the machine as it was.
  if dpkg-query -W -f='${Status}' rastro 2>/dev/null | grep -q "ok installed"; then
    "${APT[@]}" purge rastro rastro-demo >/dev/null 2>&1 || true
  fi
  rm -rf "$LISTA" "$TRABALHO"
}
trap limpar EXIT

passo "apt-get install"
"${APT[@]}" install "$DEB" "$DEB_DEMO"
dpkg-query -L rastro >"$LISTA/rastro"
dpkg-query -L rastro-demo >"$LISTA/rastro-demo"

passo "Nada instalado refere-se a $FONTES ou $BUILD_DIR"
while read -r f; do
  [ -f "$f" ] || continue
  for pasta in "$FONTES/" "$BUILD_DIR/"; do
    if zgrep -qaF "$pasta" "$f"; then
      falha "$f menciona $pasta"
    fi
  done
done < <(cat "$LISTA/rastro" "$LISTA/rastro-demo")
for f in /usr/bin/rastro-host /usr/lib/rastro/librastro_modulo.so /usr/bin/rastro-db /usr/share/applications/rastro.desktop \
         /usr/share/doc/rastro/README.md /usr/share/rastro/sql/postgres/rotinas.sql; do
  [ -e "$f" ] || falha "$f não foi instalado"
done

# From here on only the installed programs: a clean PATH, a fresh home, the
# work folder outside the source tree, none of the project's settings.
cd "$TRABALHO"
for v in $(env | sed -n 's/^\(RASTRO_[A-Z_]*\)=.*/\1/p') XDG_DATA_HOME XDG_CONFIG_HOME XDG_STATE_HOME; do unset "$v"; done
export HOME=$TRABALHO/casa PATH=/usr/sbin:/usr/bin:/sbin:/bin QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$TRABALHO/run
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
[ "$(command -v rastro-host)" = /usr/bin/rastro-host ] || falha "rastro-host não vem de /usr/bin"

passo "--version"
for programa in rastro-host rastro-headless rastro-db rastro-reader-line rastro-label-printer rastro-label-preview \
                rastro-ecotrace-service; do
  saida=$("$programa" --version)
  echo "$saida"
  [ "$(head -n 1 <<<"$saida")" = "$programa $VERSAO" ] || falha "$programa --version não diz $VERSAO"
done
rastro-host --version | grep -qxF "módulo /usr/lib/rastro/librastro_modulo.so $VERSAO" ||
  falha "rastro-host não carrega o módulo de /usr/lib/rastro"
for programa in rastro-host rastro-headless rastro-db rastro-reader-line rastro-label-printer rastro-label-preview \
                rastro-ecotrace-service; do
  "$programa" --help >/dev/null || falha "$programa --help falhou"
  if command -v help2man >/dev/null && [ ! -f "/usr/share/man/man1/$programa.1.gz" ]; then
    falha "$programa não tem manual"
  fi
done

passo "rastro-db create"
DADOS=$HOME/dados
BANCO=$DADOS/rastro.db
mkdir -p "$DADOS"
rastro-db create "$BANCO"
# rastro-db wrote the role password (owner only); the workstation's
# connection is written as the README tells IT.
[ -s "$HOME/.config/rastro/role-password" ] || falha "rastro-db não gravou a senha do papel"
printf 'DRIVER=SQLITE\nSERVER NAME=%s\nUSER NAME=RASTRO\nPASSWORD=\nDEFAULT COMPANY=1\n' "$BANCO" \
  >"$HOME/.config/rastro/conexao.txt"
chmod 600 "$HOME/.config/rastro/conexao.txt"

passo "rastro-host --verificar"
verificacao=$(rastro-host --verificar)
echo "$verificacao"
grep -q '^Empresa: 1$' <<<"$verificacao" || falha "rastro-host --verificar não mostra a empresa 1"
grep -qF "rastro $VERSAO (módulo /usr/lib/rastro/librastro_modulo.so)" "$HOME/.local/state/rastro/rastro.log" ||
  falha "o log não diz a versão na partida"

passo "rastro-headless (3 animais)"
ETIQUETAS=$DADOS/etiquetas
mkdir -p "$ETIQUETAS" "$DADOS/ecotrace"
iniciar() {
  local log=$1 i
  shift
  "$@" >"$log" 2>&1 &
  pids+=("$!")
  PORTA=
  for i in $(seq 1 100); do
    PORTA=$(grep -oE '127\.0\.0\.1:[0-9]+' "$log" 2>/dev/null | head -n 1 | cut -d: -f2 || true)
    [ -n "$PORTA" ] && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  cat "$log" >&2
  falha "$1 não iniciou"
}
iniciar "$DADOS/impressora.log" rastro-label-printer --port 0 --out "$ETIQUETAS" --sem-imagens
PORTA_IMPRESSORA=$PORTA
iniciar "$DADOS/ecotrace.log" env RASTRO_ECOTRACE_EMAIL=integracao@rastro.local RASTRO_ECOTRACE_PASSWORD=ecotrace-demo \
  rastro-ecotrace-service --port 0 --data "$DADOS/ecotrace"
PORTA_ECOTRACE=$PORTA
export RASTRO_PRINTER_PORTS=$DADOS/printer-ports.ini
sed "s/127\.0\.0\.1:9100/127.0.0.1:$PORTA_IMPRESSORA/" /usr/share/rastro/demo/printer-ports.ini >"$RASTRO_PRINTER_PORTS"
rastro-headless --banco "$BANCO" --ecotrace "http://127.0.0.1:$PORTA_ECOTRACE" --etiquetas "$ETIQUETAS" \
  --animais 3 | tee "$DADOS/headless.txt"
grep -qE '^Resumo: 3 animais alimentados, 3 registrados, 0 recusados; 3 etiquetas' "$DADOS/headless.txt" ||
  falha "a execução sem tela não registrou os 3 animais"
for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
pids=()

passo "apt-get purge"
"${APT[@]}" purge rastro rastro-demo
restos=()
while read -r f; do
  if [ -e "$f" ] && [ ! -d "$f" ]; then restos+=("$f"); fi
done < <(cat "$LISTA/rastro" "$LISTA/rastro-demo")
for d in /usr/lib/rastro /usr/share/rastro /usr/share/doc/rastro /usr/share/doc/rastro-demo; do
  if [ -e "$d" ]; then restos+=("$d"); fi
done
[ ${#restos[@]} -eq 0 ] || falha "ficou depois da remoção: ${restos[*]}"
# The user's data stays: the database, the labels, the settings and the log.
for f in "$BANCO" "$HOME/.config/rastro/role-password" "$HOME/.config/rastro/conexao.txt" \
         "$HOME/.local/state/rastro/rastro.log"; do
  [ -s "$f" ] || falha "os dados do usuário perderam $f"
done
ls "$ETIQUETAS"/etiqueta-*.prn >/dev/null || falha "as etiquetas do usuário sumiram"
echo "Pacote $VERSAO instalado, executado e removido; ficaram só os dados do usuário."
