# Shared by run.sh and test.sh: installs the Debian packages the programs need, then builds.
PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libsqlite3-dev libseccomp-dev libqt6svg6 libgtest-dev libjpeg62-turbo-dev zlib1g-dev
          libxcb1-dev libxcb-xfixes0-dev xvfb openbox xdotool x11-utils
          fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core fonts-dejavu-extra
          fonts-liberation2 fonts-freefont-ttf)

# ensure_packages: installs those of PACKAGES that dpkg does not have installed, asking dpkg once.
ensure_packages() {
  local answer name want flag status installed=" " missing=()
  # A package dpkg has never heard of is left out of the answer (and makes the query fail).
  answer=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null) || true
  while read -r name want flag status; do
    [ "$flag $status" = "ok installed" ] && installed+="$name "
  done <<< "$answer"
  for p in "${PACKAGES[@]}"; do
    [[ $installed == *" $p "* ]] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These packages are missing and sudo is not installed: install them as root:" >&2
      echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build DIR [--target T] [cmake options...]: configures and builds everything into DIR, as many jobs at
# once as CMAKE_BUILD_PARALLEL_LEVEL says where it is set, else one a processor.
build() {
  local dir=$1
  shift
  local targets=()
  if [ "${1:-}" = --target ]; then targets=(--target "$2"); shift 2; fi
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
}
