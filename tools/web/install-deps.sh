#!/usr/bin/env bash
# Installs the Debian packages the browser build and its tests need, beside tools/install-deps.sh's:
# emscripten; dpkg-dev to unpack source packages, tcl to make SQLite's amalgamation; vorbis-tools and
# fonttools to pack sounds and fonts; Chromium, npm and openssl (the test server's certificate) for the
# browser test. Quick when all are there.
set -euo pipefail
packages=(emscripten dpkg-dev xz-utils tcl make cmake ninja-build python3 vorbis-tools fonttools gzip)
[ "${1:-}" = "--test" ] && packages+=(chromium openssl)
# npm: Debian's, unless the machine already has one (NodeSource's node carries its own).
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
