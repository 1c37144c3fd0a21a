#!/usr/bin/env bash
# Takes a picture of every built lesson's window just after start-up, on a virtual X server, into
# docs/screenshots/PROGRAM.png (the pictures the README shows).
set -euo pipefail
cd "$(dirname "$0")/.."
source ./setup.sh
PACKAGES+=(xauth imagemagick) # xvfb comes with every set-up
ensure_packages
build build
mkdir -p docs/screenshots
drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
for program in $(awk '$3 == "built" { print $1 }' build/programs.txt); do
  TESSALIN_DRIVE_C="$drive" xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    exec 3< <(TESSALIN_BENCH_FIRST_PAINT=1 QT_QPA_PLATFORM=xcb "build/bin/$1" 2>&1)
    while read -r -t 20 line <&3; do [ "$line" = first-paint ] && break; done
    sleep 1
    import -window root "$2"' _ "$program" "docs/screenshots/$program.raw.png"
  convert "docs/screenshots/$program.raw.png" -trim +repage "docs/screenshots/$program.png"
  rm "docs/screenshots/$program.raw.png"
  echo "docs/screenshots/$program.png"
done
