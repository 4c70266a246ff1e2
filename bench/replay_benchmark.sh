#!/usr/bin/env bash
# Figures of replays: the size of a 20-minute game's replay and the time --verify takes for it.
# Usage: bench/replay_benchmark.sh [HEADLESS [REPLAY.kxr...]]
#   (default build/release/korvanex-headless; without replays it records a scripted 20-minute
#   one-player game first; a window's replay of a 20-minute game is the better figure: play one
#   and give ~/.local/share/korvanex/replays/last.kxr)
set -uo pipefail
cd "$(dirname "$0")/.."
runner=${1:-build/release/korvanex-headless}
shift || true
replays=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ((${#replays[@]} == 0)); then
  # A one-player game at level 1 that turns and fires every few ticks for 20 minutes (21 845
  # ticks), starting a new game whenever one has ended.
  awk 'BEGIN {
    print "20 press space"; print "30 press s"; print "40 press 1"
    for (t = 80; t < 21845; t += 3) {
      print t " press kp4"; print t + 1 " press space"
      if (t % 600 == 80) print t + 2 " press 1"
    }
  }' >"$work/game.txt"
  "$runner" --seed 7 --script "$work/game.txt" --until-tick 21845 --record "$work/game.kxr" 2>/dev/null
  replays=("$work/game.kxr")
fi
for replay in "${replays[@]}"; do
  size=$(stat -c %s "$replay")
  times=()
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$runner" --replay "$replay" --verify >/dev/null || echo "  (does not verify)"
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "$replay:"
  echo "  size (KB):                     $((size / 1024)) (goal for 20 minutes < 200)"
  echo "  --verify (ms, min/median/max): ${sorted[0]} / ${sorted[2]} / ${sorted[4]} (goal < 1000)"
done
