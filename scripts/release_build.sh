#!/usr/bin/env bash
# Builds the release build in BUILD_DIR with the given CMake arguments, optimised by a profile of
# the game at play where the compiler can (GCC): a first build beside it, in BUILD_DIR/profiling,
# records where the game spends its time while its headless runner plays the golden replays, and
# the release build is then optimised by that record. The record is made again whenever that first
# build has changed. KORVANEX_TARGETS names what to build (everything unless set), KORVANEX_JOBS
# how many jobs at once (as many as there are cores unless set).
# usage: release_build.sh BUILD_DIR [CMAKE_ARG...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
shift
jobs=${KORVANEX_JOBS:-$(nproc)}
targets=()
for target in ${KORVANEX_TARGETS:-}; do targets+=(--target "$target"); done

profiling=$build_dir/profiling
profile=$(realpath -m "$build_dir/profile")
# The same arguments, so that both builds make the same code; warnings there stop nothing.
cmake -S . -B "$profiling" -DCMAKE_BUILD_TYPE=Release "$@" -DKORVANEX_WERROR=OFF \
  -DKORVANEX_PROFILE=generate -DKORVANEX_PROFILE_DIR="$profile" >/dev/null
use=()
if [[ $(cat "$profiling/profile-support") == yes ]]; then
  cmake --build "$profiling" --target korvanex-headless -j"$jobs"
  runner=$profiling/korvanex-headless
  stamp=$profile/made
  if [[ ! -f $stamp || $runner -nt $stamp ]]; then
    # A fresh record: the counts of a record left from an earlier build would add up.
    rm -rf "$profile"
    mkdir -p "$profile"
    echo "Recording the profile: the golden replays played headless"
    # A replay that cannot be played leaves its part out of the record; the build goes on. Some
    # of the counts follow where memory lies (alignment, addresses as keys): without address
    # randomisation and with a fixed environment every run records the same counts, so that the
    # same tree builds the same binary.
    no_randomisation=()
    setarch -R true 2>/dev/null && no_randomisation=(setarch -R)
    for replay in tests/replays/*.kxr; do
      env -i PATH=/usr/bin:/bin "${no_randomisation[@]}" "$runner" --replay "$replay" >/dev/null ||
        echo "(not recorded: $replay)"
    done
    touch "$stamp"
  fi
  use=(-DKORVANEX_PROFILE=use -DKORVANEX_PROFILE_DIR="$profile")
else
  use=(-DKORVANEX_PROFILE=)
fi
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" "${use[@]}" >/dev/null
cmake --build "$build_dir" "${targets[@]}" -j"$jobs"
