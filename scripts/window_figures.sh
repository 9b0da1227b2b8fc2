#!/usr/bin/env bash
# What a minute of play costs in a window: the game (the autopilot from level 1 on, its finger held) and, side by side
# in the same virtual display and the same minute, a packaged vertical shooter in play as a yardstick. Prints CPU
# seconds per minute of play (utime+stime from /proc/PID/stat), peak memory (VmHWM), threads, the machine load and
# the game's own frame-time line, and keeps three screenshots of both windows taken during the minute.
#   Usage: scripts/window_figures.sh [GAME] [WARMUP_SECONDS] [SECONDS]
#   (defaults: build/release/starflock, 15, 60; PEER=/usr/games/chromium-bsu, PEER= measures the game alone)
# Needs xvfb, xdotool, x11-apps (xwd) and imagemagick (the PNG); the yardstick is Debian's chromium-bsu.
set -uo pipefail
game="${1:-build/release/starflock}"; warmup="${2:-15}"; seconds="${3:-60}"
peer="${PEER-/usr/games/chromium-bsu}"
for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "window_figures: no $tool (apt install xvfb xdotool x11-apps)"; exit 2; }
done
[ -x "$game" ] || { echo "window_figures: $game: no such executable (make build-release)"; exit 2; }
if [ -n "$peer" ] && [ ! -x "$peer" ]; then
  echo "window_figures: $peer not found (apt install chromium-bsu, or PEER= to measure the game alone)"; exit 2
fi
out="$(dirname "$game")/window_figures"; rm -rf "$out"; mkdir -p "$out/home"
tick=$(getconf CLK_TCK)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

# Wide enough for the peer's 800x600 window and the game's 540x960 one side by side, none covering the other.
exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!; pids+=("$xvfb"); exec 3>&-
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || { echo "window_figures: Xvfb did not start:"; cat "$out/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$out/display")"

window_of() { xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | tail -1; }
cpu_ticks() { [ -r "/proc/$1/stat" ] && sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}' || echo 0; }
status_of() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status" 2>/dev/null; }
load() { awk '{print $1}' /proc/loadavg; }

if [ -n "$peer" ]; then
  # The yardstick plays its own game: Enter on its menu starts one, the held button fires, and the pointer sweeps
  # across its window so the ship keeps dodging. Enter in play does nothing, and after a lost game it starts the
  # next one, so the yardstick is in play all but a few seconds. Its keys go to its window alone: the game holds the
  # keyboard focus, which it must keep (a game that loses it pauses). Its settings and scores stay in its own home.
  HOME="$out/home" "$peer" -w -na >"$out/peer.log" 2>&1 &
  peerpid=$!; pids+=("$peerpid")
  pw=$(window_of "$peerpid"); xdotool windowmove "$pw" 0 0; sleep 2
  xdotool mousemove 400 450 key --window "$pw" Return; sleep 1; xdotool mousedown 1
fi
"$game" --bot --level 1 --seed 1 --prefs "$out/prefs.json" --seconds $((warmup + seconds + 30)) >"$out/game.log" 2>&1 &
gamepid=$!; pids+=("$gamepid")
gw=$(window_of "$gamepid"); xdotool windowmove "$gw" 820 0

sweep() {  # the peer's pointer, left and right across its window; Enter every 6 s starts a game after a lost one
  local x=150 i=0; while kill -0 "$gamepid" 2>/dev/null; do
    xdotool mousemove "$x" 450 2>/dev/null; sleep 1.5; x=$((x == 150 ? 650 : 150)); i=$((i + 1))
    [ $((i % 4)) = 0 ] && xdotool key --window "$pw" Return 2>/dev/null
  done
}
[ -n "$peer" ] && { sweep & pids+=("$!"); }

sleep "$warmup"
load0=$(load); g0=$(cpu_ticks "$gamepid"); x0=$(cpu_ticks "$xvfb"); p0=0; [ -n "$peer" ] && p0=$(cpu_ticks "$peerpid")
t0=$(date +%s.%N)
shot() {  # the whole display, both windows
  xwd -root -silent >"$out/$1.xwd" && command -v convert >/dev/null && convert xwd:"$out/$1.xwd" "$out/$1.png" &&
    rm -f "$out/$1.xwd"
}
sleep "$(echo "$seconds / 3" | bc -l)"; shot screen_1
sleep "$(echo "$seconds / 3" | bc -l)"; shot screen_2
sleep "$(echo "$seconds / 3 - 1" | bc -l)"; shot screen_3; sleep 1
t1=$(date +%s.%N); load1=$(load)
g1=$(cpu_ticks "$gamepid"); x1=$(cpu_ticks "$xvfb"); p1=0; [ -n "$peer" ] && p1=$(cpu_ticks "$peerpid")
row() {  # name pid ticks-before ticks-after
  local mb thr
  mb=$(status_of "$2" VmHWM); thr=$(status_of "$2" Threads)
  awk -v n="$1" -v d="$(($4 - $3))" -v tk="$tick" -v t0="$t0" -v t1="$t1" -v kb="${mb:-0}" -v th="${thr:-?}" \
    'BEGIN { printf "  %-34s %10.2f %9.1f %8s\n", n, d / tk * 60 / (t1 - t0), kb / 1024, th }'
}
{
  echo "window figures: ${seconds} s of play after ${warmup} s warm-up, Xvfb $DISPLAY 1400x1000x24, $(nproc) cores," \
    "load $load0 -> $load1"
  printf "  %-34s %10s %9s %8s\n" "" "CPU s/min" "peak MB" "threads"
  row "starflock --bot --level 1" "$gamepid" "$g0" "$g1"
  [ -n "$peer" ] && row "$(basename "$peer") (in play, yardstick)" "$peerpid" "$p0" "$p1"
  row "Xvfb (draws the windows)" "$xvfb" "$x0" "$x1"
  if [ -n "$peer" ] && [ "$((p1 - p0))" -gt 0 ]; then
    awk -v g="$((g1 - g0))" -v p="$((p1 - p0))" 'BEGIN { printf "  starflock / yardstick CPU: %.2fx\n", g / p }'
  fi
} >"$out/figures.txt"

# The game ends on SIGTERM as on a closed window, so it writes its frame-time line.
kill "$gamepid" 2>/dev/null; wait "$gamepid" 2>/dev/null
cat "$out/figures.txt"
grep -E "(render: the .* backend draws|frames paced|window: [0-9]+ frames|window frames drawn)" "$out/game.log" |
  sed 's/^\[[a-z]*\] /  starflock: /' | grep . || echo "  starflock: no frame-time line in $out/game.log"
echo "  both windows at 1/3, 2/3 and 3/3 of the minute: $out/screen_{1,2,3}.png; logs in $out"
