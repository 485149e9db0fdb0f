#!/usr/bin/env bash
# The support box's title as the desktop reads it (_NET_WM_NAME), under a virtual X server: exactly
# "Support Site", with nothing added after it.
# Usage: box_title_under_xvfb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/kavolenz" "$work/"

cat > "$work/drive.sh" <<'DRIVE'
set -euo pipefail
cd "$1"
export XDG_RUNTIME_DIR="$1/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
SDL_AUDIODRIVER=dummy ./kavolenz 2>/dev/null &
game=$!
trap 'kill -KILL "$game" 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^KavolenZ$' | head -n 1)
[ -n "$window" ] || { echo "the window never appeared"; exit 1; }
# "(C) KavolenZ team": the label's middle, at the foot of the side panel right of the play field.
xdotool mousemove --window "$window" 564 501 click 1
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Support Site' | head -n 1)
[ -n "$box" ] || { echo "the support box never appeared"; exit 1; }
xprop -id "$box" _NET_WM_NAME
DRIVE
timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh" "$work"
