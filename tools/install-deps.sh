#!/usr/bin/env bash
# Installs the Debian packages the build, the voice data and the tests need, only those missing.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libsdl2-ttf-dev libpulse-dev libdbus-1-dev fonts-dejavu-core espeak-ng libespeak-ng-dev libsamplerate0-dev
          speech-dispatcher libspeechd-dev speech-dispatcher-espeak-ng python3-speechd
          wbrazilian clang-format python3
          xvfb xdotool tmux pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus libx11-dev
          gettext manpages-pt-br brltty libbrlapi-dev dpkg-dev debhelper file lintian
          fenrir orca at-spi2-core dbus-daemon python3-gi gir1.2-gtk-3.0)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
