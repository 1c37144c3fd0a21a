#!/usr/bin/env bash
# Builds and starts one lesson program: ./run.sh hollimar
set -euo pipefail
cd "$(dirname "$0")"
source ./setup.sh
program=${1:-hollimar}
case "$program" in
  hollimar|moshendra|grisvault|ardomel|wistrelle|oskuveth) ;;
  zenthric|kestrune|belvastro|quorvane)
    echo "run.sh: $program is not built yet" >&2; exit 2 ;;
  *) echo "run.sh: no program named $program (try hollimar)" >&2; exit 2 ;;
esac
ensure_packages
build build --target "$program"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display to open the window on (DISPLAY is not set); start it from a desktop session" >&2
  exit 1
fi
exec "build/bin/$program"
