#!/usr/bin/env bash
# Builds what changed and runs the conversion program with the data the build produced beside it
# (build/share/kelmar), unless the user's own ~/.config/kelmar/KELMAR.INI, the system's
# /etc/kelmar or $KELMAR_WINDIR comes first (docs/configuration.md). On a checkout that is built
# and current it asks no package manager and configures nothing: the packages are checked again
# only when tools/install-deps.sh changed, CMake configures again by itself when a build file
# changed, and ninja finds nothing to do. Only the program and its data are built (the tests are
# tools/test.sh's).
set -euo pipefail
cd "$(dirname "$0")/.."
stamp=build/.packages-checked
if [ ! -f "$stamp" ] || [ tools/install-deps.sh -nt "$stamp" ]; then
  bash tools/install-deps.sh
  mkdir -p build
  touch "$stamp"
fi
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$(nproc)" --target mutagraf voicedata mbrolavoice tts_data |
  { grep -v '^ninja: no work to do' || true; }
exec build/bin/mutagraf "$@"
