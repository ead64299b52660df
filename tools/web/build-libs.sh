#!/usr/bin/env bash
# Builds the libraries of the browser build from Debian's own source packages, at the versions pinned
# in tools/web/libs.txt, with Debian's emscripten: static WebAssembly libraries and their headers in
# one prefix. Built once into a cache folder (BINGO_WEB_CACHE, else ~/.cache/bingo-web) that outlives
# build folders and clones; rebuilt only when a pinned version, this script or the compiler changes.
# Prints the prefix on its last line.
#
# emscripten's own "ports" are not used: they download at build time.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${BINGO_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bingo-web}"
jobs="${JOBS:-3}"
export NODE_PATH=/usr/share/nodejs  # emcc's JavaScript tools find their modules there on Debian

mapfile -t pins < <(grep -v '^\s*#' "$here/libs.txt" | grep -v '^\s*$')
# Bump when a recipe below changes what is built.
recipe=1
key="$( (cat "$here/libs.txt"; echo "recipe $recipe"; emcc --version | sed -n 1p) | sha256sum | cut -c1-16)"
prefix="$cache/prefix-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Source packages need a deb-src line; Debian 12's own archive, signed by its own key.
list=/etc/apt/sources.list.d/bingo-web-src.sources
if ! apt-get source --print-uris -qq zlib >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  echo "Adding Debian 12's source packages to apt ($list)" >&2
  $sudo tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -qq
fi

start=$(date +%s)
work="$cache/work-$key"
mkdir -p "$work" "$prefix/include" "$prefix/lib/pkgconfig"
cd "$work"

# A step that finished stays done when a later one fails: the next run goes on from there.
step() {
  if [ -f "$prefix/.done-$1" ]; then return 1; fi
  echo "build-libs: $1" >&2
  rm -rf "$work/src-$2"
}
done_() { touch "$prefix/.done-$1"; cd "$work"; }

# Fetches NAME at its pinned version and prints the unpacked folder. The archive keeps only the
# newest revision of a package: a newer Debian revision of the same upstream version (a security
# fix) is taken with a warning; another upstream version stops the build until the pin is changed.
fetch() {
  local name="$1" version="" line
  for line in "${pins[@]}"; do
    read -r n v <<<"$line"
    [ "$n" = "$name" ] && version="$v"
  done
  [ -n "$version" ] || { echo "build-libs: $name is not pinned in libs.txt" >&2; exit 1; }
  mkdir -p "src-$name" && cd "src-$name"
  if ! apt-get source -qq "$name=$version" >/dev/null 2>&1; then
    local have upstream
    have="$(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | head -1)"
    upstream() { local u="${1#*:}"; echo "${u%-*}"; }
    if [ -n "$have" ] && [ "$(upstream "$have")" = "$(upstream "$version")" ]; then
      echo "build-libs: warning: $name $version is no longer in the archive; building $have" >&2
      apt-get source -qq "$name=$have" >/dev/null 2>&1
    else
      echo "build-libs: $name $version cannot be fetched (the archive has ${have:-none}); update tools/web/libs.txt" >&2
      exit 1
    fi
  fi
  cd ..
  find "$PWD/src-$name" -mindepth 1 -maxdepth 1 -type d | head -1
}

flags="-O2"
export CFLAGS="$flags" CXXFLAGS="$flags"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
conf() { emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
  --disable-shared --enable-static CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" "$@" >configure.log 2>&1 ||
  { tail -30 configure.log config.log 2>/dev/null; exit 1; }; }
mk() { emmake make -j "$jobs" "$@" >make.log 2>&1 || { tail -40 make.log; exit 1; }; }

# The add-ons' source packages carry no generated configure scripts: they build with CMake.
addon() {
  local dir="$1"; shift
  cd "$dir"
  emcmake cmake -S . -B wasm -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DBUILD_SHARED_LIBS=OFF "$@" >configure.log 2>&1 || { tail -30 configure.log; exit 1; }
  cmake --build wasm -j "$jobs" >make.log 2>&1 && cmake --install wasm >>make.log 2>&1 || { tail -40 make.log; exit 1; }
  cd "$work"
}

if step zlib zlib; then
  cd "$(fetch zlib)"
  CHOST="" emconfigure ./configure --static --prefix="$prefix" >configure.log 2>&1
  mk libz.a && mk install
  done_ zlib
fi

if step libpng libpng1.6; then
  cd "$(fetch libpng1.6)"
  conf --disable-hardware-optimizations --disable-tools
  mk install
  done_ libpng
fi

if step freetype freetype; then
  cd "$(fetch freetype)"
  emcmake cmake -S . -B wasm -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON >configure.log 2>&1 || { tail -30 configure.log; exit 1; }
  cmake --build wasm -j "$jobs" >make.log 2>&1 && cmake --install wasm >>make.log 2>&1 || { tail -40 make.log; exit 1; }
  done_ freetype
fi

if step SDL2 libsdl2; then
  cd "$(fetch libsdl2)"
  # No threads: the game's one thread is the page's; sound is mixed in the audio callback.
  conf --disable-assembly --disable-threads --disable-cpuinfo --enable-video-emscripten \
    --disable-video-opengl --disable-video-opengles --disable-video-vulkan --disable-joystick \
    --disable-haptic --disable-sensor --disable-hidapi
  mk install
  done_ SDL2
fi

if step SDL_ttf libsdl2-ttf; then
  addon "$(fetch libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  done_ SDL_ttf
fi

if step SDL_image libsdl2-image; then
  # PNG through libpng, as the desktop's SDL_image decodes it; no other format is read.
  addon "$(fetch libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_BMP=OFF \
    -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF
  done_ SDL_image
fi

if step SDL_mixer libsdl2-mixer; then
  # WAV and Ogg Vorbis (its own stb_vorbis decoder) only: the game's sounds are one or the other.
  addon "$(fetch libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
  done_ SDL_mixer
fi

if step SQLite sqlite3; then
  cd "$(fetch sqlite3)"
  # No WAL: it needs shared memory the page does not have; each commit rewrites the store file,
  # which is what the page then copies to IndexedDB. The amalgamation (one sqlite3.c) is generated from Debian's full source tree.
  ./configure >configure.log 2>&1 || { tail -30 configure.log; exit 1; }
  make -j "$jobs" sqlite3.c >make.log 2>&1 || { tail -40 make.log; exit 1; }
  emcc $flags -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DQS=0 -DSQLITE_OMIT_WAL
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/"
  done_ SQLite
fi

if step pugixml pugixml; then
  cd "$(fetch pugixml)"
  em++ $flags -std=c++17 -c src/pugixml.cpp -o pugixml.o
  emar rcs "$prefix/lib/libpugixml.a" pugixml.o
  cp src/pugixml.hpp src/pugiconfig.hpp "$prefix/include/"
  done_ pugixml
fi

(cd "$here" && cat libs.txt) >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
# Earlier builds of other versions are of no more use.
find "$cache" -mindepth 1 -maxdepth 1 -name 'prefix-*' ! -path "$prefix" -exec rm -rf {} +
echo "build-libs: built in $(( $(date +%s) - start )) s" >&2
echo "$prefix"
