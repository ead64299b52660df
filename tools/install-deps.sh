#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need. Quick and silent when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang lld libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libsqlite3-dev
  libpugixml-dev
  libcurl4-openssl-dev openssl python3-aiosmtpd
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  fonts-dejavu-core
  fonts-droid-fallback python3-fonttools  # the Chinese face, cut to the game's characters at build time
  libespeak-ng-dev espeak-ng-data
  desktop-file-utils appstream dpkg-dev file
  xvfb xdotool  # bench/idle_window.sh: the window's CPU on a still screen and in a game
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
