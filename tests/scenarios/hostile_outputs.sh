#!/bin/sh
# Output paths the game must not write through, and outputs that fail: each run gets the exit status it
# promises (1 for an output that could not be written, 2 for a script that cannot be read) and leaves what
# stood at the path exactly as it was. Usage: hostile_outputs.sh STARFLOCK
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/fifo"
ln -s /dev/null "$dir/null"
mkdir "$dir/folder"

run() {  # run EXPECTED_STATUS MESSAGE_PART ARGS...
    expected=$1 says=$2
    shift 2
    "$bin" --headless --seed 1 --seconds 0.2 --prefs "$dir/prefs.json" "$@" >"$dir/out" 2>&1
    status=$?
    if [ "$status" -ne "$expected" ] || { [ -n "$says" ] && ! grep -q -- "$says" "$dir/out"; }; then
        echo "FAILED: starflock $* gave status $status (expected $expected, a message with '$says'):"
        cat "$dir/out"
        exit 1
    fi
}
intact() {
    [ -p "$dir/fifo" ] && [ -L "$dir/null" ] && [ -d "$dir/folder" ] && [ -c /dev/null ] ||
        { echo "FAILED: a node was replaced after: $1"; ls -la "$dir"; exit 1; }
}

run 1 "a FIFO" --dump "$dir/fifo"; intact "--dump FIFO"
run 1 "a device" --dump "$dir/null"; intact "--dump link to /dev/null"
run 1 "a folder" --dump "$dir/folder"; intact "--dump folder"
run 1 "a FIFO" --screenshot "$dir/fifo"; intact "--screenshot FIFO"
run 1 "a device" --screenshot "$dir/null"; intact "--screenshot link to /dev/null"
run 0 "kept in memory only" --prefs "$dir/fifo"; intact "--prefs FIFO"
run 0 "kept in memory only" --prefs "$dir/null"; intact "--prefs link to /dev/null"
run 2 "not a regular file" --script /dev/zero
run 2 "not a regular file" --script "$dir/fifo"; intact "--script FIFO"
run 0 "" --dump "$dir/dump.json"
[ -f "$dir/dump.json" ] || { echo "FAILED: no dump written"; exit 1; }
echo "every hostile output refused, every failure reported"
