#!/usr/bin/env bash
# Makes the Debian package build/package/kelmar_VERSION_ARCH.deb from the build folder (brought
# up to date first) with cpack, which takes everything the install() rules of the tree install,
# and checks it with lintian, which must find no error. Install it with
#   sudo apt-get install ./build/package/kelmar_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$(nproc)"
rm -f build/package/kelmar_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/package/kelmar_*.deb)
echo "== lintian $deb"
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "$deb"
