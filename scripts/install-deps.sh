#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libavutil-dev libswscale-dev libswresample-dev libavcodec-dev
  libavformat-dev libavfilter-dev libavdevice-dev
  libsdl2-dev libsoundtouch-dev libsoundtouch1 libass-dev libass9
  ffmpeg xvfb xauth x11-utils imagemagick
  libx11-dev qt6-base-dev libgl-dev libjpeg62-turbo-dev libxtst-dev
  sox python3 clang openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
