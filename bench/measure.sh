#!/bin/bash
# Start-up, memory and CPU of the game beside its peers, every program under the same private desktop:
# an X server of its own (Xvfb), a private HOME and XDG folders, a private D-Bus session bus, and a
# PulseAudio server with a null sink when pulseaudio is installed (else SDL's disk driver into /dev/null,
# paced like a device, and no sound device for the peers), so that each program opens a working sound
# device and none is measured while failing to.
#
# Usage: bench/measure.sh [options]          (from the project's root, after a build)
#   --build DIR        the build tree (build)
#   --reps N           launches of each program, interleaved: rep 1 of every program, then rep 2, ... (3)
#   --settle S         seconds from the window to the first memory reading (3)
#   --idle S           seconds of CPU on the title screen (5)
#   --play S           seconds of CPU in play, after the start action (20; at most 20 for the game, whose
#                      pairs, with no key pressed, pile up in the middle and end the game about 24 s in)
#   --timeout S        seconds a program may take to show its window (20)
#   --programs LIST    any of game,bare,kblocks,quadrapassel, comma-separated (all; a peer not installed is
#                      left out and said so)
#   --songs LIST       the game's songs to play, comma-separated (every NAME.mid beside the game)
#   --out DIR          where raw.csv, summary.md, the programs' logs and screenshots go
#                      (BUILD_DIR/bench-results-DATE)
#   --no-warmup        no discarded first launch of each program
#   --live             the game's songs without their rendered sound beside them: each is synthesised live,
#                      as a replaced song is
#   --install-peers    apt-get the peers KBlocks and Quadrapassel and the PulseAudio server first
#
# Each launch measures, matched by the top-level window's exact name:
#   map_ms             exec to the window mapped (build/bench/kvz-map-clock, which waits on X events)
#   picture_ms         exec to the first picture drawn into that window (the same clock, through the X
#                      server's DAMAGE extension): a window is mapped before its text is laid out and drawn,
#                      and each program does a different share of its start before or after the mapping
#   rss/hwm_idle_kib   VmRSS and VmHWM, summed over the program's session, SETTLE s after the window
#   cpu_idle_ms        utime+stime of the session over IDLE s on the title screen
#   rss/hwm_play_kib   the same at the end of PLAY s of play (music included)
#   cpu_play_ms        utime+stime over PLAY s, from a second after the start action
# The game is played once per song: the lifecycle picks a song at random, so each song gets a scratch
# folder where the game is hard-linked (it finds its sounds beside its own path) and every song name is a
# link to the one wanted. START is the label at (589, 85) of the window at size x1; KBlocks starts with
# ctrl+n, Quadrapassel with its play button; the bare Qt window (build/bench/kvz_bare_window) only starts,
# as the yardstick for start-up.
# Exit status: 0 when every launch measured, 1 when one showed no window or died, 2 on a setup error.
set -euo pipefail

fail() { echo "measure.sh: $*" >&2; exit 2; }
build=build reps=3 settle=3 idle=5 play=20 timeout=20 programs=game,bare,kblocks,quadrapassel songs=""
out="" warmup=1 install_peers=0 live=0
while [ $# -gt 0 ]; do
  [[ $1 != --*[a-z] || $1 == --no-warmup || $1 == --live || $1 == --install-peers || $1 == --help || $# -ge 2 ]] ||
    fail "$1 wants a value"
  case "$1" in
    --build) build=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --play) play=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --programs) programs=$2; shift 2 ;;
    --songs) songs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --no-warmup) warmup=0; shift ;;
    --live) live=1; shift ;;
    --install-peers) install_peers=1; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "measure.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

for n in "$reps" "$settle" "$idle" "$play" "$timeout"; do
  [[ $n =~ ^[0-9]+([.][0-9]+)?$ ]] || fail "not a number: $n"
done
[[ $reps =~ ^[1-9][0-9]*$ ]] || fail "--reps wants a whole number from 1"
if [[ ,$programs, == *,game,* ]] && awk -v s="$play" 'BEGIN { exit !(s > 20) }'; then
  fail "--play $play: the game is over before that, with no key pressed; at most 20 s"
fi

