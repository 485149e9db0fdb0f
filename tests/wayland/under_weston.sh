#!/usr/bin/env bash
# The game natively on Wayland, under a headless weston started here and ended by its PID: the real program
# starts, runs and ends through its close steps on SIGTERM with nothing on stderr; then a game is played in
# the real window with Qt's own input events; then the window is maximized and brought back.
# Usage: under_weston.sh GAME PLAY_PROGRAM MAXIMIZE_PROGRAM
set -euo pipefail
# shellcheck source=tests/wayland/weston_steps.sh
source "$(dirname "$0")/weston_steps.sh"
game=$(realpath "$1")
play=$(realpath "$2")
maximize=$(realpath "$3")
work=$(mktemp -d)
weston_pid=""
game_pid=""
cleanup() {
  end_game_and_weston
  rm -rf "$work"
}
trap cleanup EXIT

# Large enough that a maximized window shows the picture twice its size.
start_weston "$work" kvz-wayland --backend=headless-backend.so --width=1600 --height=1200

export WAYLAND_DISPLAY=kvz-wayland QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy
unset DISPLAY

# The real program, in a folder of its own so the high score it saves is this run's.
copy_game "$work" "$game"
"$work/game/kavolenz" 2>"$work/game-stderr.txt" &
game_pid=$!
wait_until_idle "$game_pid"
sleep 0.5
end_game_by_signal "$work"
test -s "$work/game/KvZ.INI" && echo "high score written"

status=0
"$play" 2>"$work/play-stderr.txt" || status=$?
echo "play exit status $status"
echo "play stderr bytes: $(wc -c <"$work/play-stderr.txt")"
cat "$work/play-stderr.txt"

status=0
"$maximize" 2>"$work/maximize-stderr.txt" || status=$?
echo "maximize exit status $status"
echo "maximize stderr bytes: $(wc -c <"$work/maximize-stderr.txt")"
cat "$work/maximize-stderr.txt"
