#!/usr/bin/env bash
# What the program does with hostile command lines, files and stored values: refusals with a clear
# error and their exit codes, a read-only store moved aside, private data folders, the clock at its
# limit, values at their limits, and the bot stopped by a signal.
# usage: robust_cli_test.sh path/to/bingo path/to/unwritable-store-fixture
set -u
bingo=$(realpath "$1")
fixture=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/bingo_robust_cli_XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
now=(--now "2026-03-04 10:00:00")

# refused CODE PATTERN ARGS...: bingo ARGS exits with CODE and its stderr matches PATTERN.
refused() {
    local code=$1 pattern=$2
    shift 2
    "$bingo" "$@" >"$work/out" 2>"$work/err"
    local rc=$?
    if [ "$rc" != "$code" ] || ! grep -qE -- "$pattern" "$work/err"; then
        fail "bingo $* exited $rc (wanted $code), stderr:"
        sed 's/^/    /' "$work/err"
    fi
}

# Options: plain decimals, finite and bounded.
for s in inf -inf nan 1e400 1e3 0x10 -1 "" 1.2.3 700000; do
    refused 2 "^bingo: --seconds needs a number of seconds from 0 to 604800, not '$s'" --headless --seconds "$s"
done
for f in 99999999999 0x10 -1 1.5; do
    refused 2 "^bingo: --frames needs a number of frames from 0 to 36288000, not '$f'" --headless --frames "$f"
done
"$bingo" --headless --seconds .5 --data-dir "$work/ok" 2>/dev/null || fail "--seconds .5 was refused"

# An option given twice, with the same value or another, before or after a command's words.
refused 2 "^bingo: --seed is given more than once$" --headless --seed 1 --seed 2 --frames 1 --data-dir "$work/ok"
refused 2 "^bingo: --frames is given more than once$" --headless --frames 1 --frames 1 --data-dir "$work/ok"
refused 2 "^bingo: --headless is given more than once$" --headless --frames 1 --headless --data-dir "$work/ok"
refused 2 "^bingo: --help is given more than once$" -h --help
refused 2 "^bingo: --cards is given more than once$" --autoplay 1 --cards 4 --cards 1
refused 2 "^bingo: --data-dir is given more than once$" prefs list --data-dir "$work/ok" --data-dir "$work/p"
refused 2 "^bingo: --data-dir is given more than once$" prefs --data-dir "$work/ok" set gold int 5 --data-dir "$work/p"
[ -z "$("$bingo" prefs get gold --data-dir "$work/ok")" ] || fail "a refused prefs set was stored"
# After --, and as an option's value, such a word is no option.
"$bingo" prefs set key string --data-dir "$work/ok" -- --data-dir || fail "a value after -- was taken for an option"
[ "$("$bingo" prefs get key --data-dir "$work/ok")" = "--data-dir" ] || fail "the value after -- was not stored"
(cd "$work" && "$bingo" prefs set gold int 7 --data-dir --seed) || fail "a folder named like an option was refused"
[ "$("$bingo" prefs get gold --data-dir "$work/--seed")" = 7 ] || fail "the folder named like an option was not used"

# Scripts: regular files of a sane size only.
mkdir -p "$work/dir.script"
head -c 2000000 /dev/zero | tr '\0' '#' >"$work/big.script"
refused 2 "^bingo: cannot read the script $work/dir.script: not a regular file$" --script "$work/dir.script" --data-dir "$work/s"
refused 2 "^bingo: cannot read the script /dev/zero: not a regular file$" --script /dev/zero --data-dir "$work/s"
refused 2 "^bingo: cannot read the script $work/big.script: larger than 1048576 bytes$" --script "$work/big.script" --data-dir "$work/s"

# prefs set: no NaN or infinity, and nothing stored.
for v in nan NaN inf -inf infinity; do
    refused 2 "is not a finite number" prefs set dl float "$v" --data-dir "$work/p"
done
[ -z "$("$bingo" prefs list --data-dir "$work/p")" ] || fail "a refused float was stored"

# The data folder and its files are private.
d="$work/private/Bingo"
"$bingo" --headless --frames 3 --data-dir "$d" 2>/dev/null || fail "headless run on a new folder"
[ "$(stat -c %a "$d")" = 700 ] || fail "data folder mode $(stat -c %a "$d")"
for f in prefs.sqlite3 bingo.lock; do
    [ "$(stat -c %a "$d/$f")" = 600 ] || fail "$f mode $(stat -c %a "$d/$f")"
done

# The clock stops at the last moment a stored date can hold, and the next run reads it back.
d="$work/y9999"
"$bingo" --headless --autoplay 3 --now "9999-12-31 23:59:59" --data-dir "$d" >/dev/null 2>"$work/err" ||
    fail "autoplay at the end of 9999: $(cat "$work/err")"
