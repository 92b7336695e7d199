#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need, when missing.
set -euo pipefail
packages=(
    cmake g++ ninja-build pkg-config
    libsqlite3-dev libicu-dev nlohmann-json3-dev libxml2-dev libcurl4-openssl-dev
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
    libx11-dev libxtst-dev libxi-dev libxfixes-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev lld
    fontconfig fonts-dejavu-core fonts-noto-color-emoji
    xvfb xauth xclip xdotool openbox trayer tk
    sqlite3
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
