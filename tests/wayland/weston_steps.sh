# shellcheck shell=bash
# Steps the Wayland checks share, sourced by them: a private weston, and the game waited for until it
# idles in its event loop.

# The game with its sounds and songs, copied into WORK/game so the high score it saves is this run's.
# Usage: copy_game WORK GAME
copy_game() {
  mkdir "$1/game"
  cp "$2" "$(dirname "$2")/libkvz-sound.so" "$(dirname "$2")"/*.wav "$(dirname "$2")"/*.mid "$(dirname "$2")"/*.ogg "$1/game/"
}

# Ends what a check started: the game at once (game_pid, when set), weston by its PID (weston_pid).
end_game_and_weston() {
  [ -z "${game_pid:-}" ] || kill -KILL "$game_pid" 2>/dev/null || true
  if [ -n "${weston_pid:-}" ]; then
    kill -TERM "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
}

# Starts weston with ARGS on socket NAME in a private runtime folder under WORK (so the socket cannot meet
# another test's compositor), logging to WORK/weston.log; sets weston_pid once the socket is there.
# Usage: start_weston WORK NAME ARGS...
start_weston() {
  local work=$1 name=$2
  shift 2
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  weston "$@" --socket="$name" --idle-time=0 >"$work/weston.log" 2>&1 &
  # shellcheck disable=SC2034  # the sourcing script ends weston by it
  weston_pid=$!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$name" ] && break
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/$name" ] || { cat "$work/weston.log"; echo "weston did not start"; exit 1; }
}

# The title screen waits for input: once the game's CPU time stops growing it is in its event loop, where
# SIGTERM runs the close steps (before that, a signal ends it at once, saving nothing). A loaded machine
# can take several seconds to get there.
# Usage: wait_until_idle PID
wait_until_idle() {
  local last now
  cpu_time() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
  sleep 2
  last=$(cpu_time "$1")
  for _ in $(seq 40); do
    sleep 0.5
    now=$(cpu_time "$1")
    [ "$now" = "$last" ] && break
    last=$now
  done
}

# Ends the game (game_pid) with SIGTERM and says how it ended and what it wrote to WORK/game-stderr.txt.
# Usage: end_game_by_signal WORK
end_game_by_signal() {
  kill -TERM "$game_pid"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  # A quit signal ends the game through the close steps, with the signal's own status.
  if [ "$status" -eq 143 ]; then echo "game ended through its close steps"; else echo "game exit status $status"; fi
  echo "game stderr bytes: $(wc -c <"$1/game-stderr.txt")"
  cat "$1/game-stderr.txt"
}
