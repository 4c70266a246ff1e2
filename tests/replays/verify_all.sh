#!/usr/bin/env bash
# Verifies every golden replay with the given headless runner: each must play to the very state
# its header and its checkpoints recorded. On a failure it names the replay, the tick and what
# differs there.
# usage: verify_all.sh KORVANEX_HEADLESS
set -uo pipefail
runner=$1
folder=$(dirname "$0")
failed=0
count=0
for replay in "$folder"/*.kxr; do
  count=$((count + 1))
  if ! output=$("$runner" --replay "$replay" --verify 2>&1); then
    echo "$output"
    failed=$((failed + 1))
  fi
done
if ((count == 0)); then
  echo "no golden replays in $folder"
  exit 1
fi
echo "$((count - failed)) of $count golden replays verified"
if ((failed > 0)); then
  echo "A change of the game's behaviour: if it is intended, record them again as"
  echo "tests/replays/README.md says (build/test/golden_replays tests/replays) and say why."
fi
((failed == 0))
