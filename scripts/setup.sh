#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds and tests with.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev libqt5svg5-dev
    libquazip1-qt5-dev libmodbus-dev libxml2-dev libxml2-utils libpcre2-dev
    gcc-arm-none-eabi libnewlib-arm-none-eabi binutils-arm-none-eabi
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
    lld fonts-liberation fonts-dejavu-core xvfb xauth openbox x11-utils wmctrl mbpoll zip unzip python3
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
