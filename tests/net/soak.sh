#!/usr/bin/env bash
# The net play soak: many short headless net games with random keys on both sides over an
# impaired loopback link (delay, jitter that reorders, loss). Every game must end at its stop tick
# on both sides with the same state, and both replays must verify: no desync, no hang.
# Usage: soak.sh KORVANEX_HEADLESS UDP_IMPAIR [GAMES] [PARALLEL]
set -uo pipefail

headless=${1:?usage: soak.sh KORVANEX_HEADLESS UDP_IMPAIR [GAMES] [PARALLEL]}
impair=${2:?usage: soak.sh KORVANEX_HEADLESS UDP_IMPAIR [GAMES] [PARALLEL]}
games=${3:-200}
parallel=${4:-6}
work=$(mktemp -d)
# The games that went wrong stay for a look (their scripts, outputs and replays).
trap 'if grep -qv "^ok " "$work/results" 2>/dev/null; then echo "kept: $work"; else rm -rf "$work"; fi' EXIT

# A random script for one side: the intro ended, for player 1 an arrangement and a level, then
# keys held and let go at random ticks.
script() {
  local side=$1 seed=$2 tick key
  RANDOM=$seed
  if ((side == 1)); then
    echo "20 press space"
    for ((k = 0; k < RANDOM % 4; ++k)); do echo "$((40 + k * 5)) press s"; done
    echo "80 type $((1 + RANDOM % 5))"
  fi
  local keys=(left right up kp0 space kpplus enter lshift rshift kp4 kp6 kp8 c b tab)
  for ((k = 0; k < 40; ++k)); do
    tick=$((90 + RANDOM % 400))
    key=${keys[RANDOM % ${#keys[@]}]}
    echo "$tick down $key"
    echo "$((tick + 1 + RANDOM % 30)) up $key"
  done | sort -n -s -k1,1
}

# Two UDP ports on loopback that nothing uses now (held together, so they differ).
free_ports() {
  python3 -c '
import socket
a, b = (socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2))
a.bind(("127.0.0.1", 0)); b.bind(("127.0.0.1", 0))
print(a.getsockname()[1], b.getsockname()[1])'
}

# One game; prints "ok N", or what went wrong. A port that another program took first in the
# meantime is no fault of the game's: the game is played again on others.
play() {
  local n=$1 try
  for try in 1 2 3; do
    play_once "$n"
    grep -q "already in use\|cannot listen" "$work/$n"/*.err 2>/dev/null || break
  done
  judge "$n"
}

play_once() {
  local n=$1 dir=$work/$1
  rm -rf "$dir"
  mkdir -p "$dir"
  script 1 "$n" >"$dir/host.txt"
  script 2 "$((n + 100000))" >"$dir/join.txt"
  local port link
  read -r port link < <(free_ports)
  timeout 30 "$impair" "$link" "$port" 3 2 3 30 "$n" 2>"$dir/link.err" &
  local link_pid=$!
  local common=(--until-tick 600 --input-delay 2)
  timeout 60 "$headless" --host "$port" --seed "$n" --script "$dir/host.txt" "${common[@]}" \
    --state-at 590:"$dir/host.json" --record "$dir/host.kxr" >"$dir/host.err" 2>&1 &
  local host_pid=$!
  sleep 0.05
  timeout 60 "$headless" --join "127.0.0.1:$link" --script "$dir/join.txt" "${common[@]}" \
    --state-at 590:"$dir/join.json" --record "$dir/join.kxr" >"$dir/join.err" 2>&1
  local join_status=$?
  wait "$host_pid"
  local host_status=$?
  kill "$link_pid" 2>/dev/null
  wait "$link_pid" 2>/dev/null
  echo "$host_status $join_status" >"$dir/statuses"
}

judge() {
  local n=$1 dir=$work/$1 host_status join_status
  read -r host_status join_status <"$dir/statuses"
  if ((host_status == 124 || join_status == 124)); then
    echo "HANG $n"
  elif grep -q desync "$dir/host.err" "$dir/join.err"; then
    echo "DESYNC $n"
  elif ((host_status != 3 || join_status != 3)); then
    echo "FAILED $n: exit statuses $host_status $join_status: $(tail -n 2 "$dir/host.err" "$dir/join.err" | tr '\n' ' ')"
  elif ! cmp -s "$dir/host.json" "$dir/join.json"; then
    echo "DIFFERENT $n"
  elif ! "$headless" --replay "$dir/host.kxr" --verify >"$dir/verify.err" 2>&1 ||
    ! "$headless" --replay "$dir/join.kxr" --verify >>"$dir/verify.err" 2>&1; then
    echo "UNVERIFIED $n: $(tr '\n' ' ' <"$dir/verify.err")"
  else
    echo "ok $n"
    rm -rf "$dir"
  fi
}
export -f play play_once judge script free_ports
export headless impair work

start=$SECONDS
first=${KORVANEX_SOAK_FIRST:-1}
seq "$first" "$((first + games - 1))" | xargs -P "$parallel" -I{} bash -c 'play {}' >"$work/results"
passed=$(grep -c '^ok ' "$work/results")
failed=$((games - passed))
grep -v '^ok ' "$work/results"
echo "net soak: $games games in $((SECONDS - start)) s over a link of 3 ms +-2 ms with 3 % loss"
echo "$passed passed, $failed failed"
((failed == 0))