if [ $install_peers = 1 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    kblocks quadrapassel pulseaudio pulseaudio-utils >/dev/null
fi
for tool in Xvfb xdotool dbus-daemon; do
  command -v $tool >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done
build=$(cd "$build" && pwd) || fail "no build tree"
clock=$build/bench/kvz-map-clock
[ -x "$clock" ] || fail "$clock is missing: cmake --build $build --target kvz-map-clock"

# ---- processes, and the clean-up of all this script starts ------------------------------------------------
current="" helper="" xvfb="" bus="" pulse="" scratch=""
# Every process as "PID STATE PPID PGRP SESSION ..." (/proc/PID/stat after the command's name, so utime
# is field 13). A process may end between the glob and the read: getline skips it where a file argument
# would stop mawk.
processes() {
  awk 'BEGIN { for (i = 1; i < ARGC; i++) if ((getline line < ARGV[i]) > 0) {
                 pid = ARGV[i]; gsub(/[^0-9]/, "", pid); sub(/.*\) /, "", line); print pid, line; close(ARGV[i]) } }' \
    /proc/[0-9]*/stat
}
# The live processes of a session (a program started by the clock leads one). The programs outlive the
# clock, so their parent is init, which may be slow to reap them: a zombie counts as gone.
session_pids() { processes | awk -v s="$1" '$5 == s && $2 != "Z" { print $1 }'; }
alive() { processes | awk -v p="$1" '$1 == p && $2 != "Z" { found = 1 } END { exit !found }'; }
end_session() {  # TERM, up to three seconds' grace, then KILL
  kill -TERM -- "-$1" 2>/dev/null || return 0
  for _ in $(seq 30); do [ -n "$(session_pids "$1")" ] || return 0; sleep 0.1; done
  kill -KILL -- "-$1" 2>/dev/null || true
}
clean_up() {
  set +e
  [ -n "$helper" ] && kill "$helper" 2>/dev/null && wait "$helper" 2>/dev/null
  [ -n "$current" ] && end_session "$current"
  for pid in $pulse $bus $xvfb; do kill "$pid" 2>/dev/null || true; done
  [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null
  [ -n "$scratch" ] && rm -rf "$scratch"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scratch=$(mktemp -d)

# ---- the programs: key | label | window name | start action | command -----------------------------------
keys=() labels=() names=() starts=() commands=()
add_program() { keys+=("$1"); labels+=("$2"); names+=("$3"); starts+=("$4"); commands+=("$5"); }
notes=()
for program in ${programs//,/ }; do
  case $program in
    game)
      [ -x "$build/kavolenz" ] || fail "$build/kavolenz is missing"
      all_songs=()
      for mid in "$build"/*.mid; do [ -f "$mid" ] && all_songs+=("$(basename "$mid" .mid)"); done
      [ ${#all_songs[@]} -gt 0 ] || fail "no songs beside $build/kavolenz"
      wanted=${songs//,/ }
      for song in ${wanted:-${all_songs[*]}}; do
        [ -f "$build/$song.mid" ] || fail "no song $song.mid in $build"
        farm=$scratch/songs/$song
        mkdir -p "$farm"
        # A hard link, not a symbolic one: the game finds its data from its own path, which the kernel
        # gives with symbolic links resolved.
        ln "$build/kavolenz" "$farm/kavolenz" 2>/dev/null || cp "$build/kavolenz" "$farm/kavolenz"
        ln -s "$build"/*.wav "$farm/"
        # The game's modules (the sound, the live synthesiser), and the song's rendered sound under every
        # name unless --live.
        ln -s "$build/libkvz-sound.so" "$build/libkvz-live-music.so" "$farm/"
        for name in "${all_songs[@]}"; do
          ln -s "$build/$song.mid" "$farm/$name.mid"
          [ $live = 1 ] || ln -s "$build/$song.ogg" "$farm/$name.ogg"
        done
        add_program "game-$song" "KavolenZ $song" KavolenZ "mousemove --window {W} 589 85 click 1" "$farm/kavolenz"
      done
      ;;
    bare)
      if [ -x "$build/bench/kvz_bare_window" ]; then
        add_program bare "bare Qt window" "Bare Qt window" "" "$build/bench/kvz_bare_window"
      else
        notes+=("the bare Qt window was not built ($build/bench/kvz_bare_window): no start-up ratio")
      fi
      ;;
    kblocks | quadrapassel)
      if [ -x "/usr/games/$program" ] && [ "$program" = kblocks ]; then
        add_program kblocks KBlocks KBlocks "key ctrl+n" /usr/games/kblocks
      elif [ -x "/usr/games/$program" ]; then
        # Its play button: Debian 12's Quadrapassel crashes on a ctrl+n sent to its focused window here.
        add_program quadrapassel Quadrapassel Quadrapassel "mousemove --window {W} 492 536 click 1" \
          /usr/games/quadrapassel
      else
        notes+=("/usr/games/$program is not installed (--install-peers installs it)")
      fi
      ;;
    *) fail "unknown program $program (game, bare, kblocks, quadrapassel)" ;;
  esac
done
count=${#keys[@]}
[ "$count" -gt 0 ] || fail "nothing to measure"
out=${out:-$build/bench-results-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out/logs" "$out/shots"
out=$(cd "$out" && pwd)

# ---- the private desktop --------------------------------------------------------------------------------

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share
export XDG_CACHE_HOME=$scratch/home/.cache XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SESSION_MANAGER QT_QPA_PLATFORM SDL_AUDIODRIVER DBUS_SESSION_BUS_ADDRESS PULSE_SERVER

# Xvfb picks a free display itself and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$out/logs/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || fail "Xvfb did not start (see $out/logs/xvfb.log)"
DISPLAY=:$(head -n 1 "$scratch/display")
export DISPLAY

read -r DBUS_SESSION_BUS_ADDRESS bus < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd ' ') ||
  fail "dbus-daemon did not start"
export DBUS_SESSION_BUS_ADDRESS

# A client that finds no server must not spawn one of its own, which would outlive this script.
printf 'autospawn = no\n' >"$scratch/pulse-client.conf"
export PULSE_CLIENTCONFIG=$scratch/pulse-client.conf
audio="SDL's disk driver into /dev/null for the game (pulseaudio is not installed); no sound device for the others"
if command -v pulseaudio >/dev/null; then
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --log-target=file:"$out/logs/pulse.log" \
    -L module-null-sink -L module-native-protocol-unix -L module-always-sink >/dev/null 2>&1 &
  pulse=$!
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.05; done
  if [ -S "$XDG_RUNTIME_DIR/pulse/native" ]; then
    audio="PulseAudio with a null sink (paced like a sound card), for every program"
  else
    kill "$pulse" 2>/dev/null || true
    pulse=""
    audio="SDL's disk driver into /dev/null for the game (PulseAudio did not start, see logs/pulse.log);"
    audio+=" no sound device for the others"
  fi
fi
if [ -z "$pulse" ]; then export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null; fi

# ---- one launch -------------------------------------------------------------------------------------------
hz=$(getconf CLK_TCK)
# The screen after each phase, to see that the start action started a game (ImageMagick, when installed).
shot() { if command -v import >/dev/null; then import -window root "$out/shots/$1.png" 2>/dev/null || true; fi; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# utime+stime of every process in the session, with the reaped children of its leader.
cpu_ticks() { processes | awk -v s="$1" '$5 == s { t += $13 + $14; if ($1 == s) t += $15 + $16 } END { print t + 0 }'; }
# One field of /proc/PID/status (VmRSS, VmHWM), in KiB, summed over the session.
session_kib() {
  for pid in $(session_pids "$1"); do cat "/proc/$pid/status" 2>/dev/null; done |
    awk -v k="$2:" '$1 == k { t += $2 } END { print t + 0 }'
}

failures=0
echo "program,rep,map_ms,picture_ms,rss_idle_kib,hwm_idle_kib,cpu_idle_ms,idle_ms,rss_play_kib,hwm_play_kib,cpu_play_ms,play_ms,status" \
  >"$out/raw.csv"
# run INDEX REP; rep 0 is the warm-up, not recorded.
run() {
  local i=$1 rep=$2 key=${keys[$1]} window map_ms picture_ms status=ok
  local rss_idle hwm_idle cpu_idle idle_ms rss_play="" hwm_play="" cpu_play="" play_ms="" c1 c2 w1 w2
  # The clock runs in the background so that a signal reaches this script's trap at once.
  "$clock" "${names[$i]}" $((${timeout%.*} * 1000)) "$out/logs/$key-$rep.log" -- "${commands[$i]}" \
    >"$scratch/clock" &
  helper=$!
  if ! wait $helper; then
    helper=""
    echo "$(date +%T) ${labels[$i]} rep $rep: no window named \"${names[$i]}\"" >&2
    [ "$rep" -gt 0 ] && echo "$key,$rep,,,,,,,,,,,nowindow" >>"$out/raw.csv"
    failures=$((failures + 1))
    return
  fi
  helper=""
  read -r current map_ms window picture_ms <"$scratch/clock"
  if [ "$rep" = 0 ]; then
    sleep 2
    end_session "$current"
    current=""
    return
  fi
  sleep "$settle"
  rss_idle=$(session_kib "$current" VmRSS) hwm_idle=$(session_kib "$current" VmHWM)
  w1=$(now_ms) c1=$(cpu_ticks "$current")
  sleep "$idle"
  w2=$(now_ms) c2=$(cpu_ticks "$current")
  cpu_idle=$(((c2 - c1) * 1000 / hz)) idle_ms=$((w2 - w1))
  shot "$key-$rep-idle"
  if [ -n "${starts[$i]}" ] && alive "$current"; then
    # No window manager gives the focus, and a key goes to the focused window.
    if [[ ${starts[$i]} == key* ]]; then timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true; fi
    # shellcheck disable=SC2086 # the action is xdotool's words
    xdotool ${starts[$i]//\{W\}/$window} || true
    sleep 1
    w1=$(now_ms) c1=$(cpu_ticks "$current")
    sleep "$play"
    w2=$(now_ms) c2=$(cpu_ticks "$current")
    if alive "$current"; then
      cpu_play=$(((c2 - c1) * 1000 / hz)) play_ms=$((w2 - w1))
      rss_play=$(session_kib "$current" VmRSS) hwm_play=$(session_kib "$current" VmHWM)
    fi
    shot "$key-$rep-play"
  fi
  alive "$current" || { status=died; failures=$((failures + 1)); }
  end_session "$current"
  current=""
  echo "$key,$rep,$map_ms,$picture_ms,$rss_idle,$hwm_idle,$cpu_idle,$idle_ms,$rss_play,$hwm_play,$cpu_play,$play_ms,$status" \
    >>"$out/raw.csv"
  echo "$(date +%T) ${labels[$i]} rep $rep: window ${map_ms} ms, picture ${picture_ms} ms, RSS $((rss_idle / 1024)) MiB," \
    "idle CPU ${cpu_idle} ms${cpu_play:+, play CPU ${cpu_play} ms, RSS in play $((rss_play / 1024)) MiB} ($status)" >&2
}

echo "display $DISPLAY; audio: $audio; $count program(s) x $reps rep(s); results in $out" >&2
for note in "${notes[@]}"; do echo "left out: $note" >&2; done
if [ $warmup = 1 ]; then for ((i = 0; i < count; i++)); do run $i 0; done; fi
# Each rep starts one program further along, so no program always follows the same one.
for ((rep = 1; rep <= reps; rep++)); do
  for ((k = 0; k < count; k++)); do run $(((k + rep - 1) % count)) $rep; done
done

# ---- the summary --------------------------------------------------------------------------------------------
{
  echo "# Start-up, memory and CPU ($(date -u '+%F %H:%M') UTC, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
  echo
  echo -n "Audio: $audio. $reps launch(es) of each program, interleaved"
  echo "$([ $warmup = 1 ] && echo ', after one discarded warm-up launch each');"
  echo "memory ${settle} s after the window, CPU over ${idle} s on the title screen and ${play} s in play."
  echo "Median [min-max]; MiB; CPU in % of one core. The game is measured once per song."
  for note in "${notes[@]}"; do echo "Left out: $note."; done
  echo
  awk -F, -v labels="$(printf '%s\n' "${keys[@]}" | paste -sd,)" \
    -v names="$(printf '%s\n' "${labels[@]}" | paste -sd,)" '
    # Sorts the space-separated numbers of `list` into `sorted` (mawk has no asort) and returns how many.
    function sort(list, sorted,   n, i, j, v) {
      n = split(list, sorted, " ")
      for (i = 2; i <= n; i++) {
        v = sorted[i] + 0
        for (j = i - 1; j >= 1 && sorted[j] + 0 > v; j--) sorted[j + 1] = sorted[j]
        sorted[j + 1] = v
      }
      return n
    }
    function median(list,   sorted, n) {
      n = sort(list, sorted)
      if (n == 0) return ""
      return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    function count(list,   unused) { return split(list, unused, " ") }
    function spread(list, format,   sorted, n) {
      n = sort(list, sorted)
      if (n == 0) return "n/a"
      return sprintf(format " [" format "-" format "]", median(list), sorted[1], sorted[n])
    }
    function add(key, column, value) { if (value != "") { values[key, column] = values[key, column] " " value } }
    NR > 1 && $13 == "ok" {
      ok[$1]++
      add($1, "map", $3); add($1, "picture", $4); add($1, "rss_idle", $5 / 1024); add($1, "hwm_idle", $6 / 1024)
      add($1, "cpu_idle", 100 * $7 / $8)
      if ($12 != "") {
        add($1, "rss_play", $9 / 1024); add($1, "hwm_play", $10 / 1024); add($1, "cpu_play", 100 * $11 / $12)
      }
      if ($1 ~ /^game-/) { add("game", "map", $3); add("game", "picture", $4) }
    }
    NR > 1 { runs[$1]++ }
    END {
      n = split(labels, key, ","); split(names, label, ",")
      bare_map = median(values["bare", "map"]); bare_picture = median(values["bare", "picture"])
      printf "| program | exec to window (ms) | ÷ bare window | exec to its first picture (ms) | ÷ bare window "
      print "| RSS idle | peak RSS idle | CPU idle | RSS in play | peak RSS in play | CPU in play | runs measured |"
      print "|---|---|---|---|---|---|---|---|---|---|---|---|"
      for (i = 1; i <= n; i++) {
        k = key[i]
        map = median(values[k, "map"]); picture = median(values[k, "picture"])
        printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %d/%d |\n", label[i], spread(values[k, "map"], "%.0f"),
          map != "" && bare_map != "" ? sprintf("%.2fx", map / bare_map) : "n/a",
          spread(values[k, "picture"], "%.0f"),
          picture != "" && bare_picture != "" ? sprintf("%.2fx", picture / bare_picture) : "n/a",
          spread(values[k, "rss_idle"], "%.1f"), spread(values[k, "hwm_idle"], "%.1f"), spread(values[k, "cpu_idle"], "%.2f"),
          spread(values[k, "rss_play"], "%.1f"), spread(values[k, "hwm_play"], "%.1f"), spread(values[k, "cpu_play"], "%.2f"),
          ok[k], runs[k]
        if (k ~ /^game-/) {
          songs++
          song_rss = song_rss " " median(values[k, "rss_play"])
          song_hwm = song_hwm " " median(values[k, "hwm_play"])
          song_cpu = song_cpu " " median(values[k, "cpu_play"])
        }
      }
      if (songs == 0) exit
      game_map = median(values["game", "map"])
      game_picture = median(values["game", "picture"])
      rss = median(song_rss); hwm = median(song_hwm); cpu = median(song_cpu)
      print ""
      printf "The game against its targets (start-up over all %d launches of the game; memory and CPU the ", count(values["game", "map"])
      printf "median of the %d songs'"'"' medians):\n\n", songs
      print "| measure | the game | target | met |"
      print "|---|---|---|---|"
      if (game_map != "") {
        ratio = bare_map != "" ? sprintf(", %.2fx the bare Qt window'"'"'s %.0f ms (aim under 1.5x)", game_map / bare_map, bare_map) : ""
        printf "| exec to window | %.0f ms%s | at most 100 ms | %s |\n", game_map, ratio, game_map <= 100 ? "yes" : "no"
      }
      if (game_picture != "" && bare_picture != "") {
        printf "| exec to the first picture | %.0f ms, %.2fx the bare Qt window'"'"'s %.0f ms | at most 1.5x | %s |\n",
          game_picture, game_picture / bare_picture, bare_picture, game_picture <= 1.5 * bare_picture ? "yes" : "no"
      }
      if (rss != "") {
        printf "| RSS in play, music included | %.1f MiB = %.1f MB | under 45 MB | %s |\n", rss, rss * 1.048576,
          rss * 1.048576 < 45 ? "yes" : "no"
      }
      if (hwm != "") printf "| peak RSS (VmHWM) in play, music included | %.1f MiB | under 40 MiB | %s |\n", hwm, hwm < 40 ? "yes" : "no"
      if (cpu != "") printf "| CPU in play, music included | %.2f %% of a core | under 2 %% | %s |\n", cpu, cpu < 2 ? "yes" : "no"
    }' "$out/raw.csv"
} >"$out/summary.md"
cat "$out/summary.md"
[ $failures -eq 0 ] || { echo "measure.sh: $failures launch(es) showed no window or died; see $out/logs" >&2; exit 1; }
