#!/bin/sh
# --fullscreen on an X server without a window manager (a bare Xvfb, as on a kiosk or a CI box): the window
# covers the whole 1920x1080 display, and the middle of the display shows the game's picture.
#   fullscreen_check.sh GAME OUTDIR
# Skipped with status 77 when xvfb-run or xwininfo is not there.
set -eu
if [ "${1:-}" = inner ]; then
  game="$2" out="$3"
  "$game" --fullscreen --seconds 60 --prefs "$out/prefs.json" >"$out/game.log" 2>&1 &
  pid=$!
  geometry="" tries=0
  while [ -z "$geometry" ] && [ $tries -lt 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
    geometry=$(xwininfo -root -tree 2>/dev/null |
      sed -n 's/.*"Starflock": ([^)]*)  *\([0-9]*x[0-9]*[+-][0-9]*[+-][0-9]*\).*/\1/p' | head -n 1)
  done
  status=0
  if [ "$geometry" != "1920x1080+0+0" ]; then
    echo "the fullscreen window is '${geometry:-not there}', not the display's 1920x1080+0+0"
    status=1
  elif command -v xwd >/dev/null 2>&1 && command -v convert >/dev/null 2>&1; then
    # The first frames of the sanitized build take a while: wait for the picture.
    lit=0 tries=0
    while [ "$lit" = 0 ] && [ $tries -lt 60 ]; do
      sleep 0.5
      tries=$((tries + 1))
      xwd -root -silent | convert xwd:- "$out/display.png"
      pixel=$(convert "$out/display.png" -crop 1x1+960+540 -format '%[fx:int(255*(r+g+b))]' info:)
      [ "$pixel" -gt 30 ] && lit=1
    done
    [ "$lit" = 1 ] || { echo "the middle of the display stays black (see $out/display.png)"; status=1; }
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ $status = 0 ] && echo "fullscreen: the window covers the display ($geometry)"
  exit $status
fi
game="$1" out="$2"
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not found: skipped"; exit 77; }
command -v xwininfo >/dev/null 2>&1 || { echo "xwininfo not found: skipped"; exit 77; }
mkdir -p "$out"
rm -f "$out/prefs.json" "$out/display.png"
# X and SDL libraries keep allocations past SDL_Quit; the headless runs check our own code for leaks.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
exec xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" inner "$game" "$out"
