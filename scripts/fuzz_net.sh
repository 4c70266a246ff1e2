#!/usr/bin/env bash
# Fuzzes the net message decoder with libFuzzer (clang) for a bounded time.
# Usage: scripts/fuzz_net.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build/fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Isrc tests/fuzz/net_message_fuzz.cpp src/net/net_message.cpp -o "$out/net_message_fuzz"
# A few well-formed messages to start from.
printf 'KN\x01\x08' >"$out/corpus/bye"
printf 'KN\x01\x04\x01\x05\x00\x00\x00\x02\x01\x4b\x82\x1e\x61' >"$out/corpus/input"
printf 'KN\x01\x00\x031.0\x01\x00\x01' >"$out/corpus/hello"
"$out/net_message_fuzz" -max_total_time="$seconds" -max_len=2100 -print_final_stats=1 \
  "$out/corpus" 2>&1 | tail -n 12
