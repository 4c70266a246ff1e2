#!/usr/bin/env bash
# The source tree keeps its layers: each folder includes only from the layers below it (see
# docs/architecture.md), and no source folder holds more than 32 files.
# usage: tests/builds/check_layers.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: check_layers.sh SOURCE_DIR}
source "$source_dir/tests/e2e/report.sh"
cd "$source_dir/src" || exit 1

game="gameplay ships objects screens store sound"
# net: net play, below the front ends like the other shared folders; vector: the
# vector display.
shared="replay input picture sound_output settings inspection net vector"
# What each folder may include from, besides itself.
declare -A allowed=(
  [pc]=""
  [program]="$game pc"
  [replay]="$shared program $game pc"
  [web]="$shared program $game pc"
  [window]="$shared program $game pc"
  [headless]="$shared program $game pc"
)
for folder in $game; do allowed[$folder]="$game pc"; done
for folder in $shared; do allowed[$folder]="$shared program $game pc"; done

for folder in */; do
  folder=${folder%/}
  if [[ -z ${allowed[$folder]+set} ]]; then
    fail "src/$folder is a folder the layers do not know (add it to tests/builds/check_layers.sh)"
    continue
  fi
  files=$(find "$folder" -maxdepth 1 -type f | wc -l)
  ((files <= 32)) && pass "src/$folder: $files files" || fail "src/$folder: $files files, over 32"
  wrong=()
  while IFS=: read -r file included; do
    target=${included%%/*}
    [[ $target == "$folder" || " ${allowed[$folder]} " == *" $target "* ]] && continue
    wrong+=("$file includes $included")
  done < <(grep -rHoE --include='*.cpp' --include='*.h' '^#include "[a-z_]+/[^"]+"' "$folder" |
    sed -E 's/#include "([^"]+)"/\1/')
  ((${#wrong[@]} == 0)) && pass "src/$folder includes only from below" ||
    fail "src/$folder reaches up or sideways: ${wrong[*]}"
done
finish "layer"
