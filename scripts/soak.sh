#!/usr/bin/env bash
# The autopilot plays endless mode through every level for SOAK_MINUTES (default 60) of wall time, printing the
# resident memory every minute. GAME is the sanitizer build (build/debug/starflock) or the release one
# (build/release/starflock: no quarantine, so its memory curve is the game's own). Fails when a sanitizer
# reports anything or the game ends early.   Usage: scripts/soak.sh GAME [MINUTES]
set -uo pipefail
game="$1"; minutes="${2:-${SOAK_MINUTES:-60}}"
out="$(dirname "$game")/soak"; mkdir -p "$out"
script="$out/endless.txt"; log="$out/soak.log"
printf '# endless from the home screen; the autopilot does the rest\nframes 10\nclick Endless\nwait 100000000\n' > "$script"
rm -f "$out/prefs.json"
"$game" --headless --bot --seed 1 --prefs "$out/prefs.json" --script "$script" >"$log" 2>&1 &
pid=$!
rss() { awk '/VmRSS/ {print $2 " kB"}' "/proc/$pid/status" 2>/dev/null; }
echo "soak: pid $pid, $minutes min; RSS at start $(sleep 2; rss)"
for ((m = 1; m <= minutes; m++)); do
  for ((s = 0; s < 60; s++)); do
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 1
  done
  echo "soak: minute $m, RSS $(rss)"
done
alive=0; kill -0 "$pid" 2>/dev/null && alive=1
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log"; then
  echo "soak: a sanitizer reported a problem:"; grep -m5 -E 'ERROR:|runtime error:' -A10 "$log"; exit 1
fi
[ "$alive" = 1 ] || { echo "soak: the game ended early:"; tail -20 "$log"; exit 1; }
echo "soak: clean after $minutes min ($(grep -c Gameover "$log") game overs; log in $log)"
