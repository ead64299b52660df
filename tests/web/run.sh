#!/usr/bin/env bash
# The browser test: the page built by `make web` in Debian's Chromium, driven by puppeteer-core, with
# the desktop's headless home screen to compare against, and its `bingo prefs` to make and read
# stores. Usage: run.sh DESKTOP_BUILD WEB_BUILD
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
desktop="$(cd "$root/${1:-build}" && pwd)" web="$(cd "$root/${2:-build-web}" && pwd)"
cd "$here"
[ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --silent
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The desktop's first-launch home screen, three seconds in, as the page's is compared.
"$desktop/bingo" --headless --screenshot "$work/native-home.png" --seconds 3 --seed 1 --language en \
  --data-dir "$work/native-data" >/dev/null
BINGO_WEB_SITE="$web/site" BINGO_NATIVE_HOME="$work/native-home.png" BINGO_DESKTOP="$desktop/bingo" \
  BINGO_TEST_TMP="$work" node --test --test-reporter=spec "$here/browser.test.mjs"
