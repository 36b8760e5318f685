#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and run; with --test also those the
# tests, benchmarks, fuzzers and asset generators need. Safe to run again.
# Usage: tools/install-deps.sh [--test]
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libjsoncpp-dev libtinyxml2-dev zlib1g-dev libpng-dev libjpeg-dev libcurl4-openssl-dev
  libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  fontconfig libfontconfig-dev fonts-wqy-microhei
  openjdk-17-jdk-headless
)

test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin sox libsox-fmt-mp3 python3 python3-pil fonts-dejavu-core
  clang libclang-rt-14-dev strace
  postgresql openssl
  xvfb xauth imagemagick
)

if [ "${1:-}" = "--test" ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
