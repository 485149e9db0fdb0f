#!/usr/bin/env bash
# The compositor's own keys on the real game under Wayland: weston (its X11 backend, in a virtual X server,
# so that keys can be pressed) maximizes the window (mod+Shift+M) and makes it full screen (mod+Shift+F)
# without the game asking, and F11 and Esc take the game's own full screen in and out. A window that held
# its own size against the compositor's would be cut off with a protocol error; the game lives through
# every step, comes back to its size, and ends through its close steps on SIGTERM with nothing on stderr.
# Each step is seen in weston's own screenshot of its screen: black around the enlarged picture at the
# screen's edges while the window is maximized or full screen, weston's panel and background after.
# Usage: compositor_keys.sh GAME
set -euo pipefail
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/wayland/weston_steps.sh
source "$here/weston_steps.sh"
copy_game "$work" "$game"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
work=$1
here=$2
mkdir "$work/shots"
# shellcheck source=tests/wayland/weston_steps.sh
source "$here/weston_steps.sh"
weston_pid=""
game_pid=""
trap end_game_and_weston EXIT
# Its screenshots land in its working folder.
cd "$work/shots"
start_weston "$work" kvz-keys --backend=x11-backend.so --width=1600 --height=1200
export WAYLAND_DISPLAY=kvz-keys QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy HOME="$work/home"
mkdir "$HOME"
"$work/game/kavolenz" 2>"$work/game-stderr.txt" &
game_pid=$!
wait_until_idle "$game_pid"
# The compositor's keys reach it through its X window, under the pointer (kept away from the corners its
# screenshots are read at); weston gives the keyboard to the window it mapped last, the game's.
xdotool mousemove 800 5
# The colour of screen pixel X Y in weston's screenshot, taken with its own key.
pixel() {
  rm -f "$work"/shots/*.png
  xdotool key super+s
  for _ in $(seq 50); do
    compgen -G "$work/shots/*.png" >/dev/null && break
    sleep 0.1
  done
  sleep 0.5
  python3 "$here/png_pixel.py" "$(compgen -G "$work/shots/*.png" | head -n 1)" "$1" "$2"
}
# After key $1 (step $2), the window is stretched over the screen's corner at X Y (black there) or not.
press() {
  xdotool key "$1"
  sleep 1
  kill -0 "$game_pid" 2>/dev/null || { echo "the game died at $2"; exit 1; }
  local seen
  seen=$(pixel "$3" "$4")
  if [ "$5" = black ] && [ "$seen" != 000000 ]; then echo "$2: $seen at $3,$4, not the black around the picture"; exit 1; fi
  if [ "$5" = uncovered ] && [ "$seen" = 000000 ]; then echo "$2: black at $3,$4, still stretched"; exit 1; fi
  echo "alive after $2, $seen at $3,$4"
}
# Below weston's panel at the screen's bottom-left corner: black only while the window is maximized (or
# full screen); its panel at the top-left corner: black only in a full screen.
press super+shift+m "the compositor's maximize" 10 1190 black
press super+shift+f "the compositor's full screen" 10 10 black
press super+shift+f "the end of the compositor's full screen" 10 10 uncovered
press super+shift+m "the end of the compositor's maximize" 10 1190 uncovered
press F11 "the game's full screen" 10 10 black
# Maximized in a full screen, weston gives the maximized size and fills the rest of the screen itself.
press super+shift+m "the compositor's maximize in the game's full screen" 10 600 black
press Escape "the end of the game's full screen" 10 1190 black
press super+shift+m "the end of the compositor's maximize" 10 1190 uncovered
end_game_by_signal "$work"
DRIVE
timeout 90 xvfb-run -a -s "-screen 0 1600x1200x24" bash "$work/drive.sh" "$work" "$here"
