#!/usr/bin/env bash
# Builds Tandra and runs every test: a configuration without the optional tools; one clang build
# for bounded fuzz runs of the cartridge loader and machine and of the text readers, and for the
# whole suite under AddressSanitizer and UndefinedBehaviorSanitizer; the emulator's libraries and
# their tests built without Qt; then, in the same build folder with Qt, the whole suite on the release build, those
# tests included, with the checks of the installed files and the Debian package (its summary line
# closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
# Ninja starts a program's own files while the libraries it links are still being built, which
# keeps both cores busy where make waits for each library whole. A build folder that another
# generator made (the install command's make build, say) is configured afresh.
export CMAKE_GENERATOR=Ninja
fresh_unless_ninja() {
  if [[ -f "$1/CMakeCache.txt" ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$1/CMakeCache.txt"; then
    echo "--fresh"
  fi
}
# Every test build needs every tool: nothing may be left out for want of one.
required=(-DTANDRA_REQUIRE_TOOLS=ON)

echo "== Without SDCC, GoogleTest and Google Benchmark (configuring only)"
rm -rf build-minimal && mkdir build-minimal
cmake -S . -B build-minimal --no-warn-unused-cli -DCMAKE_DISABLE_FIND_PACKAGE_SDCC=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  >build-minimal/configure.log || { cat build-minimal/configure.log; exit 1; }
echo "configured"

echo "== Fuzzing (bounded runs, fixed seeds) and sanitizers, one clang build"
# Optimised as the sanitizers' guides advise (-O1, line tables for the reports' stacks); the core's
# checking variants are left to the release build, where they run over the same sources.
cmake -S . -B build-fuzz $(fresh_unless_ninja build-fuzz) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" -DTANDRA_CORE_VARIANTS=OFF \
  -DTANDRA_FUZZ=ON -DTANDRA_SANITIZE=ON "${required[@]}"
cmake --build build-fuzz -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan_suppressions.txt":print_suppressions=0 \
  ctest --test-dir build-fuzz --output-on-failure --timeout 600 -j"$jobs"

echo "== Without Qt (the emulator libraries and their tests build with no Qt at all)"
# Their test programs are run by the release suite below: adding Qt to the configuration builds
# the window and its tests and leaves these as they are.
cmake -S . -B build $(fresh_unless_ninja build) -DCMAKE_BUILD_TYPE=Release -DTANDRA_SHELL=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
  "${required[@]}"
cmake --build build -j"$jobs"

echo "== Release (the same folder with Qt: what the step before built is not built again)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTANDRA_SHELL=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=OFF \
  "${required[@]}"
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"
