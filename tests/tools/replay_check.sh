#!/bin/sh
# Records a scripted run and plays the record back headless: both dumps must match byte for byte.
#   replay_check.sh headless|window GAME SCRIPT OUTDIR
# In window mode the run is recorded in a real window under a virtual X server (its real clock), and skipped
# with status 77 when there is none.
set -eu
mode="$1" game="$2" script="$3" out="$4"
mkdir -p "$out"
rm -f "$out/prefs.json" "$out/record.jsonl" "$out/recorded.json" "$out/replayed.json"
if [ "$mode" = window ]; then
  command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not found: skipped"; exit 77; }
  # X and SDL libraries keep allocations past SDL_Quit; the headless runs check our own code for leaks.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  export ASAN_OPTIONS
  xvfb-run -a -s "-screen 0 720x1280x24" "$game" --seed 7 --prefs "$out/prefs.json" --script "$script" \
    --record "$out/record.jsonl" --dump "$out/recorded.json"
else
  "$game" --headless --seed 7 --prefs "$out/prefs.json" --script "$script" --record "$out/record.jsonl" \
    --dump "$out/recorded.json"
fi
before=$(cat "$out/prefs.json" 2>/dev/null || true)
"$game" --headless --replay "$out/record.jsonl" --dump "$out/replayed.json"
after=$(cat "$out/prefs.json" 2>/dev/null || true)
[ "$before" = "$after" ] || { echo "the replay wrote to the recorded run's preference file"; exit 1; }
if ! cmp -s "$out/recorded.json" "$out/replayed.json"; then
  echo "the replay ended in another state than the recorded run:"
  diff "$out/recorded.json" "$out/replayed.json" | head -40
  exit 1
fi
echo "replay ($mode): $(wc -l < "$out/record.jsonl") record lines, same dump"
