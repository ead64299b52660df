#!/usr/bin/env bash
# The terminal shows warnings and errors only: the game's own lines (the offline cards, the end of a
# game) go to game_log.txt in the data folder, and --verbose brings them back to the terminal. The
# window, headless runs and scripts alike.
# usage: console_test.sh path/to/bingo SCRIPT_DIR
set -u
bingo=$1 scripts=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/bingo_console_XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
now=(--now "2026-03-04 10:00:00")

# run NAME ARGS...: bingo ARGS on the folder $work/NAME, stderr kept in $work/NAME.err.
run() {
    local name=$1
    shift
    "$bingo" "$@" --data-dir "$work/$name" >"$work/$name.out" 2>"$work/$name.err" ||
        fail "$name: exit status $? ($(cat "$work/$name.err"))"
}
quiet() {
    local name=$1
    if grep -q "离线体力\|游戏结束" "$work/$name.err"; then fail "$name: debug lines on the terminal: $(cat "$work/$name.err")"; fi
    grep -q "^\[10:00:00\] \[Info\] 离线体力:0$" "$work/$name/game_log.txt" 2>/dev/null ||
        fail "$name: no offline line in the game log: $(cat "$work/$name/game_log.txt" 2>&1)"
}

run headless --headless --seconds 3 "${now[@]}"
quiet headless
[ "$(stat -c %a "$work/headless/game_log.txt")" = 600 ] || fail "game log mode $(stat -c %a "$work/headless/game_log.txt")"

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy run window --seconds 3 "${now[@]}"
quiet window

# A whole game by script: its end goes to the log, not to the terminal (which has the script's own report).
run script --headless --seed 5 "${now[@]}" --script "$scripts/one_card_game.script"
quiet script
grep -q "\[Info\] 游戏结束！$" "$work/script/game_log.txt" || fail "script: no end of game in the log"

# --verbose: the same lines on the terminal as well.
run verbose --headless --seconds 3 "${now[@]}" --verbose
grep -qx "离线体力:0" "$work/verbose.err" || fail "verbose: no offline line on the terminal: $(cat "$work/verbose.err")"

# A warning still reaches the terminal, and the log: a stored value out of range.
"$bingo" prefs set Hp int 99 --data-dir "$work/warning" || fail "prefs set"
run warning --headless --seconds 3 "${now[@]}"
grep -q '^\[Warning\] Player data "Hp" = 99 is outside' "$work/warning.err" ||
    fail "warning: not on the terminal: $(cat "$work/warning.err")"
grep -q '\[Warring\] Player data "Hp" = 99 is outside' "$work/warning/game_log.txt" ||
    fail "warning: not in the log: $(cat "$work/warning/game_log.txt")"

# The log begins afresh at each start.
run headless --headless --seconds 3 "${now[@]}"
[ "$(grep -c 离线体力 "$work/headless/game_log.txt")" = 1 ] || fail "the log kept the last run: $(cat "$work/headless/game_log.txt")"

[ "$failures" = 0 ] || exit 1
echo "console: quiet, logged, verbose on request"
