#!/usr/bin/env bash
# Which language a start speaks: with nothing stored, the system's (the locale variables) with English
# as the fallback; once the player has picked one on the settings screen, that one whatever the
# system says; --language for one run over both, leaving the stored choice as it was. The home
# screen's Shop label tells the language ("Shop" / "商店").
# usage: language_test.sh BINGO WORK_DIR
set -u
bin=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
label=layer:1/HomePanel/Bottom/ShopBtn/Label
printf 'wait 3\n' >"$work/start.script"
# pick.script LANGUAGE_BUTTON: opens the settings and picks a language.
for b in EnBtn CnBtn; do
    printf 'wait 3\nclick layer:1/HomePanel/Top/SetBtn\nwait 0.5\nclick layer:5/SettingPanel/Box/Language/%s\n' \
        "$b" >"$work/pick-$b.script"
done

# A player done with the tutorial, in a folder of its own.
fresh() {
    rm -rf "$work/$1"
    for g in 1 2 3; do "$bin" prefs set Guide_$g int 1 --data-dir "$work/$1" || exit 1; done
}
# run FOLDER SCRIPT [VAR=VALUE... --] [OPTIONS...]: one start on simulated time, locale variables
# as given and every other one unset.
run() {
    local dir=$1 script=$2
    shift 2
    local vars=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    env -u LC_ALL -u LC_MESSAGES -u LANG "${vars[@]}" "$bin" --headless --seed 5 --now "2026-03-04 10:00:00" \
        --data-dir "$work/$dir" --script "$script" "$@" >"$work/out" 2>&1
}
# shows FOLDER TEXT [VAR=VALUE... --] [OPTIONS...]: a start shows TEXT on the home screen.
shows() {
    local dir=$1 want=$2
    shift 2
    printf 'wait 3\nexpect-text %s %s\n' "$label" "$want" >"$work/expect.script"
    run "$dir" "$work/expect.script" "$@" || fail "$dir $*: $(cat "$work/out")"
}
stored() {
    "$bin" prefs get Language --data-dir "$work/$1"
}

# ---- the first start follows the system ----
while IFS='|' read -r vars want; do
    fresh first
    # shellcheck disable=SC2086
    shows first "$want" $vars --
    [ -z "$(stored first)" ] || fail "$vars: the system's language was stored as the player's choice: $(stored first)"
done <<'TABLE'
LANG=zh_CN.UTF-8|商店
LANG=C|Shop
LANG=de_DE.UTF-8|Shop
|Shop
LC_ALL=zh_TW.UTF-8 LANG=C|商店
LC_MESSAGES=en_GB.UTF-8 LANG=zh_CN.UTF-8|Shop
TABLE

# ---- the stored choice wins over the system at the next start ----
fresh picked
run picked "$work/pick-CnBtn.script" LANG=C -- || fail "picking 中文: $(cat "$work/out")"
[ "$(stored picked)" = cn ] || fail "the pick of 中文 was not stored: '$(stored picked)'"
shows picked 商店 LANG=C --
shows picked 商店 LANG=en_US.UTF-8 --
run picked "$work/pick-EnBtn.script" LANG=zh_CN.UTF-8 -- || fail "picking English: $(cat "$work/out")"
[ "$(stored picked)" = en ] || fail "the pick of English was not stored: '$(stored picked)'"
shows picked Shop LANG=zh_CN.UTF-8 --

# ---- --language for one run, over the stored choice and the system ----
shows picked 商店 LANG=C -- --language cn
[ "$(stored picked)" = en ] || fail "--language changed the stored choice: '$(stored picked)'"
fresh forced
shows forced Shop LANG=zh_CN.UTF-8 -- --language en
[ -z "$(stored forced)" ] || fail "--language was stored: $(stored forced)"

# ---- a stored value no build knows: the system decides, with a warning naming the key ----
fresh odd
"$bin" prefs set Language string xx --data-dir "$work/odd" || exit 1
shows odd 商店 LANG=zh_CN.UTF-8 --
grep -q '"Language" = "xx" is not a known language' "$work/out" || fail "no warning for the unknown language: $(cat "$work/out")"

# ---- a bad --language is refused before anything starts ----
for args in "--language de" "--language" "--language EN"; do
    # shellcheck disable=SC2086
    err=$("$bin" --headless --frames 1 --data-dir "$work/bad" $args 2>&1 >/dev/null)
    rc=$?
    [ "$rc" = 2 ] || fail "$args: exit status $rc, wanted 2"
    grep -qF -- "--language needs en or cn" <<<"$err" || fail "$args: no '--language needs en or cn' in: $err"
done

[ "$failures" = 0 ] && echo "all good"
exit $((failures > 0))
