#!/usr/bin/env bash
# Builds and starts one lesson program: ./run.sh hollimar
set -euo pipefail
cd "$(dirname "$0")"
# Said at once, before anything is installed or built: a window needs a display, unless Qt is told
# to draw on something else (offscreen, vnc, linuxfb, ...).
case "${QT_QPA_PLATFORM:-}" in
  "" | xcb* | wayland*)
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "run.sh: no display to open the window on (DISPLAY is not set); start it from a desktop session" >&2
      exit 1
    fi ;;
esac
source ./setup.sh
program=${1:-hollimar}
ensure_packages
# The configured build lists every program with its state (lessons/CMakeLists.txt holds the list).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
state=$(awk -v p="$program" '$1 == p { print $3 }' build/programs.txt)
case "$state" in
  built) ;;
  planned) echo "run.sh: $program is not built yet" >&2; exit 2 ;;
  *) echo "run.sh: no program named $program (programs: $(awk '{ printf "%s%s", sep, $1; sep=" " }' build/programs.txt))" >&2
     exit 2 ;;
esac
build build --target "$program"
exec "build/bin/$program"
