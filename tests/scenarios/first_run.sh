#!/bin/sh
# The first run of a newcomer: `make run` without a display plays its demo on a temporary preference file and
# names both pictures it writes; --seconds 0 --screenshot still draws the first screen; and in a window on a
# machine without sound the terminal shows the game's one "playing silently" line, not the sound library's
# own; the default preference file is where it always was. Usage: first_run.sh STARFLOCK REPOSITORY
bin=$1
repo=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAILED: $1"; [ -f "$dir/out" ] && cat "$dir/out"; exit 1; }

# A picture of a run that ended before its first frame: the home screen, not an empty frame (a drawn frame
# of this screen is hundreds of kilobytes, an empty one a few).
"$bin" --headless --seconds 0 --screenshot "$dir/zero.png" --prefs "$dir/zero.json" >"$dir/out" 2>&1 ||
    fail "--seconds 0 --screenshot gave status $?"
size=$(wc -c <"$dir/zero.png")
[ "$size" -gt 50000 ] || fail "--seconds 0 --screenshot wrote a picture of $size bytes: nothing drawn"

# The demo, as make run starts it without a display; the player's own preferences live under XDG_DATA_HOME.
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$dir/data" HOME="$dir/home" STARFLOCK_BIN="$bin" \
    bash "$repo/scripts/run.sh" >"$dir/out" 2>&1 || fail "the demo gave status $?"
[ ! -e "$dir/data/starflock/prefs.json" ] && [ ! -e "$dir/home/.local/share/starflock/prefs.json" ] ||
    fail "the demo wrote the player's preference file"
grep -q "build/demo-level1.png" "$dir/out" && grep -q "build/demo.png" "$dir/out" ||
    fail "the demo does not name both pictures"
[ -s "$repo/build/demo-level1.png" ] && [ -s "$repo/build/demo.png" ] || fail "a named picture is missing"

# The preference file stays where players' progress already is, in the game's own folder.
XDG_DATA_HOME=/srv/data "$bin" --help >"$dir/out" 2>&1 || fail "--help gave status $?"
grep -q "/srv/data/starflock/prefs.json" "$dir/out" || fail "the default preference file moved"

# A window without a sound device, where a virtual X server is at hand.
if command -v xvfb-run >/dev/null 2>&1; then
    printf 'wait 0.3\n' >"$dir/short.txt"
    ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 720x1280x24" "$bin" --seed 1 --prefs "$dir/w.json" \
        --script "$dir/short.txt" >"$dir/out" 2>&1 || fail "the window run gave status $?"
    if grep -q "playing silently" "$dir/out"; then
        ! grep -q "^ALSA lib" "$dir/out" || fail "the sound library's lines reached the terminal"
    fi
fi
exit 0
