#!/usr/bin/env bash
# Sets the machine up for playing, builds the release build and starts the game in a window; the
# arguments go to the game (korvanex --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --play
KORVANEX_TARGETS=korvanex scripts/release_build.sh build/release -DKORVANEX_TESTS=OFF
exec build/release/korvanex "$@"
