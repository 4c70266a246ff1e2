#!/usr/bin/env bash
# Net play's figures: a duel in two windows on one X server over an impaired loopback link (40 ms
# each way, +-15 ms of jitter, 3 % of the datagrams lost), the input delay chosen from the round
# trip. Prints each side's pace (goal 18.2 ticks a second), its stalls (goal: none over 100 ms),
# its traffic (goal: at most 2 KB/s each way) and the processor time the net game adds over the
# same duel played at one keyboard (goal: at most 0.5 % of a core).
# Usage: bench/net_benchmark.sh BUILD_DIR [SECONDS]
set -uo pipefail

build=${1:?usage: bench/net_benchmark.sh BUILD_DIR [SECONDS]}
seconds=${2:-300}
binary=$build/korvanex
impair=$build/udp_impair
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=("$!")
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/display")"

read -r port link < <(python3 -c '
import socket
a, b = (socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2))
a.bind(("127.0.0.1", 0)); b.bind(("127.0.0.1", 0))
print(a.getsockname()[1], b.getsockname()[1])')

start_side() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  env HOME="$work/$name" XDG_DATA_HOME="$work/$name/data" XDG_CONFIG_HOME="$work/$name/config" \
    SDL_AUDIODRIVER=dummy "$binary" --scale 1 "$@" >"$work/$name.out" 2>"$work/$name.err" &
  printf -v "$name" '%s' "$!"
  pids+=("$!")
}
window_of() {
  local found=""
  for _ in $(seq 100); do
    found=$(xdotool search --all --pid "$1" --name Korvanex 2>/dev/null | head -n 1)
    [[ -n $found ]] && break
    sleep 0.1
  done
  xdotool windowmove "$found" "$2" 0 2>/dev/null
  echo "$found"
}
cpu_seconds() {
  awk '{ printf "%.2f", ($14 + $15) / 100 }' "/proc/$1/stat"
}
# Plays: keys now and then on each window, for the given time.
play_for() {
  local end=$((SECONDS + $1)) window
  while ((SECONDS < end)); do
    for window in "${@:2}"; do
      xdotool windowfocus "$window" 2>/dev/null
      xdotool key --delay 60 Left space Up space Right space 2>/dev/null
    done
    sleep 1
  done
}
start_duel() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --delay 150 space
  sleep 1
  xdotool key --delay 150 s s s s 1
}

# The net duel.
"$impair" "$link" "$port" 40 15 3 "$((seconds + 60))" 1 2>"$work/link.err" &
pids+=("$!")
start_side host --host "$port"
sleep 0.5
start_side join --join "127.0.0.1:$link"
host_window=$(window_of "$host" 0)
join_window=$(window_of "$join" 700)
sleep 2
start_duel "$host_window"
cpu_before=$(cpu_seconds "$host")
play_for "$seconds" "$host_window" "$join_window"
cpu_net=$(echo "$(cpu_seconds "$host") - $cpu_before" | bc)
# Player 1 closes his window (SIGTERM is a close request): both sides report their figures.
kill -TERM "$host"
for _ in $(seq 100); do
  kill -0 "$host" 2>/dev/null || kill -0 "$join" 2>/dev/null || break
  sleep 0.1
done
[[ -n ${KORVANEX_BENCH_DEBUG:-} ]] && cat "$work/host.err" "$work/join.err"
echo "net duel, $seconds s, link 40 ms +-15 ms each way, 3 % loss:"
grep -h "korvanex: net:\|input delay" "$work/host.err" "$work/join.err" | sed 's/^/  /'

# The same duel at one keyboard, for the processor time.
start_side alone
alone_window=$(window_of "$alone" 0)
sleep 2
start_duel "$alone_window"
cpu_before=$(cpu_seconds "$alone")
play_for "$seconds" "$alone_window"
cpu_alone=$(echo "$(cpu_seconds "$alone") - $cpu_before" | bc)
kill -TERM "$alone"
echo "processor time of player 1's window: $cpu_net s over the network, $cpu_alone s at one keyboard"
echo "the net game adds $(echo "scale=3; ($cpu_net - $cpu_alone) * 100 / $seconds" | bc) % of a core"
