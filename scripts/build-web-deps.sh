#!/usr/bin/env bash
# Builds the web build's libraries (SDL2, SDL2_mixer, Box2D, FreeType, libpng, zlib, SQLite,
# pugixml, RapidJSON's headers) with emscripten from their Debian source packages, into a cache
# outside the checkout keyed by the source versions, the emscripten version and this script.
# A finished cache is reused as it is; prints the prefix on its last line of output.
#   ZORVANE_WEB_CACHE  cache root (default $XDG_CACHE_HOME or ~/.cache, then zorvane/web-deps)
#   JOBS               parallel compile jobs (default: nproc)
# Needs the --web set of scripts/install-deps.sh (emscripten, dpkg-dev, tcl, a deb-src entry).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache_root="${ZORVANE_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/zorvane/web-deps}"
jobs="${JOBS:-$(nproc)}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Debian source package, in build order (zlib before libpng and FreeType, SDL2 before the mixer).
sources=(zlib libpng1.6 freetype libsdl2 libsdl2-mixer box2d pugixml sqlite3 rapidjson)

say() { echo "[web-deps] $*" >&2; }

# The version apt-get source would fetch, read from the .dsc name it prints (no download).
source_version() {
  apt-get source --print-uris -qq "$1" 2>/dev/null | awk -v p="$1" '$2 ~ "\\.dsc$" {
      sub("^" p "_", "", $2); sub("\\.dsc$", "", $2); print $2; exit }'
}

versions=""
for s in "${sources[@]}"; do
  v="$(source_version "$s")"
  [ -n "$v" ] || { say "no source package for $s: run scripts/install-deps.sh --web (adds the deb-src entry)"; exit 1; }
  versions+="$s=$v "
done
emcc_version="$(emcc -dumpversion 2>/dev/null)"
key="$(printf '%s emcc=%s %s' "$versions" "$emcc_version" "$(sha256sum "$0" | cut -c1-64)" | sha256sum | cut -c1-16)"
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
  say "reusing $prefix"
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
flock -n 9 || { say "another build holds $cache_root/.lock: waiting for it"; flock 9; }
if [ -f "$prefix/.complete" ]; then
  say "reusing $prefix (built meanwhile)"
  echo "$prefix"
  exit 0
fi
say "building into $prefix ($versions emcc $emcc_version, $jobs jobs)"
work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"/{include,lib}
start=$(date +%s)

fetch() { # $1 = source package; extracts it under $work and prints the folder
  (cd "$work" && apt-get source -qq "$1" >"$work/$1-fetch.log" 2>&1) || {
    cat "$work/$1-fetch.log" >&2
    exit 1
  }
  find "$work" -maxdepth 1 -mindepth 1 -type d -name "$2*" | head -1
}

step() { # $1 = label, rest = command; the log goes to a file, shown when the step fails
  local label="$1" log="$work/$(echo "$1" | tr ' /' '__').log"
  shift
  say "  $label"
  "$@" >"$log" 2>&1 || {
    tail -40 "$log" >&2
    say "failed: $label (log: $log)"
    exit 1
  }
}

cm() { # emcmake cmake configure + build + install for a source folder
  local src="$1" name="$2"
  shift 2
  step "$name: configure" emcmake cmake -S "$src" -B "$src/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  step "$name: build" cmake --build "$src/build-web" -j "$jobs"
  step "$name: install" cmake --install "$src/build-web"
}

n=0
total=${#sources[@]}
next() { n=$((n + 1)); say "$n/$total $1"; }

next "zlib"
src="$(fetch zlib zlib-)"
(cd "$src" && step "zlib: configure" emconfigure ./configure --static --prefix="$prefix")
(cd "$src" && step "zlib: build" emmake make -j "$jobs" libz.a)
cp "$src/libz.a" "$prefix/lib/" && cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"

zlib_args=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")

next "libpng"
src="$(fetch libpng1.6 libpng1.6-)"
cm "$src" libpng "${zlib_args[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON

next "freetype"
src="$(fetch freetype freetype-)"
cm "$src" freetype "${zlib_args[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

next "SDL2"
src="$(fetch libsdl2 libsdl2-)"
cm "$src" SDL2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF

next "SDL2_mixer"
src="$(fetch libsdl2-mixer libsdl2-mixer-)"
cm "$src" SDL2_mixer -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF

next "box2d"
src="$(fetch box2d box2d-)"
cm "$src" box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

next "pugixml"
src="$(fetch pugixml pugixml-)"
cm "$src" pugixml -DPUGIXML_BUILD_TESTS=OFF

next "sqlite3"
# The tree makes its single-file amalgamation with tclsh (natively), which emcc then compiles.
# No write-ahead log in the browser: with the rollback journal the store is one file between
# commits, which the page copies to IndexedDB whole.
src="$(fetch sqlite3 sqlite3-)"
(cd "$src" && step "sqlite3: configure (native, for the amalgamation)" ./configure --disable-tcl)
(cd "$src" && step "sqlite3: amalgamation" make -j "$jobs" sqlite3.c)
(cd "$src" && step "sqlite3: compile" emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 \
  -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DEFAULT_MEMSTATUS=0)
(cd "$src" && step "sqlite3: archive" emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o)
cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$prefix/include/"

next "rapidjson (headers)"
src="$(fetch rapidjson rapidjson-)"
cp -r "$src/include/rapidjson" "$prefix/include/"

echo "$versions emcc=$emcc_version" >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
say "done in $(($(date +%s) - start)) s: $prefix"
echo "$prefix"
