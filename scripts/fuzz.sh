#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers of outside data (replays, store files, settings, net
# messages) with clang and the sanitizers, and runs each for a bounded
# time on its corpus in tests/fuzz/corpus (new finds go to a scratch folder, the corpus stays as it
# is). A crash leaves its input in build/fuzz/ and fails the run.
# usage: scripts/fuzz.sh [SECONDS_EACH]  (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build_dir=build/fuzz
CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANEX_FUZZ=ON \
  -DKORVANEX_TESTS=OFF -DKORVANEX_WINDOW=OFF >/dev/null
cmake --build "$build_dir" -j6 --target fuzz_replay fuzz_store fuzz_settings fuzz_net_message
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for reader in replay store settings net_message; do
  mkdir -p "$scratch/$reader"
  echo "fuzzing the $reader reader for $seconds s"
  (cd "$build_dir" && "./fuzz_$reader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -print_final_stats=1 "$scratch/$reader" "../../tests/fuzz/corpus/$reader")
done
