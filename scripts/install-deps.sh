#!/usr/bin/env bash
# Installs the Debian packages the build, the asset generator and the tests need, when missing.
# --peers adds what the reference kit's other frameworks need (make bench-peers): LÖVE and SFML.
# --web adds the web build's toolchain and browser (make web, make web-test): emscripten, the tools
# that unpack and build Debian source packages, Chromium and its DevTools client; it also adds a
# deb-src entry (the same URIs, suites and key as the binary entries) so the web build's libraries
# can be built from their Debian sources (scripts/build-web-deps.sh).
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
  libcpp-httplib-dev libpqxx-dev libssl-dev postgresql
  x11-utils
)
[ "${1:-}" = "--peers" ] && packages+=(love libsfml-dev)
[ "${1:-}" = "--web" ] && packages+=(emscripten dpkg-dev tcl chromium python3-websocket brotli)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# deb-src twins of the machine's deb822 binary entries, written once.
add_source_entries() {
  local out=/etc/apt/sources.list.d/zorvane-deb-src.sources
  [ -f "$out" ] && return 0
  grep -qs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources && return 0
  local entries
  entries="$(awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb([ \n]|$)/ {
      gsub(/Types:[^\n]*/, "Types: deb-src"); print }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)"
  if [ -z "$entries" ] && [ -f /etc/apt/sources.list ]; then
    entries="$(sed -n 's/^deb /deb-src /p' /etc/apt/sources.list)"
    out=/etc/apt/sources.list.d/zorvane-deb-src.list
  fi
  [ -n "$entries" ] || { echo "install-deps: no apt entries to copy as deb-src" >&2; return 1; }
  echo "Adding deb-src entries ($out)"
  printf '%s\n' "$entries" | $sudo tee "$out" >/dev/null
  $sudo apt-get update -qq
}
[ "${1:-}" = "--web" ] && add_source_entries
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
