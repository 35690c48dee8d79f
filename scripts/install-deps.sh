#!/usr/bin/env bash
# Installs the Debian packages the build, the asset generator and the tests need, when missing.
# --peers adds what the reference kit's other frameworks need (make bench-peers): LÖVE and SFML.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git clang-format
  libsdl2-dev libsdl2-mixer-dev libbox2d-dev rapidjson-dev libpugixml-dev libsqlite3-dev
  libfreetype-dev libpng-dev libgles-dev libegl-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pil python3-numpy lame
  fonts-dejavu-core fonts-liberation fonts-lato
  desktop-file-utils appstream lintian file xz-utils
  clang-14 libclang-rt-14-dev strace util-linux xvfb xauth
  x11-utils
)
[ "${1:-}" = "--peers" ] && packages+=(love libsfml-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
