#!/usr/bin/env bash
# Builds Tandra and opens it in a folder holding the bundled demo cartridge (and any *.gb there).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target tandra demo_cartridge

games="${TANDRA_GAMES:-$PWD/games}"
mkdir -p "$games"
cp -f build/cartridges/demo.gb "$games/demo.gb"
cd "$games"
exec "$OLDPWD/build/shell/tandra"
