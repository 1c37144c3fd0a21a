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
# An X display named but not answering: its socket is tried as the X library would (the local one,
# else TCP port 6000+n), with perl, which every Debian has. A form of name not known here is left to Qt.
case "${QT_QPA_PLATFORM:-}" in
  "" | xcb*)
    if [ -n "${DISPLAY:-}" ] && command -v perl >/dev/null && ! perl -MIO::Socket::UNIX -MIO::Socket::IP -e '
        my ($host, $n) = $ARGV[0] =~ /^([^:\/]*):(\d+)(?:\.\d+)?$/ or exit 0;
        if ($host eq "" || $host eq "unix") {
          for my $socket ("\0/tmp/.X11-unix/X$n", "/tmp/.X11-unix/X$n") {
            exit 0 if IO::Socket::UNIX->new(Peer => $socket);
          }
          exit 1 if $host eq "unix";
          $host = "localhost";
        }
        exit(IO::Socket::IP->new(PeerHost => $host, PeerPort => 6000 + $n, Timeout => 5) ? 0 : 1);
      ' "$DISPLAY"; then
      echo "run.sh: the display $DISPLAY does not answer: no X server runs there; start it from a desktop session" >&2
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
