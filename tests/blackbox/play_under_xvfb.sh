#!/usr/bin/env bash
# The real game under a virtual X server with SDL's disk audio driver: START is clicked, a pair is dropped,
# five seconds are played, then the window is closed. What would have been heard must hold the song and the
# "touch" of the landing, and the close must have written the high-score file.
# Usage: play_under_xvfb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'cat "$work/stderr.txt" >&2 2>/dev/null; rm -rf "$work"' EXIT

# A program directory of its own, so the high score written at the end is this run's.
cp "$build/kavolenz" "$build"/*.wav "$build"/*.mid "$work/"

cat > "$work/drive.sh" <<'DRIVE'
set -euo pipefail
cd "$1"
export XDG_RUNTIME_DIR="$1/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# A real X window, whatever the test run set for the other window tests.
unset QT_QPA_PLATFORM
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1/heard.raw" ./kavolenz 2>"$1/stderr.txt" &
game=$!
trap 'kill -KILL "$game" 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^KavolenZ$' | head -n 1)
[ -n "$window" ] || { echo "the window never appeared"; exit 1; }
sleep 2.5   # the title fanfare
# S T A R T: the label's middle, in the side panel right of the 512-pixel play field.
xdotool mousemove --window "$window" 589 85 click 1
sleep 1.0
xdotool windowfocus --sync "$window" key Down   # drops the pair: it lands and "touch" sounds
sleep 5.0
kill -TERM "$game"
# A quit signal ends the game through the close steps, with the signal's own status.
status=0
wait "$game" || status=$?
[ "$status" -eq 143 ] || { echo "the game exited with $status after SIGTERM, not 143"; exit 1; }
DRIVE
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh" "$work"

# SDL announces the disk driver itself; anything else on stderr is the game's and should not be there.
echo "stderr bytes: $(grep -v -e 'disk i/o audio driver' -e 'Writing to file' "$work/stderr.txt" | wc -c)"
test -s "$work/KvZ.INI" && echo "high score written: $(wc -c < "$work/KvZ.INI") bytes"
"$build/kvz-sound-probe" "$work/heard.raw" "$build/touch.wav"
