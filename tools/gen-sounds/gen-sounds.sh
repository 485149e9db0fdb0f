#!/usr/bin/env bash
# Makes one of the game's wave effects with sox, then levels and checks it.
# Usage: gen-sounds.sh OUTPUT.wav   (the recipe is chosen by the file name: touch, delete, fall, bomb,
# safe, gameover, KavolenZ)
set -euo pipefail

out=$1
name=$(basename "$out" .wav)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every piece is mono, 44.1 kHz, 16-bit, 6 dB below full scale so mixing never clips; the finished
# file has the same format.
fmt=(-r 44100 -c 1 -b 16)
calc() { awk "BEGIN { print $1 }"; }
tone() { sox -n "${fmt[@]}" "$work/$1.wav" synth "${@:2}" gain -6; }

# A struck note: a fundamental with two quieter partials, dying away over `len` seconds.
# note FILE FREQ LEN [VOICE]
note() {
  local file=$1 freq=$2 len=$3 voice=${4:-sine}
  tone "$file.1" "$len" "$voice" "$freq"
  tone "$file.2" "$len" sine "$(calc "$freq * 2")"
  tone "$file.3" "$len" sine "$(calc "$freq * 3")"
  sox -m -v 0.6 "$work/$file.1.wav" -v 0.25 "$work/$file.2.wav" -v 0.12 "$work/$file.3.wav" "$work/$file.wav" \
    fade l 0.004 -0 "$(calc "$len * 0.9")"
}

case $name in
  touch)
    # A soft knock: a low sine that drops in pitch, with a breath of filtered noise, gone in 0.12 s.
    tone body 0.12 sine 190:110
    tone click 0.03 brownnoise
    sox "$work/click.wav" "$work/click2.wav" lowpass 1500 fade l 0.001 -0 0.028
    sox -m -v 0.9 "$work/body.wav" -v 0.35 "$work/click2.wav" "$work/raw.wav" fade l 0.002 -0 0.11
    ;;
  delete)
    # A bright glassy chime: high inharmonic partials ringing for half a second.
    # The higher a partial, the sooner it dies; each fades to nothing on its own, so none stops dead.
    for partial in "p1 0.55 1760" "p2 0.45 2637" "p3 0.35 4186" "p4 0.25 5274"; do
      set -- $partial
      tone "$1.0" 0.55 sine "$3"
      sox "$work/$1.0.wav" "$work/$1.wav" fade h 0.003 "$2" "$2"
    done
    sox -m -v 0.5 "$work/p1.wav" -v 0.3 "$work/p2.wav" -v 0.2 "$work/p3.wav" -v 0.12 "$work/p4.wav" "$work/raw.wav" \
      fade l 0.003 -0 0.5
    ;;
  fall)
    # A low thud with a short slide: a pitch drop from 240 to 55 Hz over a quarter second.
    tone slide 0.28 sine 240:55
    tone rumble 0.2 brownnoise
    sox "$work/rumble.wav" "$work/rumble2.wav" lowpass 400 fade l 0.002 -0 0.18
    sox -m -v 0.8 "$work/slide.wav" -v 0.4 "$work/rumble2.wav" "$work/raw.wav" fade l 0.004 -0 0.25
    ;;
  bomb)
    # An explosion: a burst of noise that darkens as it dies, over a low rumbling tail.
    tone burst 0.45 whitenoise
    sox "$work/burst.wav" "$work/burst2.wav" lowpass 2500 fade l 0.002 -0 0.44
    tone tail 1.1 brownnoise
    sox "$work/tail.wav" "$work/tail2.wav" lowpass 180 fade h 0.01 -0 1.0
    tone boom 0.8 sine 70:35
    sox -m -v 0.5 "$work/burst2.wav" -v 0.9 "$work/tail2.wav" -v 0.6 "$work/boom.wav" "$work/raw.wav" fade l 0.003 -0 0.9
    ;;
  safe)
    # A light ping.
    note ping 1320 0.3
    sox "$work/ping.wav" "$work/raw.wav"
    ;;
  gameover)
    # A falling three-note figure, G4 E-flat4 C4, the last held longest.
    note n1 392 0.28 triangle
    note n2 311.13 0.28 triangle
    note n3 261.63 0.7 triangle
    sox "$work/n1.wav" "$work/n2.wav" "$work/n3.wav" "$work/raw.wav"
    ;;
  KavolenZ)
    # A short title fanfare: a rising C-major arpeggio, then the chord held and let go, about 2 s.
    note a1 523.25 0.16 sawtooth
    note a2 659.25 0.16 sawtooth
    note a3 783.99 0.16 sawtooth
    note c1 523.25 1.5 sawtooth
    note c2 659.25 1.5 sawtooth
    note c3 1046.5 1.5 sawtooth
    sox -m "$work/c1.wav" "$work/c2.wav" "$work/c3.wav" "$work/chord.wav"
    sox "$work/a1.wav" "$work/a2.wav" "$work/a3.wav" "$work/chord.wav" "$work/bright.wav" lowpass 3000
    sox "$work/bright.wav" "$work/raw.wav" reverb 30 50 40
    ;;
  *)
    echo "gen-sounds: no recipe for '$name'" >&2
    exit 1
    ;;
esac

# Level every effect to the same loudness (RMS) while keeping its peak below -1 dBFS, and soften
# the first and last milliseconds so no file starts or ends with a click.
target_rms=-20
rms=$(sox "$work/raw.wav" -n stats 2>&1 | awk '/^RMS lev dB/ {print $4}')
peak=$(sox "$work/raw.wav" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}')
gain=$(calc "($target_rms - ($rms) < -1 - ($peak)) ? $target_rms - ($rms) : -1 - ($peak)")
sox "$work/raw.wav" -r 44100 -c 1 -b 16 "$work/out.wav" gain "$gain" fade q 0.003 -0 0.01
# Write the finished file in one step, so a failed run leaves no half file behind.
mv "$work/out.wav" "$out"

# Check what was written: the format the game plays, and no clipped sample.
[ "$(soxi -r "$out")" = 44100 ] && [ "$(soxi -b "$out")" = 16 ] || { echo "gen-sounds: bad format $out" >&2; exit 1; }
clipped=$(sox "$out" -n stats 2>&1 | awk '/^Pk lev dB/ {print ($4 >= -0.5)}')
[ "$clipped" = 0 ] || { echo "gen-sounds: $out peaks at full scale" >&2; exit 1; }
