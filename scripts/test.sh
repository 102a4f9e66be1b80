#!/usr/bin/env bash
# Builds Tandra and runs every test: a bounded fuzz run of the cartridge loader and machine,
# the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, the emulator's own
# suite built without Qt, then the whole suite on the release build, with the checks of the
# installed files and the Debian package (its summary line closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

echo "== Fuzzing (bounded run, fixed seed)"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTANDRA_FUZZ=ON
cmake --build build-fuzz -j"$jobs"
ctest --test-dir build-fuzz --output-on-failure --timeout 600

echo "== Sanitizers"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDRA_SANITIZE=ON -DTANDRA_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --timeout 300 -j"$jobs"

echo "== Without Qt (the emulator libraries and their tests build and pass with no Qt at all)"
cmake -S . -B build-noqt -DCMAKE_BUILD_TYPE=Release -DTANDRA_SHELL=OFF -DTANDRA_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
cmake --build build-noqt -j"$jobs"
ctest --test-dir build-noqt --output-on-failure --timeout 300 -j"$jobs"

echo "== Release"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"
