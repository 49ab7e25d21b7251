#!/usr/bin/env bash
# Runs every fuzz target found in the given folder for a few seconds each; any crash fails.
set -euo pipefail
dir=$1; secs=${2:-20}
shopt -s nullglob
for f in "$dir"/fuzz_*; do
  [ -x "$f" ] || continue
  corpus=$(mktemp -d)
  seeds="fuzz/corpus/$(basename "$f")"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "-- $(basename "$f") for ${secs}s"
  "$f" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
