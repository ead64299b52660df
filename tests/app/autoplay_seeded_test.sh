#!/usr/bin/env bash
# The bot's results for a seed, pinned: short runs of one, two and four cards on fixed seeds and a
# fixed clock must play exactly these games (everything but the real time taken). Speed work on the
# engine or the bot must not change what a seed plays; a change to the game's rules or tables that
# does is a new pin, made on purpose.
# usage: autoplay_seeded_test.sh BINGO WORK_DIR
set -u
bin=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "FAIL: $*"
    exit 1
}
now="2026-03-04 10:00:00"
unwalled() { sed 's/"wall_seconds": [0-9.]*, //' <<<"$1"; }

while IFS='|' read -r cards seed want; do
    out=$(TMPDIR="$work" "$bin" --headless --autoplay 3 --cards "$cards" --seed "$seed" --now "$now" 2>"$work/err")
    rc=$?
    [ "$rc" = 0 ] || fail "$cards cards, seed $seed: exit status $rc: $(cat "$work/err")"
    got=$(unwalled "$out")
    [ "$got" = "$want" ] || fail "$cards cards, seed $seed played differently:
  got:    $got
  pinned: $want"
done <<'PINS'
1|21|{"games": 3, "cards_per_game": 1, "balls_called": 60, "daubs": 55, "lines_paid": 12, "slot_spins": 12, "wheel_spins": 4, "treasure_boxes": 3, "coins_won": 10925, "dollars_won": 3.45, "key_pieces_won": 42, "final_gold": 10925, "final_dl": 3.45, "final_hp": 10, "sim_seconds": 142.200, "frames": 8532}
2|21|{"games": 3, "cards_per_game": 2, "balls_called": 80, "daubs": 91, "lines_paid": 16, "slot_spins": 16, "wheel_spins": 10, "treasure_boxes": 3, "coins_won": 11450, "dollars_won": 7.83, "key_pieces_won": 45, "final_gold": 11450, "final_dl": 7.83, "final_hp": 9, "sim_seconds": 226.000, "frames": 13560}
4|21|{"games": 3, "cards_per_game": 4, "balls_called": 80, "daubs": 132, "lines_paid": 15, "slot_spins": 15, "wheel_spins": 9, "treasure_boxes": 3, "coins_won": 11900, "dollars_won": 7.37, "key_pieces_won": 43, "final_gold": 11900, "final_dl": 7.37, "final_hp": 4, "sim_seconds": 221.300, "frames": 13278}
PINS
echo "all good"
