#!/usr/bin/env bash
# The game natively on Wayland, under a headless weston started here and ended by its PID: the real program
# starts, runs and ends through its close steps on SIGTERM with nothing on stderr; then a game is played in
# the real window with Qt's own input events.
# Usage: under_weston.sh GAME PLAY_PROGRAM
set -euo pipefail
game=$(realpath "$1")
play=$(realpath "$2")
work=$(mktemp -d)
weston_pid=""
game_pid=""
cleanup() {
  [ -z "$game_pid" ] || kill -KILL "$game_pid" 2>/dev/null || true
  if [ -n "$weston_pid" ]; then
    kill -TERM "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A private runtime folder, so the socket name cannot meet another test's compositor.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=kvz-wayland --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/kvz-wayland" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/kvz-wayland" ] || { cat "$work/weston.log"; echo "weston did not start"; exit 1; }

export WAYLAND_DISPLAY=kvz-wayland QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy
unset DISPLAY

# The real program, in a folder of its own so the high score it saves is this run's.
mkdir "$work/game"
cp "$game" "$(dirname "$game")/libkvz-sound.so" "$(dirname "$game")"/*.wav "$(dirname "$game")"/*.mid "$(dirname "$game")"/*.ogg "$work/game/"
"$work/game/kavolenz" 2>"$work/game-stderr.txt" &
game_pid=$!
# The title screen waits for input: once the game's CPU time stops growing it is in its event loop, where
# SIGTERM runs the close steps (before that, a signal ends it at once, saving nothing). A loaded machine
# can take several seconds to get there.
cpu_time() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
sleep 2
last=$(cpu_time)
for _ in $(seq 40); do
  sleep 0.5
  now=$(cpu_time)
  [ "$now" = "$last" ] && break
  last=$now
done
sleep 0.5
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
# A quit signal ends the game through the close steps, with the signal's own status.
if [ "$status" -eq 143 ]; then echo "game ended through its close steps"; else echo "game exit status $status"; fi
echo "game stderr bytes: $(wc -c <"$work/game-stderr.txt")"
cat "$work/game-stderr.txt"
test -s "$work/game/KvZ.INI" && echo "high score written"

status=0
"$play" 2>"$work/play-stderr.txt" || status=$?
echo "play exit status $status"
echo "play stderr bytes: $(wc -c <"$work/play-stderr.txt")"
cat "$work/play-stderr.txt"
