#!/usr/bin/env bash
# Sets the machine up for playing, builds the release build and starts the game in a window; the
# arguments go to the game (korvanex --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --play
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKORVANEX_TESTS=OFF >/dev/null
cmake --build build/release --target korvanex -j"$(nproc)"
exec build/release/korvanex "$@"
