#!/usr/bin/env bash
# The browser build's figures (bench/web_page.mjs) on the page `make web` built. Usage: bench/web_page.sh [WEB_BUILD]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="$(cd "$root/${1:-build-web}" && pwd)"
(cd "$root/tests/web" && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --silent; })
BINGO_WEB_SITE="$web/site" BINGO_WEB_NODE_MODULES="$root/tests/web/node_modules" node "$root/bench/web_page.mjs"
