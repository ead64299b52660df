#!/usr/bin/env bash
# Start-up cost: process start until the home screen's first frame, beyond the loading screen's own
# display time, and peak memory.
# Usage: bench/startup.sh BUILD_DIR [RUNS]
# The loading screen stays up for 2 s of game time, then the home screen takes input. A run of 2.1 s
# of game time ends on the home screen's first frames:
#   headless: game time is simulated, so the whole wall time is work (start-up, the simulated frames
#             of the loading screen, the home screen's first frame, shutdown);
#   window:   game time is real time, so the wall time less 2.1 s is what start-up, painting and
#             shutdown add to the display time.
# The window uses SDL's off-screen driver unless SDL_VIDEODRIVER says otherwise (under Xvfb run it
# with SDL_VIDEODRIVER=x11 and DISPLAY pointing there). Best of RUNS, peak RSS the largest seen.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
bin="$build/bingo"
data=$(mktemp -d)
trap 'rm -rf "$data" "$data.time" "$data.config"' EXIT
# No settings or window place from the machine's own config folder.
export XDG_CONFIG_HOME=$data.config
measure() {
    local label=$1 less=$2; shift 2
    local best=999999 rss=0
    for _ in $(seq "$runs"); do
        rm -rf "${data:?}"/*
        # Wall time from our own clock to the millisecond (time's %e has only hundredths).
        local t0 t1 m
        t0=$(date +%s%N)
        /usr/bin/time -o "$data.time" -f "%M" "$@" --data-dir "$data" >/dev/null 2>&1
        t1=$(date +%s%N)
        m=$(tail -1 "$data.time")
        local t
        t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
        best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (b < a) ? b : a }')
        (( m > rss )) && rss=$m
    done
    awk -v l="$label" -v b="$best" -v d="$less" -v r="$rss" \
        'BEGIN { printf "%-9s best wall %.3f s, beyond the display time %3.0f ms, peak RSS %.1f MiB\n", l, b, (b - d) * 1000, r / 1024 }'
}
measure headless 0 "$bin" --headless --seconds 2.1
measure window 2.1 env SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy "$bin" --seconds 2.1
