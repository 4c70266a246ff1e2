#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing:
#   --play     only what building and playing takes (scripts/play.sh)
#   --package  that and what building the Debian package takes (scripts/package.sh)
#   --web      what building the browser's version takes (scripts/web.sh)
#   --browser  what its browser tests take besides (tests/web/run.sh)
#   (nothing)  everything: also the tests, the benchmarks and the checks of the installed files
set -euo pipefail

# Building and playing.
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libxext-dev libpng-dev nlohmann-json3-dev libcxxopts-dev
  libpulse-dev libenet-dev
)
# The browser's version: Debian's Emscripten, and the headers of the header-only libraries and of
# zlib for its Node.js runner.
web_packages=(emscripten cmake nlohmann-json3-dev libcxxopts-dev zlib1g-dev)
case ${1:-} in
  --play) ;;
  --web) packages=("${web_packages[@]}") ;;
  --browser) packages=(chromium) ;;
  # debian/control's Build-Depends, with what its tests at build time take.
  --package)
    packages+=(
      dpkg-dev file debhelper zlib1g-dev
      libgtest-dev libdbus-1-dev dbus-daemon strace man-db desktop-file-utils appstream
    )
    ;;
  "")
    packages+=(
      dpkg-dev file debhelper zlib1g-dev                # the Debian package
      libgtest-dev                                      # unit tests
      libdbus-1-dev dbus-daemon                         # a stand-in for a desktop's RealtimeKit
      pulseaudio pulseaudio-utils                       # a private sound server for its stream
      xvfb xdotool x11-utils openbox                    # the window's end-to-end test
      x11-xkb-utils x11-xserver-utils                   # its keyboard layouts and key repeat
      man-db desktop-file-utils appstream lintian       # checks of the installed files
      strace                                            # killing the store's writes
      clang                                             # the second compiler CI builds with
      libclang-rt-14-dev                                # its libFuzzer, for the readers' and net messages' fuzzing
      python3                                           # free UDP ports in the net play tests
    )
    ;;
  *)
    echo "usage: scripts/setup.sh [--play | --package | --web | --browser]" >&2
    exit 2
    ;;
esac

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
