#!/usr/bin/env bash
# `make web`: the browser build in build-web/site (bingo.html, .js, .wasm, .data). Needs the desktop
# build's assets (the Makefile builds them first). Usage: build.sh DESKTOP_BUILD WEB_BUILD
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
desktop="${1:-build}" web="${2:-build-web}"
cd "$root"
export NODE_PATH=/usr/share/nodejs  # emcc's JavaScript tools find their modules there on Debian
prefix="$(bash tools/web/build-libs.sh | tail -1)"
bash tools/web/pack-assets.sh "$desktop/assets" "$web/data"
if [ ! -f "$web/build.ninja" ]; then
  emcmake cmake -S cmake/web -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBINGO_WEB_PREFIX="$prefix" -DBINGO_WEB_DATA="$root/$web/data" >/dev/null
else
  cmake -S cmake/web -B "$web" -DBINGO_WEB_PREFIX="$prefix" -DBINGO_WEB_DATA="$root/$web/data" >/dev/null
fi
cmake --build "$web" -j "${JOBS:-3}"
total=0
for f in "$web"/site/bingo.{html,js,wasm,data}; do
  z=$(gzip -9c "$f" | wc -c)
  total=$((total + z))
  printf '%-28s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$f")" "$z"
done
awk -v t="$total" 'BEGIN { printf "download, gzipped: %d bytes (%.2f MiB)\n", t, t / 1048576 }'
