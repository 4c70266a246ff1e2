#!/usr/bin/env bash
# Builds the game for the browser: a static site in build/web/ (index.html, korvanex.js,
# korvanex.wasm, the icon), to put on any static web server, e.g. `python3 -m http.server -d build/web`.
# Also builds build/web-build/src/web/korvanex-headless.js, the headless runner for Node.js.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --web

# Debian's Emscripten runs its tools on the machine's Node.js with Debian's JavaScript modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Its system libraries come prebuilt in the package's own (frozen) cache, for every user.
build_dir=${KORVANEX_WEB_BUILD_DIR:-build/web-build}
site_dir=${KORVANEX_WEB_SITE_DIR:-build/web}

emcmake cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release ${KORVANEX_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"

rm -rf "$site_dir"
mkdir -p "$site_dir"
cp "$build_dir"/site/{index.html,page.css,page.js,storage.js,touch.js,touch.css,replays.js,icon.svg,korvanex.js,korvanex.wasm} "$site_dir"/
size=$(cat "$site_dir"/korvanex.wasm "$site_dir"/korvanex.js | gzip -9 | wc -c)
echo "web: $site_dir ready ($(( size / 1024 )) KiB of .wasm and .js compressed)"
transfer=0
for file in "$site_dir"/*; do transfer=$((transfer + $(gzip -9 <"$file" | wc -c))); done
echo "web: the page's transfer, each file compressed: $transfer bytes (goal: under 200000)"
