#!/bin/sh
# The layering check fails on an include from a lower layer to a higher one, naming the file, the line and
# why, and on a module that has no place in the order; a tree that keeps its layers passes. Usage:
# layers_check.sh REPOSITORY
repo=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAILED: $1"; cat "$dir/out"; exit 1; }
put() { mkdir -p "$dir/$(dirname "$1")" && printf '%s\n' "$2" >"$dir/$1"; }

put engine/core/Node.h '#pragma once'
put engine/flow/Tween.h '#include "engine/core/Node.h"'
put game/core/Shell.h '#include "engine/flow/Tween.h"'
put game/gameplay/Session.h '#include "game/core/Shell.h"'
put game/scene/Build.cpp '#include "game/gameplay/Session.h"'
bash "$repo/scripts/check-layers.sh" --root "$dir" >"$dir/out" 2>&1 || fail "a tree that keeps its layers failed"

put engine/core/Node.cpp "$(printf '#include "engine/core/Node.h"\n#include "engine/flow/Tween.h"')"
put game/core/Shell.cpp "$(printf '// the shell\n\n#include "game/gameplay/Session.h"')"
put game/toys/Toy.h '#include "game/core/Shell.h"'
status=0
bash "$repo/scripts/check-layers.sh" --root "$dir" >"$dir/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "forbidden includes gave status $status, not 1"
grep -q '^engine/core/Node.cpp:2:#include "engine/flow/Tween.h" .*engine/core (layer 1) stands below engine/flow (layer 2)' \
    "$dir/out" || fail "core including flow is not reported"
grep -q '^game/core/Shell.cpp:3:#include "game/gameplay/Session.h" .*game/core (layer 1) stands below game/gameplay' \
    "$dir/out" || fail "the shell including gameplay is not reported"
grep -q 'game/toys is in no layer' "$dir/out" || fail "a module outside the order is not reported"
[ "$(grep -c '<-' "$dir/out")" -eq 3 ] || fail "more than the three faults are reported"
exit 0
