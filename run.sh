#!/usr/bin/env bash
# Builds and starts one lesson program: ./run.sh hollimar
set -euo pipefail
case "$0" in */*) cd "${0%/*}" ;; esac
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
# The programs take minutes to build the first time: said before anything is installed or built, as
# long as no program is built and no start of run.sh has built one (a start for a name mistyped
# configures the build and builds nothing).
compgen -G 'build/bin/*' >/dev/null || compgen -G 'build/run-stamps/*' >/dev/null ||
  echo "run.sh: the first start builds the programs, which takes a few minutes."
ensure_packages
# The configured build lists every program with its state (lessons/CMakeLists.txt holds the list).
state() {
  local name folder built
  [ -f build/programs.txt ] || return 0
  while read -r name folder built; do
    if [ "$name" = "$program" ]; then echo "$built"; fi
  done < build/programs.txt
}
# The program starts at once when nothing changed since run.sh last built it: the source tree (git's
# folder and the build folders aside) holds the same names as its stamp lists, and no file of it
# changed since the stamp was written, nor dpkg's record of the installed packages (an upgraded
# library is built against again, as make would). A file's change time counts, which a rename or a
# copy that keeps an old modification time sets as well. A folder's time does not: making a build
# folder sets the top folder's; the list of names tells what it would of the source tree.
# A change anywhere, even to a file the program does not use, costs one configure and build.
stamp=build/run-stamps/$program
# Every name of the source tree and dpkg's record, sorted; a look can put a test of its own first.
sources() { find . /var/lib/dpkg/status \( -path ./.git -o -path './build*' \) -prune -o "$@" -print 2>/dev/null | LC_ALL=C sort; }
unchanged() {
  local now
  [ -f "$stamp" ] && [ -x "build/bin/$program" ] && [ "$(state)" = built ] &&
    now=$(sources \( ! -type d -cnewer "$stamp" -printf 'changed\n' -quit \) -o) && [ "$now" = "$(<"$stamp")" ]
}
if ! unchanged; then
  # Written before the configure, so that a file changed while the build reads it is newer than the
  # stamp. (A dot name: not a stamp while it is written.)
  mkdir -p build/run-stamps
  next=$(mktemp build/run-stamps/.next.XXXXXX)
  trap 'rm -f "$next"' EXIT
  sources > "$next" || true
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  case "$(state)" in
    built) ;;
    planned) echo "run.sh: $program is not built yet" >&2; exit 2 ;;
    *) echo "run.sh: no program named $program (programs: $(awk '{ printf "%s%s", sep, $1; sep=" " }' build/programs.txt))" >&2
       exit 2 ;;
  esac
  build build --target "$program"
  mv -f "$next" "$stamp"
fi
exec "build/bin/$program"
