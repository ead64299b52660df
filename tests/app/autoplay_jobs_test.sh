#!/usr/bin/env bash
# --jobs: the bot's games split over worker processes on seeds seed, seed + 1, ...; the one merged
# line of JSON must be the single runs of those seeds and shares added up, field by field (all but
# the real time taken), and nothing may be left behind in the temporary folder.
# usage: autoplay_jobs_test.sh BINGO WORK_DIR
set -u
bin=$1 work=$2
rm -rf "$work"
mkdir -p "$work/tmp"
fail() {
    echo "FAIL: $*"
    exit 1
}
now="2026-03-04 10:00:00"
run() { TMPDIR="$work/tmp" "$bin" --headless --now "$now" "$@" 2>>"$work/err"; }

# Sums JSON lines field by field (money to the cent, game time to the millisecond), keeping the
# card count and leaving out the real time.
add_up() {
    python3 -c '
import json, sys
rows = [json.loads(l) for l in sys.stdin if l.strip()]
out = {}
for k in rows[0]:
    if k == "wall_seconds":
        continue
    if k == "cards_per_game":
        out[k] = rows[0][k]
    elif k in ("dollars_won", "final_dl"):
        out[k] = "%.2f" % (sum(round(r[k] * 100) for r in rows) / 100)
    elif k in ("wait_seconds", "sim_seconds"):
        out[k] = "%.3f" % (sum(round(r[k] * 1000) for r in rows) / 1000)
    else:
        out[k] = sum(r[k] for r in rows)
print(json.dumps(out, sort_keys=True))
'
}

# games jobs cards seed | the shares: games of each seed in turn
while IFS='|' read -r games jobs cards seed shares; do
    merged=$(run --autoplay "$games" --jobs "$jobs" --cards "$cards" --seed "$seed") ||
        fail "--jobs $jobs: exit status $?: $(cat "$work/err")"
    [ "$(printf '%s\n' "$merged" | wc -l)" = 1 ] || fail "--jobs $jobs: not one line: $merged"
    singles=""
    s=$seed
    for g in $shares; do
        one=$(run --autoplay "$g" --cards "$cards" --seed "$s") || fail "seed $s: exit status $?"
        singles+="$one"$'\n'
        s=$((s + 1))
    done
    want=$(printf '%s' "$singles" | add_up)
    got=$(printf '%s\n' "$merged" | add_up)
    [ "$got" = "$want" ] || fail "--autoplay $games --jobs $jobs --seed $seed:
  merged: $got
  summed: $want"
done <<'RUNS'
8|4|2|40|2 2 2 2
5|2|1|7|3 2
2|4|4|11|1 1
RUNS
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls "$work/tmp")"
echo "all good"
