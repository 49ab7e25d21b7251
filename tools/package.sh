#!/usr/bin/env bash
# Makes the Debian package build/package/kelmar_VERSION_ARCH.deb with dpkg-buildpackage, from
# debian/ over the CMake build, and checks it with lintian, which must find no error and no
# warning. The package is built in a copy of the tree (build/package/src), so that nothing is
# written beside the checkout. Install it with
#   sudo apt-get install ./build/package/kelmar_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
out=build/package
rm -rf "$out"
mkdir -p "$out/src"
# The tree as it stands, edits not yet committed included; not the build folders nor git's.
tar --exclude=./.git --exclude=./build --exclude='./build-*' --exclude=__pycache__ -cf - . |
  tar -C "$out/src" -xf -
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
export DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
echo "== dpkg-buildpackage (log: $out/build.log)"
if ! (cd "$out/src" && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
fi
deb=$(ls "$out"/kelmar_*.deb)
echo "== lintian $deb"
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
echo "$deb"
