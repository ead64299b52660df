#!/usr/bin/env bash
# The screens a player sees, pinned: the home screen and a one-card game, painted headless on a fixed
# seed and clock, must come out as the pictures in tests/fixtures/screens, every channel of every
# pixel within 2 levels (what a change of rounding in the painter may move). A change that moves more
# is a new pin, made on purpose (the first is also what `--headless --screenshot` draws when it is
# given no time: the home screen past the loading screen):
#   tests/app/screens_test.sh BINGO WORK_DIR --update
# usage: screens_test.sh BINGO WORK_DIR [--update]
set -u
bin=$1 work=$2 update=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../fixtures/screens
rm -rf "$work"
mkdir -p "$work/data" "$work/shots"
sed "s|SHOTS|$work/shots|" "$here/../scripts/screens.script" >"$work/screens.script"
if ! "$bin" --headless --seed 3 --now "2026-03-04 10:00:00" --data-dir "$work/data" \
    --script "$work/screens.script" >"$work/out" 2>&1; then
    echo "FAIL: the script did not run:"
    cat "$work/out"
    exit 1
fi
rc=0
for shot in home game; do
    if [ "$update" = --update ]; then
        cp "$work/shots/$shot.png" "$fixtures/$shot.png"
        continue
    fi
    python3 "$here/../../bench/pngdiff.py" "$fixtures/$shot.png" "$work/shots/$shot.png" --max-diff 2 || rc=1
done
[ "$update" = --update ] && exit 0
if ! "$bin" --headless --seed 3 --now "2026-03-04 10:00:00" --data-dir "$work/default-data" \
    --screenshot "$work/shots/default.png" >"$work/default-out" 2>&1; then
    echo "FAIL: the default screenshot was not taken:"
    cat "$work/default-out"
    exit 1
fi
python3 "$here/../../bench/pngdiff.py" "$fixtures/home.png" "$work/shots/default.png" --max-diff 2 || rc=1
exit $rc
