#!/usr/bin/env bash
# Peak memory of --verify for hostile replays against a normal one (a golden game): no replay may
# take more than 64 MB above the normal one, and each is refused (exit 2) rather than played.
# Usage: bench/replay_memory.sh [BUILD_DIR]   (default build/test)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/replay_bombs" "$work" >/dev/null || exit 1
measure() {
  /usr/bin/time -f "%M" -o "$work/rss" "$build/korvanex-headless" --replay "$1" --verify \
    >/dev/null 2>"$work/err"
  local status=$?
  printf '%-24s exit %d  peak %6d KB  %s\n' "$(basename "$1")" "$status" "$(tail -n 1 "$work/rss")" \
    "$(sed "s|$work/||" "$work/err" | head -c 100)"
}
measure tests/replays/pulsating.kxr
for bomb in "$work"/*.kxr; do measure "$bomb"; done
