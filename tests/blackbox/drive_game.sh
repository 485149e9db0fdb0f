#!/usr/bin/env bash
# Plays the game at GAME on the current X display as a player would: waits for its window, lets the title
# fanfare end, clicks START, drops the first pair, plays SECONDS more, then ends it with SIGTERM (the close
# steps run) and waits for it. The game's stderr goes to STDERR_FILE; the environment is the caller's.
# Usage: drive_game.sh GAME SECONDS STDERR_FILE
set -euo pipefail
# A real X window, whatever the test run set for the other window tests.
unset QT_QPA_PLATFORM
"$1" 2>"$3" &
game=$!
trap 'kill -KILL "$game" 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^KavolenZ$' | head -n 1)
[ -n "$window" ] || { echo "the window never appeared"; exit 1; }
sleep 2.5   # the title fanfare
# S T A R T: the label's middle, in the side panel right of the 512-pixel play field.
xdotool mousemove --window "$window" 589 85 click 1
sleep 1.0
xdotool windowfocus --sync "$window" key Down   # drops the pair: it lands and "touch" sounds
sleep "$2"
kill -TERM "$game"
status=0
wait "$game" || status=$?
# A quit signal ends the game through the close steps, with the signal's own status.
[ "$status" -eq 143 ] || { echo "the game exited with $status after SIGTERM, not 143"; exit 1; }
