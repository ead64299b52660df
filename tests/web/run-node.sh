#!/usr/bin/env bash
# The portable unit tests compiled to WebAssembly and run under node. Usage: run-node.sh WEB_BUILD
# (the packed assets of `make web` in WEB_BUILD/data, the desktop build's in build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
web="$(cd "$root/${1:-build-web}" && pwd)"
tests="$web-tests"
export NODE_PATH=/usr/share/nodejs
prefix="$(bash "$root/tools/web/build-libs.sh" | tail -1)"
if [ ! -f "$tests/build.ninja" ]; then
  emcmake cmake -S "$root/cmake/web" -B "$tests" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBINGO_WEB_TESTS=ON \
    -DBINGO_WEB_PREFIX="$prefix" -DBINGO_WEB_DATA="$web/data" \
    "-DBINGO_WEB_TESTS_EXCLUDE=playerprefs_test|web_request_test|game_data_file_test|config_checks_test|engine/settings_test" >/dev/null
fi
cmake --build "$tests" --target bingo_node_tests -j "${JOBS:-3}"
# Left out here, and run by the desktop's suite: what starts programs (the page opens links in a tab
# and starts nothing), the bot's runs of the desktop program, SDL's dummy sound device (the page's
# SDL has only the browser's). Left out of the build: the store's kill tests and the web and mail
# peers (processes and sockets), the table checks (configc), the settings' window place.
skip="OpenURLTest.*:UtilCommand.*:SpawnDetached.*:Runs/PlayedKeysTest.*:MixerAudio.*"
cd "$tests"
# node 20's fetch would stand in for the browser's and confuse emscripten's loader.
BINGO_SOURCE_DIR="$root" node --no-experimental-fetch bingo_node_tests.js --gtest_filter="-$skip" --gtest_brief=1
