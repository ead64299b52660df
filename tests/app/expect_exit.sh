#!/usr/bin/env bash
# Runs a command and checks its exit status and, when PATTERN is not empty, that its output (both
# streams) holds a line matching it.
# usage: expect_exit.sh CODE PATTERN COMMAND [ARGS...]
set -u
code=$1 pattern=$2
shift 2
output=$("$@" 2>&1)
rc=$?
printf '%s\n' "$output"
if [ "$rc" != "$code" ]; then
    echo "FAIL: exit status $rc, wanted $code"
    exit 1
fi
if [ -n "$pattern" ] && ! grep -qE -- "$pattern" <<<"$output"; then
    echo "FAIL: no line matches: $pattern"
    exit 1
fi
