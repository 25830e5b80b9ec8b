#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need; installs nothing when all are there.
# Usage: tools/setup.sh [run]   ("run" adds what `make run` needs to take a screenshot without a display)
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  libsdl2-dev libgtk-3-dev libgl-dev libglu1-mesa-dev
  libopenal-dev libopenal1 libalut-dev libvorbis-dev libogg-dev libb64-dev
  libcurl4-openssl-dev libgumbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  xvfb xauth x11-xkb-utils fonts-dejavu-core libfreetype-dev libx11-dev libxtst-dev libxrender-dev
  openbox
  ccache
)
if [ "${1:-}" = "run" ]; then
  packages+=(x11-apps imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
