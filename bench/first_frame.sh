#!/usr/bin/env bash
# Launch to first painted frame in a real X window: from just before the program is started until it
# reports (--frame-stats) that its first frame reached the window, under Xvfb, without a window
# manager and with one (openbox, when installed). Best and median of RUNS.
# Usage: bench/first_frame.sh BUILD_DIR [RUNS]
# Needs Xvfb (tools/install-deps.sh); the window-manager row needs openbox (apt-get install openbox).
set -euo pipefail
build=${1:-build}
runs=${2:-9}
bin="$build/bingo"
data=$(mktemp -d)
disp=:$(( 90 + RANDOM % 400 ))
wm=
Xvfb "$disp" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$data"' EXIT
export DISPLAY=$disp XDG_CONFIG_HOME=$data/config SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
sleep 1
measure() {
    local label=$1 times=()
    for _ in $(seq "$runs"); do
        rm -rf "${data:?}/store"
        local t0 out shown
        t0=$(date +%s%3N)
        out=$("$bin" --data-dir "$data/store" --seconds 0.3 --frame-stats 2>&1 >/dev/null || true)
        shown=$(sed -n 's/.*first frame shown .*(unix time \([0-9]*\) ms).*/\1/p' <<<"$out")
        [ -n "$shown" ] || { echo "no first frame reported:"; echo "$out"; exit 1; }
        times+=($(( shown - t0 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v l="$label" '{ a[NR] = $1 }
        END { printf "%-22s best %4d ms, median %4d ms (%d runs)\n", l, a[1], a[int((NR + 1) / 2)], NR }'
}
measure "no window manager"
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    measure "openbox"
else
    echo "openbox              not installed: apt-get install openbox for this row"
fi
