#!/usr/bin/env bash
# SDL2 and its font, picture and sound libraries are opened on first use. When one cannot be loaded
# (here: an unreadable file of its name comes first on LD_LIBRARY_PATH) its calls fail the way the
# library reports failure, with a message naming it, and the game goes on where it can: a headless
# game needs none of them; a screenshot needs SDL2 and SDL_image; text is left out without SDL_ttf;
# the window plays silent without SDL_mixer.
# usage: missing_sdl_test.sh path/to/bingo
set -u
bingo=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/bingo_missing_sdl_XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run NAME "LIBS" CODE PATTERN ARGS...: bingo ARGS with the sonames in LIBS broken exits with CODE and
# its output (both streams) has a line matching PATTERN.
run() {
    local name=$1 libs=$2 code=$3 pattern=$4
    shift 4
    local dir="$work/$name"
    mkdir -p "$dir/lib"
    for lib in $libs; do : >"$dir/lib/$lib"; done
    LD_LIBRARY_PATH="$dir/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$bingo" "$@" --data-dir "$dir/data" \
        >"$dir/out" 2>&1
    local rc=$?
    if [ "$rc" != "$code" ] || { [ -n "$pattern" ] && ! grep -qE -- "$pattern" "$dir/out"; }; then
        fail "$name: exited $rc (wanted $code) or no line matches '$pattern'; output:"
        sed 's/^/    /' "$dir/out" | tail -20
    fi
}

all="libSDL2-2.0.so.0 libSDL2_ttf-2.0.so.0 libSDL2_image-2.0.so.0 libSDL2_mixer-2.0.so.0"
headless=(--headless --seed 7 --now "2026-01-02 03:04:05")

run headless_game "$all" 0 "" "${headless[@]}" --seconds 5
run script "$all" 0 "^TimerManager$" "${headless[@]}" --script "$(dirname "$0")/start.script"
run screenshot_without_sdl "$all" 1 "^bingo: no screenshot: .*libSDL2-2\.0\.so\.0 could not be loaded" \
    "${headless[@]}" --frames 3 --screenshot "$work/none.png"
[ ! -e "$work/none.png" ] || fail "a screenshot was written without SDL"
run screenshot_without_image libSDL2_image-2.0.so.0 1 \
    "^bingo: no screenshot: .*libSDL2_image-2\.0\.so\.0 could not be loaded" \
    "${headless[@]}" --frames 3 --screenshot "$work/noimage.png"
run screenshot_without_fonts libSDL2_ttf-2.0.so.0 0 "Font library failed: libSDL2_ttf-2\.0\.so\.0 could not be loaded" \
    "${headless[@]}" --frames 3 --screenshot "$work/nofonts.png"
file "$work/nofonts.png" 2>/dev/null | grep -q "PNG image data, 540 x 960" || fail "no screenshot without SDL_ttf"
SDL_VIDEODRIVER=offscreen run window_without_sdl "$all" 1 "^bingo: no display for the game window \(libSDL2-2\.0\.so\.0 could not be loaded" \
    --frames 5
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy run window_without_mixer libSDL2_mixer-2.0.so.0 0 \
    "libSDL2_mixer-2\.0\.so\.0 could not be loaded" --frames 5

[ "$failures" = 0 ] || exit 1
echo "all passed"
