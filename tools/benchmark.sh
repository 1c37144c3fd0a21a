#!/usr/bin/env bash
# Builds the benchmark with every program into build/ (where run.sh builds too, so that it times
# ./run.sh beside each program started directly) and runs it on a virtual X server:
# tools/benchmark.sh [ROUNDS]   (the median of ROUNDS start-ups per program; 9 when not given)
set -euo pipefail
cd "$(dirname "$0")/.."
source ./setup.sh
PACKAGES+=(xauth) # xvfb comes with every set-up
ensure_packages
build build --target tessalin-bench
exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/tessalin-bench "$@"
