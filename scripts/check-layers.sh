#!/usr/bin/env bash
# Fails on an include that crosses the layering the wrong way. The engine's modules and the game's subsystems
# each stand in an ordered list of layers: a file may include its own module, the modules of its own layer and
# those of the layers below, never one above. Besides: the engine knows nothing of the game, the game nothing of
# the executable, its tools or its tests, and the engine's lowest layers (core and flow) stand on nothing but the
# standard library. A module that is in no layer fails too, so a new folder gets its place in the order.
# Run by `make test`; prints every forbidden include as FILE:LINE: the line, and why it is forbidden.
#
# Usage: check-layers.sh [--root DIR]   (default: this repository; DIR is read as a tree of sources)
set -euo pipefail
root="$(dirname "$0")/.."
if [ "${1:-}" = "--root" ]; then root=$2; fi
cd "$root"

# Lowest first. Modules in one layer may include each other (they need each other today); the README's map
# says what each one is.
engine_layers=(
  "core"                      # nodes, components, lifecycle, scene, time, random, log, the frame-system list
  "flow"                      # sequences, timers, tweens: they hear of a component's end through core
  "assets platform"           # asset store and JSON; where the program runs, safe output files
  "prefs"                     # the preference store
  "audio"                     # clips and channels
  "physics"                   # bodies, colliders, contacts
  "extras"                    # template pool, subscriptions, bullet patterns
  "input"                     # touches and keys, read per frame; the pointer's routing is ui's
  "render ui"                 # the painter draws the widgets, the widgets show sprites
  "anim"                      # skeletons drawn as sprite parts
  "app"                       # the frame loop, backends, options, the scenario driver
)
game_layers=(
  "core"                                  # enumerations, configuration, the shell, events, helpers, sound
  "ads"                                   # advertising and store links
  "player enemies levels gameplay"        # one play session: they reach each other's static slots
  "meta"                                  # the map and the shops; play reaches the map through ShellLinks
  "bosses"                                # stand on the session, the loader, the enemies and the ship
  "bot"                                   # plays the whole game through its input
  "scene"                                 # the composition root: builds and wires everything
)

# Rules on whole trees, three lines each: the files (an extended regex on the path), the includes they may not
# have (an extended regex on the include line), and why.
rules=(
  '^engine/' '#[[:space:]]*include[[:space:]]*[<"](game|app|tools|tests|bench)/'
  'the engine holds no game names and builds without the game'
  '^game/' '#[[:space:]]*include[[:space:]]*[<"](app|tools|tests|bench)/'
  'the game is a library: the executable, the tools and the tests use it, not the other way'
  '^engine/(core|flow)/' '#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL|box2d/)'
  'core and flow stand on the standard library only'
)

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files -- 'engine/*.cpp' 'engine/*.h' 'game/*.cpp' 'game/*.h')
else
  files=$(find engine game -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
fi

status=0
for ((i = 0; i < ${#rules[@]}; i += 3)); do
  scope=${rules[i]} forbidden=${rules[i + 1]} why=${rules[i + 2]}
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    rc=0
    hits=$(grep -nE "^[[:space:]]*$forbidden" "$f") || rc=$?
    [ "$rc" -le 1 ] || { echo "check-layers: grep failed on $f"; exit 2; }
    [ "$rc" -eq 0 ] || continue
    while IFS= read -r hit; do echo "$f:$hit    <- $why"; done <<<"$hits"
    status=1
  done < <(grep -E "$scope" <<<"$files" || true)
done

# The layer order, over every include within the engine and within the game.
order=$(
  n=0
  for l in "${engine_layers[@]}"; do n=$((n + 1)); for m in $l; do echo "engine $m $n"; done; done
  n=0
  for l in "${game_layers[@]}"; do n=$((n + 1)); for m in $l; do echo "game $m $n"; done; done
)
if [ -n "$files" ]; then
  # shellcheck disable=SC2086
  if ! awk -v order="$order" '
    BEGIN {
      split(order, lines, "\n")
      for (i in lines) { split(lines[i], w, " "); rank[w[1] "/" w[2]] = w[3] }
    }
    FNR == 1 {
      # A file straight in engine/ or game/ belongs to no module.
      if (split(FILENAME, p, "/") < 3) { own = ""; nextfile }
      tree = p[1]; own = tree "/" p[2]
      if (!(own in rank) && !(own in told)) {
        told[own] = 1; bad = 1
        printf "%s: %s is in no layer    <- add it to the layer order in scripts/check-layers.sh and the README\n", FILENAME, own
      }
    }
    /^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](engine|game)\/[^\/">]+\// {
      line = $0
      sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/, "", line)
      split(line, q, "/"); target = q[1] "/" q[2]
      if (own == "" || q[1] != tree || target == own || !(own in rank)) next
      if (!(target in rank)) {
        bad = 1
        printf "%s:%d:%s    <- %s is in no layer\n", FILENAME, FNR, $0, target
      } else if (rank[target] + 0 > rank[own] + 0) {
        bad = 1
        printf "%s:%d:%s    <- %s (layer %d) stands below %s (layer %d) and may not include it\n", FILENAME, FNR, $0, own, rank[own], target, rank[target]
      }
    }
    END { exit bad }
  ' $files; then
    status=1
  fi
fi

if [ "$status" -ne 0 ]; then
  echo "check-layers: forbidden includes above"
else
  echo "check-layers: the include graph keeps its layers"
fi
exit "$status"
