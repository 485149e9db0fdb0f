#!/usr/bin/env bash
# The real game under a virtual X server with SDL's disk audio driver: START is clicked, a pair is dropped,
# five seconds are played, then the window is closed. What would have been heard must hold the song and the
# "touch" of the landing, the close must have written the high-score file, and the game's replay must play
# back through the driver to the same score. Without the sound module the same game is played silently: the
# game says so in one line, SDL is never loaded (nothing is captured), and the rest holds as before.
# Usage: play_under_xvfb.sh BUILD_DIR [without-sound-module]
set -euo pipefail
build=$(cd "$1" && pwd)
mode=${2:-}
work=$(mktemp -d)
trap 'cat "$work/stderr.txt" >&2 2>/dev/null; rm -rf "$work"' EXIT

# A program directory of its own, so the high score written at the end is this run's.
cp "$build/kavolenz" "$build"/*.wav "$build"/*.mid "$build"/*.ogg "$work/"
[ "$mode" = without-sound-module ] || cp "$build/libkvz-sound.so" "$work/"

cat > "$work/drive.sh" <<'DRIVE'
set -euo pipefail
cd "$1"
export XDG_RUNTIME_DIR="$1/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# The replays go to this run's folder, not the user's.
export XDG_DATA_HOME="$1/data"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1/heard.raw" "$2/drive_game.sh" ./kavolenz 5.0 "$1/stderr.txt"
DRIVE
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh" "$work" "$(cd "$(dirname "$0")" && pwd)"

if [ "$mode" = without-sound-module ]; then
  echo "stderr lines: $(wc -l < "$work/stderr.txt")"
  sed -n 's/^\(kavolenz: no sound and no game pads: \).*\(libkvz-sound\.so\): .*/\1\2/p' "$work/stderr.txt"
  if [ -e "$work/heard.raw" ]; then echo "captured: $(wc -c < "$work/heard.raw") bytes"; else echo "nothing captured"; fi
else
  # SDL announces the disk driver itself; anything else on stderr is the game's and should not be there.
  echo "stderr bytes: $(grep -v -e 'disk i/o audio driver' -e 'Writing to file' "$work/stderr.txt" | wc -c)"
fi
test -s "$work/KvZ.INI" && echo "high score written: $(wc -c < "$work/KvZ.INI") bytes"
# The game was recorded: its replay, run through the driver, ends with the score its header names.
replay="$work/data/kavolenz/replays/last.kvz"
final=$(head -n 1 "$replay" | sed -n 's/.*, final score \(-\?[0-9]*\)$/\1/p')
mkdir "$work/sim"
points=$("$build/kavolenz-sim" --dir "$work/sim" < "$replay" | sed -n 's/^state .* Points=\([-0-9]*\) .*/\1/p' | tail -n 1)
[ -n "$final" ] && [ "$final" = "$points" ] && echo "the replay plays back to its final score $final"
[ "$mode" = without-sound-module ] || "$build/kvz-sound-probe" "$work/heard.raw" "$build/touch.wav"
