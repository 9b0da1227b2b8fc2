#!/usr/bin/env bash
# Starts the game in a window when a display is there, otherwise a headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${STARFLOCK_BIN:-./build/release/starflock}  # another build can stand in (the tests use the debug one)
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
# The demo plays on a preference file of its own, so the player's coins and unlocks stay as they were.
prefs_dir=$(mktemp -d)
trap 'rm -rf "$prefs_dir"' EXIT
echo "run: no display found, running a 20 second headless demo on a temporary preference file"
echo "run: pictures: build/demo-level1.png (level one in play) and build/demo.png (the last frame)"
"$bin" --headless --seconds 20 --prefs "$prefs_dir/prefs.json" --script tests/scenarios/demo.txt \
  --screenshot build/demo.png "$@"
