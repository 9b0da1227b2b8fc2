#!/bin/sh
# Runs one scenario twice with the same seed, each from a fresh preference file, and compares the two dumps
# byte for byte: anything that reads the wall clock, an unseeded random source or the order of a hash table
# shows up as a difference.
#   determinism_check.sh GAME SCRIPT OUTDIR
set -eu
game="$1" script="$2" out="$3"
mkdir -p "$out"
for run in first second; do
  rm -f "$out/$run.prefs.json" "$out/$run.json"
  "$game" --headless --seed 7 --prefs "$out/$run.prefs.json" --script "$script" --dump "$out/$run.json"
done
if ! cmp -s "$out/first.json" "$out/second.json"; then
  echo "two runs of $script with the same seed ended in different states:"
  diff "$out/first.json" "$out/second.json" | head -40
  exit 1
fi
echo "determinism: $(wc -c < "$out/first.json") bytes of dump, the same twice"
