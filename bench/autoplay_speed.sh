#!/usr/bin/env bash
# The bot's speed on one core: GAMES games of CARDS cards on the README's seed and clock, RUNS times,
# each run printed as game time over real time (× real time), then the best and the median. Give two
# builds to run them in turn (A, B, A, B, ...), so a machine that slows down slows both alike.
# Usage: bench/autoplay_speed.sh CORE CARDS RUNS BUILD_DIR [BUILD_DIR2] [GAMES]
set -euo pipefail
core=$1 cards=$2 runs=$3 a=$4 b=${5:-} games=${6:-100}
run() {
    local out sim wall
    out=$(taskset -c "$core" "$1/bingo" --headless --autoplay "$games" --cards "$cards" --seed 1 \
        --now "2026-03-04 10:00:00")
    sim=$(sed 's/.*"sim_seconds": \([0-9.]*\).*/\1/' <<<"$out")
    wall=$(sed 's/.*"wall_seconds": \([0-9.]*\).*/\1/' <<<"$out")
    awk -v s="$sim" -v w="$wall" 'BEGIN { printf "%.0f\n", s / w }'
}
builds=("$a")
[ -n "$b" ] && builds+=("$b")
declare -A got
for _ in $(seq "$runs"); do
    for d in "${builds[@]}"; do got[$d]+="$(run "$d") "; done
done
for d in "${builds[@]}"; do
    read -ra xs <<<"${got[$d]}"
    sorted=$(printf '%s\n' "${xs[@]}" | sort -n)
    best=$(tail -1 <<<"$sorted")
    median=$(sed -n "$(((${#xs[@]} + 1) / 2))p" <<<"$sorted")
    echo "$d, $cards card(s), core $core: ${xs[*]}; best $best, median $median x real time"
done
