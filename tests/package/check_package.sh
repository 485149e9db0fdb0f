#!/usr/bin/env bash
# The package as a player gets it. lintian finds no error and no warning (its remaining notes are printed);
# the files a desktop needs are in it; unpacked into a temporary root, the game runs as root under Xvfb with
# HOME and XDG_DATA_HOME in a temporary folder: it starts, a game is played, it closes, the high score lands
# under XDG_DATA_HOME and nothing under the unpacked root changes.
# Usage: check_package.sh DEB
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

echo "-- lintian $(basename "$deb")"
lintian --fail-on error,warning --display-info "$deb" || fail "lintian reports an error or a warning"

echo "-- contents"
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/list"
for path in ./usr/games/kavolenz ./usr/share/games/kavolenz/installed ./usr/share/games/kavolenz/bomb.wav \
            ./usr/share/games/kavolenz/KavolenZ.wav ./usr/share/games/kavolenz/BigBand.mid \
            ./usr/share/games/kavolenz/BigBand.ogg ./usr/lib/x86_64-linux-gnu/kavolenz/libkvz-live-music.so \
            ./usr/lib/x86_64-linux-gnu/kavolenz/libkvz-sound.so \
            ./usr/share/applications/kavolenz.desktop ./usr/share/metainfo/example.kavolenz.kavolenz.metainfo.xml \
            ./usr/share/icons/hicolor/32x32/apps/kavolenz.png ./usr/share/icons/hicolor/256x256/apps/kavolenz.png \
            ./usr/share/man/man6/kavolenz.6.gz ./usr/share/doc/kavolenz/copyright \
            ./usr/share/doc/kavolenz/changelog.Debian.gz; do
  grep -qxF "$path" "$work/list" || fail "$path is not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libqt6widgets6 libsdl2-2.0-0 libflac12 libfluidsynth timgm6mb-soundfont fonts-liberation qt6-wayland; do
  [[ $depends == *"$package"* ]] || fail "Depends lacks $package"
done
# The effects are mixed by the game itself: SDL2_mixer and the synthesisers it would bring are not needed.
[[ $depends != *libsdl2-mixer* ]] || fail "Depends lists libsdl2-mixer"

echo "-- the unpacked copy, run as $(id -un) under Xvfb"
root="$work/root"
dpkg-deb -x "$deb" "$root"
file "$root/usr/games/kavolenz" | grep -q ', stripped' || fail "the game is not stripped"
# The songs play from their rendered sound: without the live synthesiser's module a song that needed it
# would say so on stderr, which must stay empty.
rm "$root/usr/lib/x86_64-linux-gnu/kavolenz/libkvz-live-music.so"
snapshot() { (cd "$root" && find . -printf '%p %y %s %m %T@\n' | sort); }
snapshot >"$work/before"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# What would have been heard goes to a file: the effects and songs must have been found in the data folder.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/heard.raw" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
  "$here/../blackbox/drive_game.sh" "$root/usr/games/kavolenz" 2.0 "$work/stderr.txt" ||
  { cat "$work/stderr.txt"; fail "the game did not play and close"; }
# SDL announces the disk driver itself; anything else on stderr is the game's.
grep -v -e 'disk i/o audio driver' -e 'Writing to file' "$work/stderr.txt" >"$work/game-stderr.txt" || true
[ ! -s "$work/game-stderr.txt" ] || { cat "$work/game-stderr.txt"; fail "the game wrote to stderr"; }
rms=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/heard.raw" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
echo "heard: RMS amplitude $rms"
awk -v rms="$rms" 'BEGIN { exit !(rms > 0.005) }' || fail "the game was silent: its sounds were not found"
snapshot >"$work/after"
diff "$work/before" "$work/after" || fail "the game changed files under its install root"
test -s "$XDG_DATA_HOME/kavolenz/KvZ.INI" || fail "no KvZ.INI under XDG_DATA_HOME"
echo "high score kept in \$XDG_DATA_HOME/kavolenz: $(tr -d '\r' <"$XDG_DATA_HOME/kavolenz/KvZ.INI" | paste -sd' ')"
[ -z "$(find "$HOME" -name 'KvZ.INI*')" ] || fail "a high-score file under HOME besides XDG_DATA_HOME"
echo "package checked"
