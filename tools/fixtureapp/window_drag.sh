#!/bin/sh
# window_drag.sh FIXTUREAPP SCRIPT PREFS: runs the fixture in a real window on a virtual X server; exit 77 (skipped)
# when xvfb-run is not installed.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed: skipped"; exit 77; }
rm -f "$3"
# The X and D-Bus client libraries SDL loads keep a few allocations until the process ends (and are unloaded by
# SDL_Quit, so they cannot be named in a suppression); the headless tests check our own code for leaks.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
# The dummy audio driver opens a device everywhere, so the mixer's open and close are part of the run.
FIXTUREAPP_DRAG=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  exec xvfb-run -a -s "-screen 0 720x1280x24" "$1" --script "$2" --prefs "$3"
