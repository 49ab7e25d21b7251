#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, short runs of every fuzz target, and the
# Debian package (as root). A later run rebuilds only what changed (ccache, when installed,
# keeps the compilations of every build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
JOBS=$(nproc)
export KELMAR_BACKEND=headless
started=$(date +%s)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "== include arrows between folders"
bash tools/include-arrows.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j "$JOBS"
echo "== tests"
ctest --test-dir build --output-on-failure -j "$JOBS"

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELMAR_SANITIZE=ON -DKELMAR_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build-asan -j "$JOBS"
# Most of the sanitizer run is its end-to-end tests waiting on real time (sound played at its
# pace, servers, terminals, windows): it runs beside the fuzz targets' build and runs, which
# keep the cores busy meanwhile. The tests hold at that load (tools/test-at-load.sh checks it).
echo "== tests under sanitizers (beside the fuzz targets; log in build-asan/tests.log)"
(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" >build-asan/tests.log 2>&1) &
sanitized=$!

echo "== fuzz targets (short runs)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELMAR_FUZZ=ON -DKELMAR_TESTS=OFF -DKELMAR_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$JOBS"
bash tools/run-fuzzers.sh build-fuzz/bin "${KELMAR_FUZZ_SECONDS:-20}"

if ! wait "$sanitized"; then
  grep -v '^ *Start ' build-asan/tests.log | tail -n 200
  echo "== tests under sanitizers failed (the whole log: build-asan/tests.log)"
  exit 1
fi
tail -n 3 build-asan/tests.log
echo "== the Debian package: made, lintian, installed, used, removed, purged (as root)"
bash tools/package-test.sh
echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
elapsed=$(($(date +%s) - started))
echo "== all tests passed in $((elapsed / 60)) min $((elapsed % 60)) s"
