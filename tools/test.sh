#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and short runs of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
JOBS=$(nproc)
export KELMAR_BACKEND=headless

echo "== include arrows between folders"
bash tools/include-arrows.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
echo "== tests"
ctest --test-dir build --output-on-failure -j "$JOBS"

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELMAR_SANITIZE=ON -DKELMAR_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS"

echo "== fuzz targets (short runs)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELMAR_FUZZ=ON -DKELMAR_TESTS=OFF -DKELMAR_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$JOBS"
bash tools/run-fuzzers.sh build-fuzz/bin "${KELMAR_FUZZ_SECONDS:-20}"
echo "== the Debian package: made, lintian, installed, used, removed, purged (as root)"
bash tools/package-test.sh
echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "== all tests passed"
