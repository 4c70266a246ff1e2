#!/usr/bin/env bash
# Plays the same games with two builds of the headless runner (GCC's and clang's, say) and checks
# that they give the same state dumps and the same speaker log, byte for byte.
# usage: tests/builds/compare_headless.sh KORVANEX_HEADLESS_A KORVANEX_HEADLESS_B
set -euo pipefail
if (($# != 2)); then
  echo "usage: $0 KORVANEX_HEADLESS_A KORVANEX_HEADLESS_B" >&2
  exit 2
fi
first=$(realpath "$1")
second=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# With the sound on: a duel at level 0 and a one-player game at level 5, both ships turning, thrusting and firing in
# changing rhythms, then the pause, giving up and leaving.
game_script() {
  local players=$1 level=$2
  echo "5 press a"
  echo "30 press t" # the sound on ("immer")
  [[ -n $players ]] && echo "40 type $players"
  echo "60 press $level"
  for ((tick = 100; tick < 9000; tick += 5)); do
    case $((tick % 40)) in
      0) echo "$tick down kp4" ;;
      10) echo "$tick up kp4" ;;
      20) echo "$tick down kp6" ;;
      30) echo "$tick up kp6" ;;
    esac
    ((tick % 45 == 0)) && echo "$tick press space"
    ((tick % 55 == 0)) && echo "$tick press c"
    ((tick % 35 == 0)) && echo "$tick press 1"
    ((tick % 300 == 0)) && echo "$tick down kp8"
    ((tick % 300 == 60)) && echo "$tick up kp8"
    ((tick % 250 == 0)) && echo "$tick down 2"
    ((tick % 250 == 45)) && echo "$tick up 2"
    ((tick % 1500 == 700)) && echo "$tick press kpplus"
  done
  echo "9100 press esc"
  echo "9140 press esc"
  echo "9400 press esc"
  echo "9500 press esc"
}

status=0
for game in "duel::0" "one:s:5"; do
  IFS=: read -r name players level <<<"$game"
  game_script "$players" "$level" >"$work/$name.txt"
  for build in first second; do
    mkdir -p "$work/$build/$name"
    (
      cd "$work/$build/$name"
      "${!build}" --seed 1994 --script "$work/$name.txt" --until-tick 10000 \
        --state-at 500:s500.json --state-at 2000:s2000.json --state-at 5000:s5000.json \
        --state-at 8000:s8000.json --state-at 10000:end.json --speaker-log speaker.txt \
        >/dev/null 2>stderr.txt || echo $? >status.txt
    )
  done
  if diff -r "$work/first/$name" "$work/second/$name" >"$work/$name.diff"; then
    events=$(wc -l <"$work/first/$name/speaker.txt")
    echo "$name: the same states and the same $events speaker events"
  else
    echo "$name: the builds differ:" >&2
    head -40 "$work/$name.diff" >&2
    status=1
  fi
done
exit $status
