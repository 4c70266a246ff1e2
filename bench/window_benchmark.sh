#!/usr/bin/env bash
# Figures of the window front end under Xvfb: CPU while idle and in the intro, start-up time, memory.
# Usage: bench/window_benchmark.sh [PATH_TO_KORVANEX] (default build/release/korvanex)
set -uo pipefail

cd "$(dirname "$0")/.."
binary=${1:-build/release/korvanex}
seconds=${KORVANEX_BENCH_SECONDS:-20}
[[ -x $binary ]] || { echo "no binary at $binary (build it first)"; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"${CXX:-c++}" -std=c++20 -O2 tests/e2e/x_probe.cpp -lX11 -o "$work/x_probe" || exit 1
probe() { "$work/x_probe" "$@"; }

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display" 2>/dev/null)"
probe ping 2>/dev/null || { echo "could not start Xvfb"; exit 1; }

mkdir -p "$work/home"
start_game() {
  env HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/audio.raw" "$binary" >/dev/null 2>&1 &
  game_pid=$!
}
stop_game() {
  kill -KILL "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
# CPU in % of one core over the given seconds.
cpu_percent() {
  local before after
  before=$(cpu_ticks)
  sleep "$1"
  after=$(cpu_ticks)
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$1" \
    'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

# Start-up: from the moment the program is started until the banner is in its window.
startups=()
for _ in 1 2 3 4 5; do
  probe first-banner Korvanex 10000 >"$work/seen" &
  probe_pid=$!
  sleep 0.2
  started=$(date +%s%N)
  start_game
  wait "$probe_pid"
  seen=$(cat "$work/seen")
  startups+=($(((seen - started) / 1000000)))
  stop_game
done
sorted=$(printf '%s\n' "${startups[@]}" | sort -n | tr '\n' ' ')
median=$(printf '%s\n' "${startups[@]}" | sort -n | sed -n 3p)

start_game
probe first-banner Korvanex 10000 >/dev/null
intro_cpu=$(cpu_percent "$seconds")
window=$(probe find Korvanex 1000)
xdotool windowfocus "$window" 2>/dev/null
xdotool key space  # the title screen, waiting for a key in graphics
sleep 1
title_cpu=$(cpu_percent "$seconds")
peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$game_pid/status")
stop_game

echo "window benchmark ($binary, Xvfb 1600x1200, window 1280x960)"
echo "  start to first intro picture: ${median} ms median of 5 (${sorted% }) (goal < 150 ms)"
echo "  CPU during the intro:          ${intro_cpu} % of one core over ${seconds} s (goal < 5 %)"
echo "  CPU waiting for a key (title): ${title_cpu} % of one core over ${seconds} s (goal < 2 %)"
echo "  peak memory (RSS):             $((peak_kb / 1024)) MB (goal < 60 MB)"
