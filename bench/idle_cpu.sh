#!/bin/bash
# CPU time the game uses sitting on the title screen: starts it under Xvfb with the silent sound driver,
# lets it settle, and reads its user + system clock ticks from /proc over SECONDS.
#   bench/idle_cpu.sh GAME [SECONDS] [game options...]
set -eu
game=$1; seconds=${2:-60}; shift; shift || true
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME=$config SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb xvfb-run -a bash -c '
  "$0" "${@:2}" 2>/dev/null &
  pid=$!
  sleep 5
  ticks() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
  before=$(ticks)
  sleep "$1"
  after=$(ticks)
  hz=$(getconf CLK_TCK)
  kill $pid; wait $pid || true
  awk -v t=$((after - before)) -v hz=$hz -v s="$1" \
    "BEGIN { printf \"title screen: %d ticks of 1/%d s in %d s = %.3f %% of a core\n\", t, hz, s, 100 * t / hz / s }"
' "$game" "$seconds" "$@"
