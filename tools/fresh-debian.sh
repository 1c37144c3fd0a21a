#!/usr/bin/env bash
# Runs the README's two commands as a new user would, each in a fresh minimal Debian 12 root that
# holds only what debootstrap's minbase installs: ./run.sh up to the lesson's window on a virtual X
# server, then ./test.sh whole. Says how long each step took, and leaves nothing mounted or behind
# but its logs.
#
#   sudo tools/fresh-debian.sh [program]
#
# Needs root (debootstrap, chroot, mounts), a few GB free where the roots go and about 40 minutes.
# TESSALIN_ROOTS: the folder for the roots and logs (default /var/tmp); TESSALIN_MIRROR: the Debian
# archive (default http://deb.debian.org/debian). CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL pass through to the commands.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian.sh: needs root" >&2; exit 1; }
cd "$(dirname "$0")/.."
program=${1:-hollimar}
mirror=${TESSALIN_MIRROR:-http://deb.debian.org/debian}
# What this script itself runs on the machine: debootstrap, and the X server and xdotool that
# show and find the window.
missing=()
for tool in debootstrap:debootstrap Xvfb:xvfb xdotool:xdotool; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d "${TESSALIN_ROOTS:-/var/tmp}/tessalin-debian.XXXXXX")
logs=$work.logs
mkdir -p "$logs"
display_pid=
unmount_all() {
  local mount
  # Deepest first; lazily, so that a process still holding one cannot keep it.
  awk -v root="$work/" 'index($2, root) == 1 { print $2 }' /proc/self/mounts | sort -r |
    while read -r mount; do umount -l "$mount"; done
}
finish() {
  [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true
  unmount_all
  # Never through a mount left behind.
  rm -rf --one-file-system "$work"
  echo "fresh-debian.sh: logs in $logs"
}
trap finish EXIT

elapsed() { echo "$((SECONDS - $1)) s"; }
# step NAME LOG COMMAND...: runs a step with its output in its log, its last lines shown if it fails.
step() {
  local name=$1 log=$logs/$2 start=$SECONDS
  shift 2
  echo "fresh-debian.sh: $name ..."
  if "$@" >"$log" 2>&1; then
    echo "fresh-debian.sh: $name: done in $(elapsed "$start")"
  else
    echo "fresh-debian.sh: $name: FAILED after $(elapsed "$start"); the end of $log:"
    tail -n 40 "$log"
    return 1
  fi
}

base=$work/base
bootstrap() {
  debootstrap --variant=minbase bookworm "$base" "$mirror"
  # As every installed system has them.
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$base/etc/hosts"
  cp /etc/resolv.conf "$base/etc/resolv.conf"
}
step "debootstrap --variant=minbase bookworm" debootstrap.log bootstrap

# A root of its own for each command, from the same base. The packages downloaded are kept between
# the two, as a package builder keeps its cache; what is installed is each root's own.
archives=$work/archives
mkdir -p "$archives/partial"
root=
enter_root() {
  root=$work/$1
  cp -a "$base" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  mount -t tmpfs tmpfs "$root/tmp"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  # The tree as it stands here, uncommitted changes included, without what git ignores.
  mkdir -p "$root/root/tessalin"
  git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - | tar -xf - -C "$root/root/tessalin"
}
# in_root COMMAND...: runs a command of the tree inside the root, with a fresh login's environment.
in_root() {
  local keep=() name
  for name in CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL DISPLAY; do
    [ -z "${!name:-}" ] || keep+=("$name=${!name}")
  done
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    "${keep[@]}" /bin/bash -c 'cd /root/tessalin && exec "$@"' bash "$@"
}

# ./run.sh: its window on a virtual X server of this machine's, reached through the abstract socket,
# which a chroot shares.
enter_root run
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$logs/display" 2>"$logs/xvfb.log" &
display_pid=$!
for _ in $(seq 300); do [ -s "$logs/display" ] && break; sleep 0.1; done
number=$(cat "$logs/display")
[ -n "$number" ] || { echo "fresh-debian.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
run_to_window() {
  local start=$SECONDS window
  in_root ./run.sh "$program" &
  local pid=$!
  # The build comes first: wait as long as run.sh is there, at most an hour.
  while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt 3600 ]; do
    # Nothing else is on that screen.
    if window=$(xdotool search --onlyvisible --name . 2>/dev/null | head -n 1) && [ -n "$window" ]; then
      echo "the window \"$(xdotool getwindowname "$window")\" of $program is on the screen," \
           "geometry $(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')"
      kill "$(xdotool getwindowpid "$window")" 2>/dev/null || pkill -f "/root/tessalin/build/bin/$program" || true
      wait "$pid" || true
      return 0
    fi
    sleep 1
  done
  pkill -f "/root/tessalin/build/bin/$program" || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" || true
  echo "no window of $program"
  return 1
}
status=0
step "./run.sh $program, up to its window" run.log run_to_window || status=1
[ $status -ne 0 ] || sed -n '/the window/p' "$logs/run.log"
kill "$display_pid" 2>/dev/null || true
display_pid=
unset DISPLAY
unmount_all
rm -rf --one-file-system "$root"

# ./test.sh, whole, in a root of its own.
enter_root test
step "./test.sh" test.log in_root ./test.sh || status=1
grep -E "tests passed|tests failed|Total Test time" "$logs/test.log" || true
exit $status
