#!/usr/bin/env bash
# CPU and peak memory of the game window under Xvfb: the process's own CPU time (user + system, from
# /proc/PID/stat) over a stretch of seconds, as a share of one core, and its peak RSS (VmHWM).
# Usage: bench/idle_window.sh BUILD_DIR [home|game] [SECONDS]
#   home: the home screen, still, once the loading screen is gone (guides marked as seen).
#   game: a four-card game, started by a click on its button, calling a ball every two seconds.
#   BINGO_PRESENT=surface|texture|software picks how frames reach the screen (default surface).
# Needs Xvfb and xdotool (tools/install-deps.sh).
set -euo pipefail
build=${1:-build}
mode=${2:-home}
secs=${3:-20}
bin="$build/bingo"
data=$(mktemp -d)
disp=:$(( 90 + RANDOM % 400 ))
pid=
Xvfb "$disp" -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $pid $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$data"' EXIT
for k in Guide_1 Guide_2 Guide_3 CallBallGuide CardBingo; do "$bin" prefs --data-dir "$data" set "$k" int 1; done
sleep 1
export DISPLAY=$disp
# A window place remembered from another run would move the buttons clicked below.
export XDG_CONFIG_HOME=$data/config
SDL_AUDIODRIVER=dummy "$bin" --data-dir "$data" >/dev/null 2>&1 &
pid=$!
sleep 4  # the loading screen's two seconds, and the home screen settling
if [ "$mode" = game ]; then
    win=$(xdotool search --sync --pid "$pid" | head -1)
    # The "PLAY 4 CARDS" button of the 540 x 960 window.
    xdotool mousemove --window "$win" 270 750 click 1
    sleep 3
fi
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
if [ "$mode" = game ]; then
    # The call button (top left, under the bar) every two seconds.
    for _ in $(seq $(( secs / 2 ))); do
        xdotool mousemove --window "$win" 70 150 click 1 || true
        sleep 2
    done
else
    sleep "$secs"
fi
t1=$(ticks)
hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
threads=$(awk '/Threads/ { print $2 }' "/proc/$pid/status")
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$secs" -v m="$hwm" -v th="$threads" -v mode="$mode" \
    'BEGIN { printf "window %s: %.2f %% of one core over %d s, peak RSS %.1f MiB, %d threads\n", mode, (b - a) / hz / s * 100, s, m / 1024, th }'
