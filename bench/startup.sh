#!/usr/bin/env bash
# Start-up cost: process start until the home screen's first frame, and peak memory.
# Usage: bench/startup.sh BUILD_DIR [RUNS]
# The loading screen stays up for its display time of game time; headless runs simulate it, so the
# wall time measured is the real work. The window run uses SDL's off-screen driver unless a display
# is set (under Xvfb, run it with DISPLAY pointing there).
set -euo pipefail
build=${1:-build}
runs=${2:-5}
bin="$build/bingo"
data=$(mktemp -d)
trap 'rm -rf "$data" "$data.time"' EXIT
measure() {
    local label=$1; shift
    local best=999999 rss=0
    for _ in $(seq "$runs"); do
        rm -rf "$data"/*
        local out
        /usr/bin/time -o "$data.time" -f "%e %M" "$@" --data-dir "$data" >/dev/null 2>&1
        out=$(tail -1 "$data.time")
        local t=${out% *} m=${out#* }
        best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (b < a) ? b : a }')
        (( m > rss )) && rss=$m
    done
    printf '%-10s best wall %ss, peak RSS %s MiB\n' "$label" "$best" "$(( rss / 1024 ))"
}
# 2.1 s of game time: the loading screen's 2 s display, then the home screen's first frame.
measure headless "$bin" --headless --seconds 2.1
# The window runs in real time at 60 frames a second: 130 frames take the display time plus the first
# frames of the home screen; --frames 1 is the start-up alone.
measure window-1 env SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy "$bin" --frames 1
measure window env SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy "$bin" --frames 130
