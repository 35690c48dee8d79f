#!/usr/bin/env bash
# Installs the game the way a player would and runs the installed copy headless from another folder.
#   check-install.sh BUILD_DIR prefix   cmake --install into a temporary prefix
#   check-install.sh BUILD_DIR deb      make the .deb with CPack and unpack it into a throw-away root
# Checks: the binary runs 300 frames of play from the installed assets (not the build tree's), keeps
# progress under $XDG_DATA_HOME/zorvane, and logs no missing asset; for the deb also lintian,
# desktop-file-validate and appstreamcli on the files it holds.
set -euo pipefail
build=$(cd "$1" && pwd)
mode=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case "$mode" in
  prefix)
    # As `make install` does it: the binary goes in stripped.
    cmake --install "$build" --prefix "$work/prefix" --strip > "$work/install.log"
    root="$work/prefix"
    binary=bin/zorvane
    file "$root/$binary" | grep -q ", stripped" || { echo "the installed binary is not stripped"; exit 1; }
    ;;
  deb)
    (cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
    deb=$(ls "$work"/package/zorvane_*.deb)
    echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"
    dpkg-deb --field "$deb" Depends
    if command -v lintian > /dev/null; then
      # Errors fail; warnings and notes are shown.
      lint=0
      lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1 || lint=$?
      grep -v "root privileges" "$work/lintian.log" || true
      [ "$lint" -eq 0 ] || { echo "lintian reported errors"; exit 1; }
    fi
    dpkg -x "$deb" "$work/root"
    root="$work/root/usr"
    binary=games/zorvane   # Debian keeps games there
    ;;
  *) echo "usage: $0 BUILD_DIR prefix|deb" >&2; exit 2 ;;
esac

app_id=org.zorvane.Zorvane
for f in $binary share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
         share/man/man6/zorvane.6.gz share/icons/hicolor/256x256/apps/$app_id.png \
         share/icons/hicolor/16x16/apps/$app_id.png share/zorvane/assets/manifest.json \
         share/doc/zorvane/copyright; do
  [ -e "$root/$f" ] || { echo "missing from the install: $f"; exit 1; }
done
command -v desktop-file-validate > /dev/null && desktop-file-validate "$root/share/applications/$app_id.desktop"
command -v appstreamcli > /dev/null && appstreamcli validate --no-net --explain "$root/share/metainfo/$app_id.metainfo.xml" > "$work/appstream.log" \
  || { [ -s "$work/appstream.log" ] && cat "$work/appstream.log"; command -v appstreamcli > /dev/null && exit 1; true; }

# Run it from elsewhere, with no way back to the build tree's assets.
mkdir -p "$work/elsewhere" "$work/xdg"
cd "$work/elsewhere"
env -u ZORVANE_ASSET_DIR XDG_DATA_HOME="$work/xdg" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$root/$binary" --headless --frames 300 --dt 0.0166667 --scene game --set LastYear=9999 \
  --screenshot "$work/shot.png" > "$work/run.log" 2>&1 || { cat "$work/run.log"; echo "the installed game failed"; exit 1; }
[ -s "$work/xdg/zorvane/settings.db" ] || { echo "progress was not kept under XDG_DATA_HOME/zorvane"; exit 1; }
[ -s "$work/shot.png" ] || { echo "no screenshot"; exit 1; }
if grep -E "not found|cannot open|missing" "$work/run.log"; then echo "the installed game missed files"; exit 1; fi
if grep -F "$build/assets" "$work/run.log"; then echo "the installed game read the build tree"; exit 1; fi
echo "installed game ($mode) ran 300 frames from $root"
