#!/usr/bin/env bash
# Starts the game in a window when a display is there, otherwise a headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=./build/release/starflock
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "run: no display found, running a 20 second headless demo (screenshot in build/demo.png)"
exec "$bin" --headless --seconds 20 --script tests/scenarios/demo.txt --screenshot build/demo.png "$@"
