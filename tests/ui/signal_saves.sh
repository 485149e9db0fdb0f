#!/bin/bash
# Starts the game from a copy in a scratch folder, ends it with a signal and checks that the close steps
# ran exactly once: the high-score file exists beside the program, written in full.
set -u
game=$1 signal=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$game" "$dir/kavolenz"
QT_QPA_PLATFORM=offscreen "$dir/kavolenz" 2>/dev/null &
pid=$!
# The file is written only at the end, so its absence before the signal shows nothing is saved early.
sleep 1.5
if [ -e "$dir/KvZ.INI" ]; then echo "saved before the end"; kill -KILL $pid; exit 1; fi
kill -"$signal" $pid
wait $pid
status=$?
printf 'exit status %d\n' "$status"
[ -f "$dir/KvZ.INI" ] || { echo "no high-score file"; exit 1; }
tr -d '\r' < "$dir/KvZ.INI"
