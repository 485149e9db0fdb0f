#!/bin/bash
# measure.sh's plumbing, not its figures: one short launch of the game on one song and of the bare window
# must give a number in every field of the raw CSV, and the summary its line against the targets.
# Usage: measure_smoke.sh SOURCE_DIR BUILD_DIR     (exit status 77, skipped, without Xvfb)
set -euo pipefail
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
song=$(basename "$(ls "$2"/*.mid | head -n 1)" .mid)
"$1/bench/measure.sh" --build "$2" --programs game,bare --songs "$song" --reps 1 --no-warmup \
  --settle 0.5 --idle 0.5 --play 1 --out "$out" >/dev/null
# The bare window has no play phase: its last five fields stay empty.
awk -F, 'NR > 1 {
  last = $1 == "bare" ? 8 : 12
  for (f = 3; f <= last; f++) if ($f !~ /^[0-9]+([.][0-9]+)?$/) { print "not a number: " $1 " field " f " \"" $f "\""; bad = 1 }
  print $1 ": " NF " fields, " $13
} END { exit bad }' "$out/raw.csv"
grep -o '^| exec to window | [0-9]* ms, [0-9.]*x the bare' "$out/summary.md"
grep -o '^| exec to the first picture | [0-9]* ms, [0-9.]*x the bare' "$out/summary.md"
