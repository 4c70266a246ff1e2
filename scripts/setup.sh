#!/usr/bin/env bash
# Installs the Debian packages the game needs, when any is missing: with --play only what building
# and playing takes; without it also what the tests, benchmarks and packaging take.
set -euo pipefail

# Building and playing.
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev nlohmann-json3-dev libcxxopts-dev
)
if [[ ${1:-} != --play ]]; then
  # The tests (unit, window end to end under Xvfb), the benchmarks and the Debian package.
  packages+=(
    libgtest-dev xvfb xdotool x11-utils libx11-dev openbox
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