[ "$("$bingo" prefs get LastPlayDate --data-dir "$d")" = "9999-12-31 23:59:59" ] ||
    fail "LastPlayDate $("$bingo" prefs get LastPlayDate --data-dir "$d")"

# Values at and beyond their limits: clamped with a warning naming the key, sums saturate, no
# undefined behaviour (the sanitizer build stops on any).
d="$work/limits"
"$bingo" prefs set gold int 2147483000 --data-dir "$d"
"$bingo" prefs set Hp int 2147483647 --data-dir "$d"
"$bingo" prefs set SpinIntersTime int -2147483648 --data-dir "$d"
"$bingo" prefs set GameTime int 2147483647 --data-dir "$d"
"$bingo" prefs set Key float 1e30 --data-dir "$d"
"$bingo" prefs set HpCutDown int 1959748206 --data-dir "$d"
"$bingo" prefs set FirstLoging int 1 --data-dir "$d"
json=$("$bingo" --headless --autoplay 5 --seed 4 "${now[@]}" --data-dir "$d" 2>"$work/err") || fail "autoplay at the limits: $(cat "$work/err")"
gold=$(sed -n 's/.*"final_gold": \([0-9-]*\).*/\1/p' <<<"$json")
[ -n "$gold" ] && [ "$gold" -ge 2147483000 ] && [ "$gold" -le 2147483647 ] || fail "final_gold $gold"
grep -q 'Player data "Hp" = 2147483647 is outside 0 ... 10; using 10' "$work/err" || fail "no warning naming Hp"
grep -q 'Player data "HpCutDown" = 1959748206 is outside 1 ... 90; using 90' "$work/err" || fail "no warning naming HpCutDown"

# A store that opens but cannot be written is moved aside whole and a fresh one started.
d="$work/readonly"
mkdir -p "$d"
cp "$fixture" "$d/prefs.sqlite3"
chmod 600 "$d/prefs.sqlite3"
"$bingo" --headless --seconds 3 --data-dir "$d" >/dev/null 2>"$work/err" || fail "game on a read-only store"
grep -qE "^\[Error\] Preference store .* was damaged \(.*\); kept it as $d/prefs.sqlite3.broken-" "$work/err" ||
    fail "the player was not told: $(cat "$work/err")"
cmp -s "$fixture" "$d"/prefs.sqlite3.broken-* || fail "the read-only store was not kept whole"
"$bingo" prefs set gold int 5 --data-dir "$d" && [ "$("$bingo" prefs get gold --data-dir "$d")" = 5 ] ||
    fail "the fresh store does not keep a change"
cp "$fixture" "$work/readonly2.sqlite3"
mkdir -p "$work/readonly2" && cp "$fixture" "$work/readonly2/prefs.sqlite3"
"$bingo" prefs list --data-dir "$work/readonly2" >/dev/null 2>"$work/err" || fail "prefs list on a read-only store"
grep -q "kept it as" "$work/err" || fail "prefs list said nothing"

# A store cut to nothing is not taken for a new player's: moved aside, the player told, a fresh one
# started.
d="$work/emptied"
"$bingo" --headless --autoplay 1 --seed 1 "${now[@]}" --data-dir "$d" >/dev/null 2>&1 || fail "autoplay on a new folder"
: >"$d/prefs.sqlite3"
"$bingo" --headless --seconds 3 --data-dir "$d" >/dev/null 2>"$work/err" || fail "game on an emptied store"
grep -qE "^\[Error\] Preference store .* was damaged \(the file is empty\); kept it as $d/prefs.sqlite3.broken-" "$work/err" ||
    fail "an emptied store was used without a word: $(cat "$work/err")"
[ "$(ls "$d" | grep -c '^prefs.sqlite3.broken-')" = 1 ] || fail "no kept copy of the emptied store: $(ls "$d")"

# The bot stopped by a signal prints what it played, then dies of that signal.
for sig in INT TERM; do
    d="$work/sig$sig"
    "$bingo" --headless --autoplay 100000 --seed 1 "${now[@]}" --data-dir "$d" >"$work/out" 2>"$work/err" &
    pid=$!
    sleep 1
    kill -s $sig $pid
    wait $pid
    rc=$?
    want=$((128 + $(kill -l $sig)))
    [ "$rc" = "$want" ] || fail "SIG$sig: exit $rc, wanted $want"
    grep -qE '^\{"games": [0-9]+, "cards_per_game": 1, .*"frames": [0-9]+\}$' "$work/out" || fail "SIG$sig: no summary: $(cat "$work/out")"
    grep -qE "^bingo: autoplay: interrupted after [0-9]+ games \(SIG$sig\)$" "$work/err" || fail "SIG$sig: stderr $(cat "$work/err")"
done

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
