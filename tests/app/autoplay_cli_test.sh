#!/usr/bin/env bash
# The bot's command line: a short run prints one line of JSON with every field on stdout and exits 0,
# repeats exactly with the same seed and clock, leaves no folder behind without --data-dir and keeps
# the player with it; bad command lines exit 2 with the reason.
# usage: autoplay_cli_test.sh BINGO WORK_DIR
set -u
bin=$1 work=$2
rm -rf "$work"
mkdir -p "$work/tmp"
fail() {
    echo "FAIL: $*"
    exit 1
}
now="2026-03-04 10:00:00"
run() { TMPDIR="$work/tmp" "$bin" --headless --autoplay 2 --cards 2 --seed 3 --now "$now" 2>"$work/err"; }

out=$(run)
rc=$?
printf '%s\n' "$out"
[ "$rc" = 0 ] || fail "exit status $rc: $(cat "$work/err")"
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "stdout is not one line"
[[ $out == '{"games": 2, "cards_per_game": 2, '* ]] || fail "not two games of two cards"
for key in balls_called daubs lines_paid slot_spins wheel_spins treasure_boxes coins_won dollars_won \
    key_pieces_won final_gold final_dl final_hp wait_seconds sim_seconds wall_seconds frames; do
    grep -qE "\"$key\": [0-9]" <<<"$out" || fail "no $key"
done
[[ $out == *'}' ]] || fail "not closed"
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls "$work/tmp")"
unwalled() { sed 's/"wall_seconds": [0-9.]*, //' <<<"$1"; }
again=$(run)
[ "$(unwalled "$again")" = "$(unwalled "$out")" ] || fail "the same seed and clock played differently: $again"

"$bin" --headless --autoplay 1 --seed 3 --now "$now" --data-dir "$work/data" >/dev/null 2>&1 || fail "--data-dir run"
[ "$("$bin" prefs get GameTime --data-dir "$work/data")" = 1 ] || fail "the player's games were not kept"

while IFS='|' read -r args message; do
    # shellcheck disable=SC2086
    err=$("$bin" $args 2>&1 >/dev/null)
    rc=$?
    [ "$rc" = 2 ] || fail "$args: exit status $rc, wanted 2"
    grep -qF -- "$message" <<<"$err" || fail "$args: no '$message' in: $err"
done <<'EOF'
--autoplay|bingo: --autoplay needs a number of games
--autoplay 0|bingo: --autoplay needs a number of games from 1 to 1000000, not '0'
--autoplay many|bingo: --autoplay needs a number of games from 1 to 1000000, not 'many'
--autoplay 2 --cards 3|bingo: --cards needs 1, 2 or 4, not '3'
--headless --cards 2|bingo: --cards is the bot's card count: it goes with --autoplay
--autoplay 2 --frames 10|bingo: --autoplay keeps its own time: no --script, --screenshot, --frames or --seconds with it
--autoplay 2 --script x.script|bingo: --autoplay keeps its own time
--autoplay 2 --jobs 0|bingo: --jobs needs a number of workers from 1 to 1024, not '0'
--autoplay 2 --jobs two|bingo: --jobs needs a number of workers from 1 to 1024, not 'two'
--headless --jobs 2|bingo: --jobs splits the bot's games: it goes with --autoplay
--headless --auto-daub|bingo: --auto-daub is the bot's way to play: it goes with --autoplay
--autoplay 2 --jobs 2 --data-dir x|bingo: --jobs plays new players, each in a folder of its own: no --data-dir with it
EOF
echo "all good"
