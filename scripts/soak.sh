#!/usr/bin/env bash
# The autopilot plays endless mode through every level for SOAK_MINUTES (default 60) of wall time, printing the
# resident memory, the game overs so far and where the run is (level/wave) every minute. GAME is the sanitizer
# build (build/debug/starflock) or the release one (build/release/starflock: no quarantine, so its memory curve
# is the game's own); SEED (SOAK_SEED, default 1) picks the run. Fails when a sanitizer reports anything, the
# game ends early, or the run stalls: no progress (a later wave, a kill in the furthest wave, a boss lower than
# ever) for SOAK_STALL game seconds (default 600), in which case the live enemies of the last state dump are
# printed.   Usage: scripts/soak.sh GAME [MINUTES] [SEED]
set -uo pipefail
game="$1"; minutes="${2:-${SOAK_MINUTES:-60}}"; seed="${3:-${SOAK_SEED:-1}}"; stall="${SOAK_STALL:-600}"
# One folder per seed beside the game, so that several seeds can soak at once.
out="$(dirname "$game")/soak-seed$seed"; mkdir -p "$out"
script="$out/endless.txt"; log="$out/soak.log"; state="$out/state.json"
# A state dump every two minutes of game time (a script is at most 1 MB: 5000 of them, about 170 game hours).
{
  printf '# endless from the home screen; the autopilot does the rest\nframes 10\nclick Endless\n'
  for ((i = 0; i < 5000; i++)); do printf 'wait 120\ndump %s\n' "$state"; done
  printf 'wait 100000000\n'
} > "$script"
rm -f "$out/prefs.json" "$state"
"$game" --headless --bot --seed "$seed" --prefs "$out/prefs.json" --script "$script" >"$log" 2>&1 &
pid=$!
rss() { awk '/VmRSS/ {print $2 " kB"}' "/proc/$pid/status" 2>/dev/null; }
# From the last dump: "level L wave W, quiet Q s" and, once the longest quiet stretch passes the limit, STALL
# and the live enemies.
where() {
  [ -f "$state" ] || return 0
  python3 - "$state" "$stall" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
quiet = d.get("bot", {}).get("quietFrames", 0) / 60
l = d["loader"]
print(f"level {l['idMap']} wave {l['currentWave']}/{l['countWave']}, longest quiet {quiet:.0f} s")
if quiet >= float(sys.argv[2]):
    print(f"STALL: state {d['state']}, {len(d.get('enemies', []))} live enemies:")
    for e in d.get("enemies", []):
        print("  " + json.dumps(e, sort_keys=True))
PY
}
echo "soak: pid $pid, seed $seed, $minutes min; RSS at start $(sleep 2; rss)"
stalled=0
for ((m = 1; m <= minutes; m++)); do
  for ((s = 0; s < 60; s++)); do
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 1
  done
  now="$(where)"
  echo "soak: minute $m, RSS $(rss), $(grep -c Gameover "$log") game overs, ${now%%$'\n'*}"
  if grep -q '^STALL' <<<"$now"; then stalled=1; echo "soak: ${now#*$'\n'}"; break; fi
done
alive=0; kill -0 "$pid" 2>/dev/null && alive=1
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log"; then
  echo "soak: a sanitizer reported a problem:"; grep -m5 -E 'ERROR:|runtime error:' -A10 "$log"; exit 1
fi
[ "$stalled" = 0 ] || { echo "soak: stalled (no progress for ${stall} s of game time; dump in $state)"; exit 1; }
[ "$alive" = 1 ] || { echo "soak: the game ended early:"; tail -20 "$log"; exit 1; }
echo "soak: clean after $minutes min ($(grep -c Gameover "$log") game overs; log in $log)"
