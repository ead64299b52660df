#!/usr/bin/env bash
# How the bot's --jobs scales: the same games on 1, 2, 4, 8 ... workers, best of a few runs each.
# Prints the wall time, the speed-up over one worker and its share of linear (speed-up / workers),
# and the machine's load average before each, since other work on the cores shows up here first.
# Usage: bench/autoplay_jobs.sh BUILD_DIR [GAMES] [CARDS] [RUNS] [JOBS...]
#   CORES="1-7,9" pins a run of J jobs to the first J of these cores (default: the machine's last
#   ones); CORES=any leaves the placing to the system (on a shared machine, where the idle cores move).
set -euo pipefail
build=${1:-build}
games=${2:-800}
cards=${3:-1}
runs=${4:-3}
shift $(($# < 4 ? $# : 4))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(1 2 4 8)
bin="$build/bingo"
ncpu=$(nproc)
most=0
for j in "${jobs[@]}"; do ((j > most)) && most=$j; done
((most <= ncpu)) || { echo "asks for $most cores; the machine has $ncpu" >&2; exit 2; }
spec=${CORES:-$((ncpu - most))-$((ncpu - 1))}
list=()
if [ "$spec" != any ]; then
    for part in ${spec//,/ }; do
        if [[ $part == *-* ]]; then list+=($(seq "${part%-*}" "${part#*-}")); else list+=("$part"); fi
    done
    ((${#list[@]} >= most)) || { echo "CORES names ${#list[@]} cores; $most are needed" >&2; exit 2; }
fi
printf '%-5s %-9s %-8s %-9s %s\n' jobs wall_s speedup of_linear load
one=
for j in "${jobs[@]}"; do
    pin=()
    if [ "$spec" != any ]; then
        cores=${list[*]:0:$j}
        pin=(taskset -c "${cores// /,}")
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    best=
    for _ in $(seq "$runs"); do
        w=$("${pin[@]}" "$bin" --autoplay "$games" --cards "$cards" --jobs "$j" --seed 1 \
            --now "2026-03-04 10:00:00" | sed 's/.*"wall_seconds": \([0-9.]*\).*/\1/')
        best=$(awk -v a="${best:-1e9}" -v b="$w" 'BEGIN { print (b < a ? b : a) }')
    done
    one=${one:-$best}
    awk -v j="$j" -v w="$best" -v o="$one" -v l="$load" \
        'BEGIN { printf "%-5d %-9.3f %-8.2f %-9s %s\n", j, w, o / w, sprintf("%.0f %%", 100 * o / w / j), l }'
done
