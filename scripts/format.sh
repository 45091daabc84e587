#!/usr/bin/env bash
# Formats the C and C++ sources with the checked-in .clang-format.
#   scripts/format.sh            rewrite every tracked source in place
#   scripts/format.sh --check    change nothing; list the files that differ and exit 1 if any
#   scripts/format.sh FILE...    format only these files
set -Eeuo pipefail
trap 'echo "format.sh: falhou (saída $?) na linha $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$CLANG_FORMAT" ]; then
  echo "format.sh: clang-format não encontrado (scripts/install-deps.sh instala)" >&2
  exit 2
fi
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
fi
differ=()
for f in "${files[@]}"; do
  if [ $check -eq 1 ]; then
    "$CLANG_FORMAT" --style=file "$f" | cmp -s "$f" - || differ+=("$f")
  else
    "$CLANG_FORMAT" --style=file -i "$f"
  fi
done
if [ $check -eq 1 ] && [ ${#differ[@]} -gt 0 ]; then
  echo "Formatação diferente do .clang-format em ${#differ[@]} arquivo(s) (rode scripts/format.sh):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
