#!/bin/sh
# Renders songs to WAV through the game's own player (kvz-render-song: its soundfont and gain, one pass
# to the loop point) and prints their length, peak level, the loudness of the second before the loop
# point and their BS.1770 loudness (kvz-loudness), with a spectrogram beside each, so a change to a tune
# can be checked by eye and by numbers on a machine with no speakers. After a change, set the song's
# level in CMakeLists.txt so its integrated loudness is -23 LUFS again.
# usage: listen.sh <build-dir> <out-dir> <Name>...
set -eu
build=$1; out=$2; shift 2
mkdir -p "$out"
for name in "$@"; do
  mid="$build/$name.mid"
  "$build/kvz-render-song" "$mid" "$out/$name.wav"
  sox "$out/$name.wav" -n spectrogram -x 1200 -y 257 -t "$name" -o "$out/$name.png"
  info=$("$build/kvz-midi-info" "$mid")
  song_s=$(echo "$info" | sed -n 's/^[^:]*: \([0-9.]*\) s,.*/\1/p')
  bpm=$(echo "$info" | sed -n 's/.* \([0-9.]*\) bpm.*/\1/p')
  rms() { sox "$out/$name.wav" -n trim "$1" 1 stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }
  first=$(rms 0)
  last=$(rms "$(echo "$song_s - 1" | bc -l)")
  sox "$out/$name.wav" -n stat 2>&1 |
    awk -v n="$name" -v s="$song_s" -v b="$bpm" -v f="$first" -v l="$last" '
      /Maximum amplitude/ {max=$3} /Minimum amplitude/ {min=$3} /RMS +amplitude/ {rms=$3}
      END {peak = (max > -min ? max : -min);
           printf "%-9s %6.2f s  %5.1f bpm  peak %.3f (%.1f dBFS)  rms %.3f  first 1 s rms %.4f  last 1 s rms %.4f\n",
                  n, s, b, peak, 20*log(peak)/log(10), rms, f, l}'
  "$build/kvz-loudness" "$out/$name.wav"
done
