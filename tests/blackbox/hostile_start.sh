#!/usr/bin/env bash
# The start-up against a hostile environment, from the outside.
#   no-display  BUILD: no display at all -> Qt's reasons and one line of ours on stderr, exit status 1, no abort.
#   hung-display BUILD: an X display that never answers; SIGTERM ends the program within a second, with
#                the signal's own status.
#   hung-sound  BUILD: a sound server that never answers -> the window appears at once, START answers, and
#                SIGTERM ends the game through the close steps (the high score is written).
set -euo pipefail
case_name=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
server=""
game=""
cleanup() {
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$build/kavolenz" "$build/libkvz-sound.so" "$build"/*.wav "$build"/*.mid "$build"/*.ogg "$work/"
export XDG_RUNTIME_DIR="$work/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# The replay of the game played below goes to this run's folder, not the user's.
export XDG_DATA_HOME="$work/data"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
now_ms() { date +%s%3N; }

case "$case_name" in
  no-display)
    set +e
    env -u DISPLAY SDL_AUDIODRIVER=dummy "$work/kavolenz" 2>"$work/stderr.txt"
    status=$?
    set -e
    echo "exit status $status"
    echo "stderr lines: $(wc -l < "$work/stderr.txt")"
    cat "$work/stderr.txt"
    ;;
  hung-display)
    "$build/kvz-silent-socket" x11 > "$work/display.txt" &
    server=$!
    for _ in $(seq 50); do [ -s "$work/display.txt" ] && break; sleep 0.1; done
    DISPLAY="127.0.0.1:$(cat "$work/display.txt")" SDL_AUDIODRIVER=dummy "$work/kavolenz" 2>/dev/null &
    game=$!
    sleep 1.5   # stuck waiting for the display's answer by now
    kill -0 "$game" 2>/dev/null || { echo "the game did not wait for the display"; exit 1; }
    start=$(now_ms)
    kill -TERM "$game"
    set +e
    wait "$game"
    status=$?
    set -e
    game=""
    echo "exit status $status after $(( $(now_ms) - start )) ms"
    ;;
  hung-sound)
    "$build/kvz-silent-socket" unix "$work/pulse" > "$work/ready.txt" &
    server=$!
    for _ in $(seq 50); do [ -s "$work/ready.txt" ] && break; sleep 0.1; done
    cat > "$work/drive.sh" <<'DRIVE'
set -euo pipefail
cd "$1"
now_ms() { date +%s%3N; }
start=$(now_ms)
env -u SDL_AUDIODRIVER PULSE_SERVER="unix:$1/pulse" ./kavolenz 2>"$1/stderr.txt" &
game=$!
trap 'kill -KILL "$game" 2>/dev/null || true' EXIT
# Looked for every 20 ms (xdotool's own --sync looks only every half second).
window=""
for _ in $(seq 1000); do
  window=$(xdotool search --onlyvisible --name '^KavolenZ$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.02
done
[ -n "$window" ] || { echo "the window never appeared"; exit 1; }
echo "window after $(( $(now_ms) - start )) ms"
# S T A R T, then a key that drops the pair: the first effects and the song ask for the device.
xdotool mousemove --window "$window" 589 85 click 1
sleep 0.3
xdotool windowfocus --sync "$window" key Down
sleep 0.5
start=$(now_ms)
kill -TERM "$game"
set +e
wait "$game"
status=$?
set -e
echo "exit status $status after $(( $(now_ms) - start )) ms"
DRIVE
    timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh" "$work"
    test -s "$work/KvZ.INI" && echo "high score written"
    ;;
esac
