#!/usr/bin/env bash
# Builds Tandra and starts the bundled demo cartridge from a folder of games (any *.gb there is
# listed too).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target tandra demo_cartridge

games="${TANDRA_GAMES:-$PWD/games}"
mkdir -p "$games"
cp -f build/cartridges/demo.gb "$games/demo.gb"
# The labels go beside it, for the debugger window (Shift+D) and the Shift+B box.
cp -f build/cartridges/demo.sym "$games/demo.sym"
exec build/shell/tandra "$games/demo.gb"
