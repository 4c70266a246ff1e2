#!/usr/bin/env bash
# Net play in two windows on one X server over loopback: a duel, both pictures the same at a tick,
# the boss key ending both; then one window closed and the other ending with its message.
# Usage: run_net_window_tests.sh PATH_TO_KORVANEX PATH_TO_KORVANEX_HEADLESS
set -uo pipefail

binary=${1:?usage: run_net_window_tests.sh KORVANEX KORVANEX_HEADLESS}
headless=${2:?usage: run_net_window_tests.sh KORVANEX KORVANEX_HEADLESS}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/report.sh"

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: Xvfb is not installed"
  exit 0
fi
require_tools xdotool python3 "${CXX:-c++}"

work=$(mktemp -d)
xvfb_pid=""
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if [[ -n ${KORVANEX_E2E_KEEP:-} ]]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

for tool in x_probe x_shot; do
  libs=(-lX11)
  [[ $tool == x_shot ]] && libs+=(-lpng)
  if ! "${CXX:-c++}" -std=c++20 -O1 "$here/$tool.cpp" "${libs[@]}" -o "$work/$tool" 2>"$work/$tool.log"; then
    cat "$work/$tool.log"
    echo "FAIL: could not build $tool"
    exit 1
  fi
done

Xvfb -displayfd 3 -noreset -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/display" 2>/dev/null)"
if [[ $DISPLAY == ":" ]] || ! "$work/x_probe" ping 2>/dev/null; then
  cat "$work/xvfb.log"
  echo "FAIL: could not start Xvfb"
  exit 1
fi

# A UDP port on loopback that nothing uses now.
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# Starts one side with a home of its own; sets the pid variable named $1.
start_side() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  env HOME="$work/$name" XDG_DATA_HOME="$work/$name/data" XDG_CONFIG_HOME="$work/$name/config" \
    SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" \
    "$binary" --scale 1 "$@" >"$work/$name.out" 2>"$work/$name.err" &
  printf -v "$name" '%s' "$!"
  pids+=("$!")
}

# The window of a process, found within 10 seconds, moved to its own place.
window_of() {
  local pid=$1 x=$2 found=""
  for _ in $(seq 100); do
    found=$(xdotool search --all --pid "$pid" --name Korvanex 2>/dev/null | head -n 1)
    [[ -n $found ]] && break
    sleep 0.1
  done
  [[ -n $found ]] && xdotool windowmove "$found" "$x" 0 2>/dev/null
  echo "$found"
}

# Waits up to $2 seconds for process $1 to end; sets end_status (124: it did not end).
wait_end() {
  local pid=$1 deadline=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    end_status=124
  else
    wait "$pid"
    end_status=$?
  fi
}

keys_to() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --delay 120 "$@"
}

# 1. A duel over loopback.
start_side host --host "$port" --input-delay 2
sleep 0.5
start_side join --join "127.0.0.1:$port"
host_window=$(window_of "$host" 0)
join_window=$(window_of "$join" 700)
if [[ -z $host_window || -z $join_window ]]; then
  fail "duel: the two windows did not both appear"
  cat "$work/host.err" "$work/join.err"
  exit 1
fi
if "$work/x_probe" wait-banner "$join_window" 10000 >/dev/null; then
  pass "duel: the joiner's window shows the game's intro"
else
  fail "duel: no intro in the joiner's window"
fi
sleep 0.5
keys_to "$host_window" space
sleep 1
keys_to "$host_window" s s s s 1
sleep 1
keys_to "$join_window" Left Left space Up space
keys_to "$host_window" Right space Up
sleep 1
# The boss key on player 1's side ends the game, and the program, on both.
xdotool windowfocus --sync "$host_window" 2>/dev/null
xdotool keydown ctrl key Escape
sleep 1
xdotool keyup ctrl
wait_end "$host" 20
status_host=$end_status
wait_end "$join" 20
status_join=$end_status
[[ $status_host == 0 && $status_join == 0 ]] && pass "duel: Ctrl+Esc ended both sides" ||
  fail "duel: exit statuses $status_host and $status_join: $(cat "$work/host.err" "$work/join.err")"
host_replay=$(ls "$work"/host/data/korvanex/replays/*.kxr 2>/dev/null | head -n 1)
join_replay=$(ls "$work"/join/data/korvanex/replays/*.kxr 2>/dev/null | head -n 1)
if [[ -z $host_replay || -z $join_replay ]]; then
  fail "duel: a side kept no replay"
else
  for side in host join; do
    replay=${side}_replay
    if "$headless" --replay "${!replay}" --verify >"$work/$side.verify" 2>&1; then
      pass "duel: $side's replay verifies"
    else
      fail "duel: $side's replay: $(cat "$work/$side.verify")"
    fi
  done
  # What each window showed at a tick of the duel, from what each side played.
  "$headless" --replay "$host_replay" --shot 150:"$work/host150.png" >/dev/null 2>&1
  "$headless" --replay "$join_replay" --shot 150:"$work/join150.png" >/dev/null 2>&1
  if [[ -s $work/host150.png ]] && cmp -s "$work/host150.png" "$work/join150.png"; then
    pass "duel: both sides' pictures are the same at tick 150"
  else
    fail "duel: the pictures differ at tick 150"
  fi
fi

# 2. One window closed: the other side ends with its message.
port=$((port + 1))
start_side host2 --host "$port" --input-delay 2
sleep 0.5
start_side join2 --join "127.0.0.1:$port"
host_window=$(window_of "$host2" 0)
join_window=$(window_of "$join2" 700)
"$work/x_probe" wait-banner "$host_window" 10000 >/dev/null
sleep 1
"$work/x_probe" close "$join_window"
wait_end "$join2" 10
status_join=$end_status
wait_end "$host2" 15
status_host=$end_status
[[ $status_join == 0 ]] && pass "closing: the closed side ended" ||
  fail "closing: the closed side's exit status $status_join"
if [[ $status_host == 1 ]] && grep -q "has left" "$work/host2.err"; then
  pass "closing: the other side ended with its message"
else
  fail "closing: the other side's exit status $status_host: $(cat "$work/host2.err")"
fi

finish "net window"
