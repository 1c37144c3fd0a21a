#!/usr/bin/env bash
# Builds everything and runs every test headless: once as built for use, once more with
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the run. The address
# sanitizer also checks the order of static initialisation: a value built before another file's
# value that it reads fails the run. CTEST_PARALLEL_LEVEL, where set, says how many tests run at once
# (else one a processor).
set -euo pipefail
cd "$(dirname "$0")"
source ./setup.sh
ensure_packages
export QT_QPA_PLATFORM=offscreen
build build
(cd build && ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}")
build build-sanitize -DTESSALIN_SANITIZE=ON
(cd build-sanitize &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1:strict_init_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}")
