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
1|21|{"games": 3, "cards_per_game": 1, "balls_called": 60, "daubs": 55, "lines_paid": 12, "slot_spins": 12, "wheel_spins": 4, "treasure_boxes": 3, "cat_taps": 2, "coins_won": 10925, "dollars_won": 3.45, "key_pieces_won": 42, "final_gold": 10925, "final_dl": 3.45, "final_hp": 10, "wait_seconds": 0.000, "sim_seconds": 142.200, "frames": 8532}
2|21|{"games": 3, "cards_per_game": 2, "balls_called": 80, "daubs": 91, "lines_paid": 16, "slot_spins": 16, "wheel_spins": 10, "treasure_boxes": 3, "cat_taps": 3, "coins_won": 18050, "dollars_won": 8.63, "key_pieces_won": 45, "final_gold": 18050, "final_dl": 8.63, "final_hp": 9, "wait_seconds": 0.000, "sim_seconds": 226.000, "frames": 13560}
4|21|{"games": 3, "cards_per_game": 4, "balls_called": 80, "daubs": 132, "lines_paid": 15, "slot_spins": 15, "wheel_spins": 9, "treasure_boxes": 3, "cat_taps": 3, "coins_won": 47900, "dollars_won": 10.27, "key_pieces_won": 43, "final_gold": 47900, "final_dl": 10.27, "final_hp": 4, "wait_seconds": 0.000, "sim_seconds": 221.300, "frames": 13278}
PINS

# Auto-daub plays what the bot's own taps play: the same calls, daubs, lines, spins and awards for
# the same seed; only the pace differs (each number waits its glow before it is daubed), so game
# time and frames are left out, and with them what follows game time: the cards the refill adds
# (final_hp) and the wait for them. A returning player (one game played, so the run starts at home,
# where the settings are) turns the switch on before the first game of the run.
untimed() {
    sed -e 's/"wall_seconds": [0-9.]*, //' -e 's/"sim_seconds": [0-9.]*, //' -e 's/, "frames": [0-9]*//' \
        -e 's/"final_hp": [0-9]*, //' -e 's/"wait_seconds": [0-9.]*, //' <<<"$1"
}
TMPDIR="$work" "$bin" --headless --autoplay 1 --seed 5 --now "$now" --data-dir "$work/returning" >/dev/null 2>"$work/err" ||
    fail "the returning player's first game: $(cat "$work/err")"
for cards in 1 2 4; do
    rm -rf "$work/taps" "$work/auto"
    cp -r "$work/returning" "$work/taps"
    cp -r "$work/returning" "$work/auto"
    rm -f "$work/taps/bingo.lock" "$work/auto/bingo.lock"
    taps=$("$bin" --headless --autoplay 3 --cards "$cards" --seed 21 --now "$now" --data-dir "$work/taps" 2>"$work/err") ||
        fail "$cards cards by taps: $(cat "$work/err")"
    auto=$("$bin" --headless --autoplay 3 --cards "$cards" --seed 21 --now "$now" --data-dir "$work/auto" --auto-daub 2>"$work/err") ||
        fail "$cards cards with auto-daub: $(cat "$work/err")"
    [ "$(untimed "$auto")" = "$(untimed "$taps")" ] || fail "$cards cards: auto-daub played differently from taps:
  auto-daub: $auto
  taps:      $taps"
    [ "$("$bin" --data-dir "$work/auto" prefs get AutoDaub)" = 1 ] || fail "the switch was not kept on"
    [ "$("$bin" --data-dir "$work/taps" prefs get AutoDaub)" != 1 ] || fail "the taps' run has the switch on"
done
echo "all good"
