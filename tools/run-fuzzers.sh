#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a short while, starting from its seed corpus.
set -euo pipefail
build=${1:-build-san}
seconds=${2:-20}
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build (libFuzzer needs clang); skipping"
  exit 0
fi
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus_seed="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus_seed" ] && cp -r "$corpus_seed"/. "$work"/
  echo "== $name (${seconds}s)"
  # A fixed seed by default, so a CI run repeats what was tried before; FUZZ_SEED=0 picks a new one.
  "$t" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -print_final_stats=0 "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done
