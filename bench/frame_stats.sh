#!/usr/bin/env bash
# Frame times of a scripted session, headless, every frame painted as a 540 x 960 window paints it
# (--frame-stats): percentiles and a histogram. The store is set up as bench/panels.script expects
# (tutorial done, three keys), the run pinned to one core.
# Usage: bench/frame_stats.sh BUILD_DIR [SCRIPT] [CORE]
set -euo pipefail
build=${1:-build}
script=$(realpath "${2:-$(dirname "$0")/panels.script}")
core=${3:-0}
bin=$(realpath "$build/bingo")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for g in 1 2 3; do "$bin" prefs set "Guide_$g" int 1 --data-dir "$data/store" >/dev/null; done
"$bin" prefs set Key float 30 --data-dir "$data/store" >/dev/null
cd "$data"  # screenshots a script takes land here
status=0
taskset -c "$core" "$bin" --headless --seed 5 --now '2026-03-04 10:00:00' --data-dir "$data/store" \
    --script "$script" --frame-stats >/dev/null 2>"$data/err" || status=$?
grep '^frame stats' "$data/err" || true
# A check of the script that failed means the run went elsewhere: its figures say nothing.
if [ "$status" != 0 ]; then grep -v '^frame stats' "$data/err" >&2; exit "$status"; fi
