#!/usr/bin/env bash
# Installs what only the window benchmark needs: a PulseAudio server to measure against, its
# client library for the latency probe, and a small window manager for fullscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
packages=(pulseaudio pulseaudio-utils libpulse-dev openbox)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
