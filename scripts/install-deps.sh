#!/usr/bin/env bash
# Installs the Debian packages Tandra builds and tests with, when any of them is missing: the
# packages of the line before the last run the window under a virtual X display with keys and
# clicks sent as a keyboard's and a mouse's are (the X input test); the last line's give the
# hardening flags, compute the .deb's dependencies and check its desktop entry, metainfo, file
# type, man pages and changelog, and lintian judges the whole package as Debian does.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  ninja-build  # the test command's builds: a program's files compile while its libraries still build
  qt6-base-dev qt6-svg-dev libgl-dev
  libsdl2-dev  # gamepads, through SDL2's game controller API
  libfontconfig-dev  # the program starts fontconfig, Qt's font finder, on a thread at start-up
  libssl-dev  # SHA-1 from libcrypto, with the processor's SHA instructions
  libgtest-dev libbenchmark-dev
  sdcc
  clang libclang-rt-14-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-mono fonts-urw-base35  # the window tests' font sets
  xvfb xdotool
  dpkg-dev desktop-file-utils appstream shared-mime-info mandoc lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
