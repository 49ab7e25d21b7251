#!/usr/bin/env bash
# Installs what is missing, builds, and runs the conversion program with the voice data the build
# produced (unless KELMAR_WINDIR already names a configuration folder). The sample file and table
# are in build/share/kelmar (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
export KELMAR_WINDIR="${KELMAR_WINDIR:-$PWD/build/share/kelmar}"
exec build/bin/mutagraf "$@"
