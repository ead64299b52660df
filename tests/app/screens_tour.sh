#!/usr/bin/env bash
# Every screen in every language, photographed headless for people to look at (not pinned: only the
# English home screen and game are, by screens_test.sh). Per language, a first launch's tour by taps
# (tests/scripts/tour.script), then two recorded games with a picture at each screen they reach: the
# one-card game for the wheel, and the four-card game by keys for the treasure box, an award, a
# boost's tip, the slot machine, the offer of more balls and the end panel, each run in its
# language by --language. Pictures: OUT/<language>/NN-screen.png; with --docs DIR the home
# screen of each also goes to DIR/home-<language>.png (the README's).
# usage: screens_tour.sh BINGO OUT [--docs DIR]
set -u
bin=$1 out=$2
docs=""
[ "${3:-}" = --docs ] && docs=${4:?--docs needs a folder}
here=$(cd "$(dirname "$0")" && pwd)
scripts=$here/../scripts
rc=0

# A copy of script $1 with "screenshot DIR/NAME.png" after the first line matching each PATTERN
# (pairs PATTERN NAME after the two first arguments), written to $2.
shots_after() {
    local src=$1 dst=$2
    shift 2
    # One field a pattern or a name, apart by the unit separator: a pattern may hold spaces.
    awk -v dir="$shotdir" -v spec="$(printf '%s\037' "$@")" '
        BEGIN { n = split(spec, w, "\037") - 1; for (i = 1; i < n; i += 2) { pat[++k] = w[i]; name[k] = w[i + 1] } }
        { print; for (i = 1; i <= k; i++) if (!done[i] && index($0, pat[i])) { print "screenshot " dir "/" name[i] ".png"; done[i] = 1 } }
        END { for (i = 1; i <= k; i++) if (!done[i]) { print "no line has " pat[i] > "/dev/stderr"; exit 1 } }
    ' "$src" >"$dst"
}

# run NAME SCRIPT: one game run on a fresh data folder, in $lang.
run() {
    local name=$1 script=$2
    local data=$work/$name-data
    rm -rf "$data"
    if [ "$name" = keys4 ]; then
        for g in 1 2 3; do "$bin" prefs set "Guide_$g" int 1 --data-dir "$data" >/dev/null || return 1; done
        "$bin" prefs set Key float 30 --data-dir "$data" >/dev/null || return 1
    fi
    if ! "$bin" --headless --language "$lang" --seed 5 --now "2026-03-04 10:00:00" --data-dir "$data" \
        --script "$script" >"$work/$name.out" 2>&1; then
        echo "FAIL: $lang: $(basename "$script") did not run through:"
        tail -20 "$work/$name.out"
        return 1
    fi
}

for lang in en cn; do
    shotdir=$out/$lang work=$out/work-$lang
    rm -rf "$shotdir" "$work"
    mkdir -p "$shotdir" "$work"
    sed "s|SHOTS|$shotdir|" "$scripts/tour.script" >"$work/tour.script"
    shots_after "$scripts/one_card_game.script" "$work/one.script" \
        "wait 8" 20-wheel || rc=1
    shots_after "$scripts/keys_only_4_cards.script" "$work/keys4.script" \
        GamePanel/Rack/CallBallBtn 21-game-4-cards TreasureBoxPanel/Boxes/Box0 22-treasure-box \
        CommonAwardPanel/Box/CollectBtn 23-award ItemTipsPanel/Box/FreeBtn 24-boost-tip \
        SlotGame/Machine/SpinBtn 25-slots AddBallPanel/Box/CloseBtn 26-add-balls \
        EndPanel/Box/AgainBtn 27-end || rc=1
    run tour "$work/tour.script" || rc=1
    run one "$work/one.script" || rc=1
    run keys4 "$work/keys4.script" || rc=1
    count=$(find "$shotdir" -name '*.png' | wc -l)
    echo "$lang: $count screens in $shotdir"
    for want in $(sed -n 's|^screenshot SHOTS/\(.*\)$|\1|p' "$scripts/tour.script") 20-wheel.png 21-game-4-cards.png \
        22-treasure-box.png 23-award.png 24-boost-tip.png 25-slots.png 26-add-balls.png 27-end.png; do
        [ -s "$shotdir/$want" ] || { echo "FAIL: $lang: no $want"; rc=1; }
    done
    if [ -n "$docs" ] && [ -f "$shotdir/06-home.png" ]; then
        mkdir -p "$docs"
        cp "$shotdir/06-home.png" "$docs/home-$lang.png"
    fi
    [ $rc = 0 ] && rm -rf "$work"
done
exit $rc
