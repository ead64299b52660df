#!/usr/bin/env bash
# Runs `bingo prefs` against a fresh data folder and checks output and exit codes.
# usage: prefs_cli_test.sh path/to/bingo
set -u
bingo=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/bingo_prefs_cli_XXXXXX")
trap 'rm -rf "$dir"' EXIT
failures=0

# expect CODE STDOUT -- ARGS...: runs bingo with ARGS; the exit code and standard output must match.
expect() {
    local code=$1 want=$2
    shift 3
    local got rc
    got=$("$bingo" "$@" 2>"$dir/stderr")
    rc=$?
    if [ "$rc" != "$code" ] || [ "$got" != "$want" ]; then
        echo "FAIL: bingo $*"
        echo "  exit $rc (wanted $code), output:"; printf '%s\n' "$got" | sed 's/^/    /'
        echo "  wanted:"; printf '%s\n' "$want" | sed 's/^/    /'
        sed 's/^/  stderr: /' "$dir/stderr"
        failures=$((failures + 1))
    fi
}

d=(--data-dir "$dir/data")
tab=$'\t'

expect 0 "" -- prefs list "${d[@]}"
expect 0 "" -- prefs set gold int 42 "${d[@]}"
expect 0 "" -- "${d[@]}" prefs set dl float 0.05
expect 0 "" -- prefs "${d[@]}" set rate float 1.5
expect 0 "" -- prefs set name string "it's '; DROP TABLE prefs; --" "${d[@]}"
expect 0 "" -- prefs set neg int -7 "${d[@]}"
expect 0 "" -- prefs set note string "two${tab}words" "${d[@]}"
expect 0 "" -- "${d[@]}" prefs set -- dash string --not-an-option
expect 0 "42" -- prefs get gold "${d[@]}"
expect 0 "0.05" -- prefs get dl "${d[@]}"
expect 0 "it's '; DROP TABLE prefs; --" -- prefs get name "${d[@]}"
expect 0 "two${tab}words" -- prefs get note "${d[@]}"
expect 1 "" -- prefs get absent "${d[@]}"
expect 0 "dash${tab}string${tab}--not-an-option
dl${tab}float${tab}0.05
gold${tab}int${tab}42
name${tab}string${tab}it's '; DROP TABLE prefs; --
neg${tab}int${tab}-7
note${tab}string${tab}two\\twords
rate${tab}float${tab}1.5" -- prefs list "${d[@]}"
expect 0 "" -- prefs set gold string now-text "${d[@]}"

# Bad usage and bad numbers change nothing.
for bad in "set gold int 4.5" "set gold int 99999999999" "set gold int 12abc" "set gold int ''" \
           "set dl float 1e99" "set dl float abc" "set gold bool 1" "set gold int" "get" "get a b" \
           "list extra" "frobnicate" "" "clear now"; do
    eval "expect 2 '' -- prefs $bad \"\${d[@]}\""
done
expect 0 "now-text" -- prefs get gold "${d[@]}"
expect 0 "" -- prefs clear "${d[@]}"
expect 0 "" -- prefs list "${d[@]}"
expect 1 "" -- prefs get gold "${d[@]}"

# A damaged store is kept aside with one line on the console, and the command goes on.
printf 'not a database at all, just some text that is long enough' >"$dir/data/prefs.sqlite3"
expect 0 "" -- prefs list "${d[@]}"
grep -q "kept it as $dir/data/prefs.sqlite3.broken-" "$dir/stderr" || { echo "FAIL: no line about the kept file"; failures=$((failures + 1)); }
ls "$dir"/data/prefs.sqlite3.broken-* >/dev/null 2>&1 || { echo "FAIL: damaged file not kept"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
