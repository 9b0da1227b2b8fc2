#!/usr/bin/env bash
# Runs each fuzz target for SECONDS (default 60) from a corpus seeded with the tree's own files, and prints
# executions per second. Usage: fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]
# With FUZZ_RUNS=N each target runs N inputs from a fixed seed instead (the same run every time: make test).
# Exits non-zero when a target finds a crash, a leak or a hang; the input is kept in BUILD_DIR/fuzz-findings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"; shift
seconds="${1:-60}"; [ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(FuzzJsonAssets FuzzPrefs FuzzScript FuzzImageHeader FuzzReplay)

seed() {  # the tree's files that each reader is given in real use
  case "$1" in
    FuzzJsonAssets) ls "$root"/assets/Maps/*.json "$root"/assets/Paths/*.json "$root"/assets/templates/*.json \
                       "$root"/assets/GameConfig.json "$root"/fuzz/seeds/json/* 2>/dev/null ;;
    FuzzPrefs)      ls "$root"/fuzz/seeds/prefs/* ;;
    FuzzScript)     ls "$root"/tests/scenarios/*.txt "$root"/tests/scenarios/persist/*.txt "$root"/fuzz/seeds/script/* ;;
    FuzzImageHeader) ls "$root"/assets/sprites/game/*.svg "$root"/assets/sprites/ui/*.svg "$root"/fuzz/seeds/png/* \
                       2>/dev/null | head -200 ;;
    FuzzReplay)     ls "$root"/fuzz/seeds/replay/* ;;
  esac
}

status=0
findings="$build/fuzz-findings"
mkdir -p "$findings"
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  [ -x "$bin" ] || { echo "fuzz: $bin is not built"; exit 2; }
  corpus="$build/fuzz-corpus/$t"
  mkdir -p "$corpus"
  { seed "$t" || true; } | while read -r f; do cp -n "$f" "$corpus/" 2>/dev/null || true; done
  log="$build/fuzz-$t.log"
  limit=(-max_total_time="$seconds")
  [ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS" -seed=1)
  if (cd "$findings" && "$bin" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 "$corpus" >"$log" 2>&1); then
    execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    rate=$(grep -m1 'stat::average_exec_per_sec' "$log" | awk '{print $2}')
    echo "fuzz: $t clean: ${execs:-?} executions (${rate:-?}/s)"
  else
    echo "fuzz: $t FOUND A PROBLEM (see $log; the input is in $findings)"
    tail -40 "$log"
    status=1
  fi
done
exit $status
