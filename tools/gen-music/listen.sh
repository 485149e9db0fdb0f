#!/bin/sh
# Renders songs to WAV with FluidSynth and prints their length, peak level and the loudness of the
# second before the loop point, with a spectrogram beside each, so a change to a tune can be checked
# by eye and by numbers on a machine with no speakers. FluidSynth lets the last notes ring out past
# the end of the song; the loop point comes from kvz-midi-info, built beside the songs.
# usage: listen.sh <build-dir> <out-dir> <Name>...
set -eu
font=/usr/share/sounds/sf2/TimGM6mb.sf2
build=$1; out=$2; shift 2
mkdir -p "$out"
for name in "$@"; do
  mid="$build/$name.mid"
  fluidsynth -ni -q -F "$out/$name.wav" -r 44100 "$font" "$mid" >/dev/null 2>&1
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
done
