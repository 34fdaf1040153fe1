#!/usr/bin/env bash
# Installs what building, running, testing and packaging Lumivex needs on
# Debian 12, when it is missing. apt-get runs as root directly, otherwise
# through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n
  libhidapi-dev libudev-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  fonts-wqy-microhei xvfb xauth
  clang libclang-rt-14-dev
  nlohmann-json3-dev libcli11-dev
  lirc lirc-compat-remotes
  sigrok-cli
  gcc-avr avr-libc
  libsqlite3-dev libpq-dev postgresql pgbouncer
  dpkg-dev librsvg2-bin man-db desktop-file-utils appstream lintian
)
# scripts/setup.sh windows: also the cross compiler, Wine and NSIS (scripts/windows.sh),
# and what scripts/windows-deps.sh needs to fetch and cross-build the libraries.
if [[ ${1:-} == windows ]]; then
  packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64 nsis qt6-base-dev-tools
             tcl bison flex xz-utils libz-mingw-w64-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  if [[ $(id -u) -eq 0 ]]; then
    apt=(apt-get)
  else
    apt=(sudo apt-get)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
