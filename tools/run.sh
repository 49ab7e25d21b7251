#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main program with the voice data the build
# produced (unless KELMAR_WINDIR already names a configuration folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
export KELMAR_WINDIR="${KELMAR_WINDIR:-$PWD/build/share/kelmar}"
PROGRAM=build/bin/mutagraf
[ -x "$PROGRAM" ] || PROGRAM=build/bin/crtdemo
exec "$PROGRAM" "$@"
