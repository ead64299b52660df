#!/usr/bin/env bash
# One game per data folder: a second game is refused (exit 1, naming the running one) while the first
# runs, and allowed once it has exited or been killed; `bingo prefs` reads work beside a running game,
# its writes are refused.
# usage: lock_test.sh path/to/bingo
set -u
bingo=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/bingo_lock_XXXXXX")
d="$work/data"
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Starts a game in real time (it runs until stopped) and waits until it holds the folder.
start_game() {
    "$bingo" --headless --data-dir "$d" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        [ "$(cat "$d/bingo.lock" 2>/dev/null)" = "$pid" ] && return
        sleep 0.05
    done
    fail "the game never took the folder"
}

# second CODE PATTERN ARGS...: bingo ARGS exits with CODE and its stderr matches PATTERN.
second() {
    local code=$1 pattern=$2
    shift 2
    "$bingo" "$@" >"$work/out" 2>"$work/err"
    local rc=$?
    if [ "$rc" != "$code" ] || { [ -n "$pattern" ] && ! grep -qE -- "$pattern" "$work/err"; }; then
        fail "bingo $* exited $rc (wanted $code), stderr: $(cat "$work/err")"
    fi
}

"$bingo" prefs set gold int 7 --data-dir "$d" || fail "prefs set on a free folder"
start_game
second 1 "^bingo: the data folder $d is in use by another game \(process $pid\)$" --headless --frames 1 --data-dir "$d"
second 1 "in use by another game \(process $pid\)" --headless --autoplay 1 --data-dir "$d"
second 0 "" prefs list --data-dir "$d"
grep -q "^gold	int	7$" "$work/out" || fail "prefs list beside the game: $(cat "$work/out")"
second 0 "" prefs get gold --data-dir "$d"
second 1 "^bingo prefs: the data folder $d is in use by a running game \(process $pid\); close it first$" prefs set gold int 9 --data-dir "$d"
second 1 "in use by a running game" prefs clear --data-dir "$d"
[ "$("$bingo" prefs get gold --data-dir "$d")" = 7 ] || fail "a refused write changed the store"

kill -TERM $pid
wait $pid
pid=
second 0 "" --headless --frames 1 --data-dir "$d"

start_game
kill -9 $pid
wait $pid 2>/dev/null
pid=
second 0 "" --headless --frames 1 --data-dir "$d"
second 0 "" prefs set gold int 9 --data-dir "$d"

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
