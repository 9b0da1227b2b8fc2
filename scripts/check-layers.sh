#!/usr/bin/env bash
# Fails on an include that crosses the layering the other way: the engine knows nothing of the game, the game
# nothing of the executable, its tools or its tests, only the composition root (and what runs it) sees
# game/scene, and the engine's lowest layer (core and flow) stands on nothing else of the engine or of SDL and
# Box2D. Run by `make test`; prints every forbidden include as FILE:LINE: the line, and why it is forbidden.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each rule is three lines: the files it applies to (an extended regex on the path), the includes they may not
# have (an extended regex on the include line), and why.
rules=(
  '^engine/' '#include [<"](game|app|tools|tests|bench)/'
  'the engine holds no game names and builds without the game'
  '^game/' '#include [<"](app|tools|tests|bench)/'
  'the game is a library: the executable, the tools and the tests use it, not the other way'
  '^game/[^/]+/' '#include [<"]game/scene/'
  'only the composition root builds the scene; the subsystems do not reach up to it'
  '^engine/(core|flow)/' '#include [<"]engine/(app|assets|audio|extras|input|physics|platform|prefs|render|ui)/'
  'core and flow are the lowest layer of the engine'
  '^engine/(core|flow)/' '#include [<"](SDL2?/|SDL|box2d/)'
  'core and flow stand on the standard library only'
)

status=0
files=$(git ls-files '*.cpp' '*.h')
for ((i = 0; i < ${#rules[@]}; i += 3)); do
  scope=${rules[i]} forbidden=${rules[i + 1]} why=${rules[i + 2]}
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    case "$f" in game/scene/*) [[ "$forbidden" == *game/scene* ]] && continue ;; esac
    rc=0
    hits=$(grep -nE "^[[:space:]]*$forbidden" "$f") || rc=$?
    [ "$rc" -le 1 ] || { echo "check-layers: grep failed on $f"; exit 2; }
    [ "$rc" -eq 0 ] || continue
    while IFS= read -r hit; do echo "$f:$hit    <- $why"; done <<<"$hits"
    status=1
  done < <(grep -E "$scope" <<<"$files" || true)
done
if [ "$status" -ne 0 ]; then
  echo "check-layers: forbidden includes above"
else
  echo "check-layers: the include graph keeps its layers"
fi
exit "$status"
