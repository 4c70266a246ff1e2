#!/usr/bin/env bash
# Sets the machine up, builds the release build and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKORVANEX_TESTS=OFF >/dev/null
cmake --build build/release --target korvanex -j"$(nproc)"
exec build/release/korvanex "$@"
