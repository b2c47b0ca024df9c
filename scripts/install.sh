#!/usr/bin/env bash
# Installs every system and page package the build, the program and the tests need.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

debian_packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  libasio-dev libssl-dev openssl libcurl4-openssl-dev nlohmann-json3-dev libbrotli-dev
  libx11-dev libxext-dev libxrandr-dev libxfixes-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  chromium
  fonts-noto-color-emoji
  xvfb openbox x11-utils xdotool wmctrl imagemagick iproute2
  pulseaudio pulseaudio-utils
  g++-mingw-w64-x86-64-posix wine64
)

missing=()
for p in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The machine's Node.js may come with its own npm; Debian's npm only where none is there.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page packages and the voice service's, each only when its package files changed since the last install.
bash scripts/page-packages.sh web
bash scripts/page-packages.sh tests/voice-service
