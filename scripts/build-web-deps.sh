#!/usr/bin/env bash
# Builds the libraries the game links, as static WebAssembly libraries for Emscripten, from
# Debian's own source packages (Emscripten's ports would download from elsewhere).
#
#   scripts/build-web-deps.sh            build what is missing or out of date, say where
#   scripts/build-web-deps.sh --prefix   only print the prefix's path (or where it would be)
#
# The prefix lives in the user's cache, named after the source versions, the compiler's
# version and web/icu-data.txt, so a fresh clone finds the libraries an earlier run built.
# Each library is stamped when it is done with a hash of the shell code that builds it (its
# build_ function and the helpers that function calls): changing how one library is built
# rebuilds that one only, and a run that stopped half-way picks up where it left off.
# Point the game's configure at it:
#   emcmake cmake -S . -B build-web -DRAFT_WEB=ON -DCMAKE_PREFIX_PATH=<prefix> \
#     -DCMAKE_FIND_ROOT_PATH=<prefix>
set -Eeuo pipefail

# Whatever stops the script says what it was and where, also a failure deep in a function
# or a command's substitution; once the builds have begun, also where their logs are.
logs=""
on_error() {
  local status=$? command="$1" line="$2"
  echo "build-web-deps: line $line: '$command' failed (exit $status)${logs:+; the build logs are under $logs}" >&2
}
trap 'on_error "$BASH_COMMAND" "$LINENO"' ERR

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-4}"
# shellcheck source=scripts/apt-get.sh
source "$root/scripts/apt-get.sh"

# --- what the build needs on this machine ---------------------------------------------

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

# deb-src for bookworm main, so `apt-get source` finds the packages below.
src_list=/etc/apt/sources.list.d/raft-web-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  echo "Adding bookworm's source packages to apt ($src_list)"
  $sudo tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt_get update -qq
fi

host_packages=(
  emscripten cmake ninja-build pkg-config dpkg-dev  # the compiler; apt-get source unpacks with dpkg-source
  autoconf automake libtool                          # libsodium's release is generated with autogen.sh
  tcl                                                # SQLite writes its one-file amalgamation with tclsh
  python3 libtomlplusplus-dev                        # ICU's data tools; toml++ is header-only
)
mapfile -t missing < <(apt_missing "${host_packages[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- the prefix ------------------------------------------------------------------------

# Source package names, in build order (a library before what links it).
sources=(freetype libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer libsodium sqlite3 icu
         fmtlib spdlog glm cli11 nlohmann-json3)

# The first version apt lists. awk reads to the end: one that left at the first match
# would fail the pipeline with apt-cache's broken pipe.
version_of() {
  { apt-cache showsrc --only-source "$1" 2>/dev/null || true; } | awk '/^Version:/ && !found { print $2; found = 1 }'
}

declare -A versions
key_text="$(sha256sum "$root"/web/icu-data.txt | cut -d' ' -f1)"
# Only the first line of the compiler's version; read whole, as `| head -1` would leave
# emcc writing the rest into a closed pipe, which fails the script on a busy machine.
if ! emcc_version="$(emcc --version 2>/dev/null)"; then
  echo "build-web-deps: 'emcc --version' failed; is the emscripten package installed?" >&2
  exit 1
fi
key_text+=" ${emcc_version%%$'\n'*}"
for s in "${sources[@]}"; do
  v="$(version_of "$s")"
  if [ -z "$v" ]; then
    echo "build-web-deps: apt knows no source package '$s' (is the deb-src line there?)" >&2
    exit 1
  fi
  versions[$s]="$v"
  key_text+=" $s=$v"
done
key_text+=" toml++=$(dpkg-query -W -f='${Version}' libtomlplusplus-dev)"
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
prefix="${RAFT_WEB_DEPS_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/raft-web-deps/$key}"

if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix"
  exit 0
fi
scratch="${TMPDIR:-/tmp}/raft-web-deps-$key"

export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# The compiler's JavaScript tools run under the machine's node, which looks for Debian's node
# modules only when told; configure scripts run their test programs under it too, and
# node's own fetch would take the .wasm file's path for an address.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
              -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
              -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_LIBDIR=lib)

# Unpacks a source package (with Debian's patches) into the scratch folder; prints its path.
fetch() {
  local name="$1" upstream="${versions[$1]#*:}"
  upstream="${upstream%-*}"
  local dir="$scratch/src/$name-$upstream"
  if [ ! -d "$dir" ]; then
    mkdir -p "$scratch/src"
    (cd "$scratch/src" && apt-get source -qq "$name=${versions[$name]}" >/dev/null 2>&1) || {
      echo "build-web-deps: apt-get source $name failed" >&2
      exit 1
    }
  fi
  echo "$dir"
}

cmake_build() {
  local src="$1" build="$2"
  shift 2
  emcmake cmake -S "$src" -B "$build" "${cmake_common[@]}" "$@" >"$build.log" 2>&1
  cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1
  cmake --install "$build" >>"$build.log" 2>&1
}

# Writes a pkg-config file for a library that brings none of its own (or none for a
# static build); the fourth argument names the packages it needs.
write_pc() {
  local name="$1" version="$2" libs="$3" requires="${4:-}"
  cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: $name
Description: $name for the web build
Version: $version
Requires: $requires
Cflags: -I\${includedir} -I\${includedir}/SDL2
Libs: $libs
EOF
}

build_freetype() {
  local src
  src="$(fetch freetype)"
  cmake_build "$src" "$scratch/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libsdl2() {
  local src
  src="$(fetch libsdl2)"
  cmake_build "$src" "$scratch/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_libsdl2-ttf() {
  local src
  src="$(fetch libsdl2-ttf)"
  cmake_build "$src" "$scratch/sdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF
  # Its build writes a .pc file only for a shared library.
  write_pc SDL2_ttf "${versions[libsdl2-ttf]}" "-L\${libdir} -lSDL2_ttf" "sdl2 freetype2"
}

# The game opens SDL_image at run time and needs only its header, so only that is
# installed; its .pc file carries no library to link.
build_libsdl2-image() {
  local src
  src="$(fetch libsdl2-image)"
  mkdir -p "$prefix/include/SDL2"
  cp "$src/SDL_image.h" "$prefix/include/SDL2/"
  write_pc SDL2_image "${versions[libsdl2-image]}" ""
}

# The game plays PCM clips it synthesises itself: no music formats, so no codecs and
# nothing else to link.
build_libsdl2-mixer() {
  local src
  src="$(fetch libsdl2-mixer)"
  cmake_build "$src" "$scratch/sdl2-mixer" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=OFF
  # Its build writes a .pc file only for a shared library.
  write_pc SDL2_mixer "${versions[libsdl2-mixer]}" "-L\${libdir} -lSDL2_mixer" sdl2
}

build_libsodium() {
  local src
  src="$(fetch libsodium)"
  (
    cd "$src"
    [ -x configure ] || ./autogen.sh -s >"$scratch/sodium.log" 2>&1
    # No assembly and no threads in the browser; the stack protector has no runtime there.
    emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static --disable-asm \
      --without-pthreads --disable-ssp --disable-pie >>"$scratch/sodium.log" 2>&1
    emmake make -j "$jobs" install >>"$scratch/sodium.log" 2>&1
  )
}

build_sqlite3() {
  local src
  src="$(fetch sqlite3)"
  local build="$scratch/sqlite3"
  mkdir -p "$build"
  # The amalgamation is written by the build machine's tools; only it is cross-compiled.
  (
    cd "$build"
    [ -f Makefile ] || "$src/configure" >"$build.log" 2>&1
    make sqlite3.c >>"$build.log" 2>&1
    # One thread in the browser; no extensions to load from files.
    emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
      >>"$build.log" 2>&1
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
    cp sqlite3.h sqlite3ext.h "$prefix/include/"
  )
  write_pc sqlite3 "${versions[sqlite3]%-*}" "-L\${libdir} -lsqlite3"
}

# Prints the items of ICU's data that web/icu-data.txt keeps, of those listed in $1.
icu_kept_items() {
  local -a locales=() trees=() items=()
  local word arg
  while read -r word arg _; do
    case "$word" in
      locale) locales+=("$arg") ;;
      tree) trees+=("$arg") ;;
      item) items+=("$arg") ;;
    esac
  done < <(grep -v '^[[:space:]]*#' "$root/web/icu-data.txt")
  local name tree base p keep
  while read -r name; do
    keep=0
    if [[ $name == */* ]]; then
      tree="${name%%/*}" base="${name#*/}"
    else
      tree="." base="$name"
    fi
    for p in "${items[@]}"; do
      # shellcheck disable=SC2053  # the item is a glob
      [[ $name == $p ]] && keep=1
    done
    if [ "$tree" != . ] && [[ " ${trees[*]} " == *" $tree "* ]] && [[ $base == root.res || $base == pool.res ]]; then
      keep=1
    fi
    if [ "$tree" = . ] || [[ " ${trees[*]} " == *" $tree "* ]]; then
      for p in "${locales[@]}"; do
        [[ $base == "$p.res" || $base == "$p"_*.res ]] && keep=1
      done
    fi
    if [ $keep = 1 ]; then
      echo "$name"
    fi
  done <"$1"
}

# ICU cross-compiles with its tools built for this machine first. Its data is the compiled
# archive cut down to web/icu-data.txt, linked in as a static library.
build_icu() {
  local src host="$scratch/icu-host" web="$scratch/icu-web" data="$scratch/icu-data"
  src="$(fetch icu)/source"
  local -a features=(--disable-tests --disable-samples --disable-extras --disable-icuio
                     --disable-layoutex)
  mkdir -p "$host" "$web/lib" "$web/bin" "$data/index"
  (
    cd "$host"
    [ -f Makefile ] || "$src/configure" "${features[@]}" >"$host.log" 2>&1
    make -j "$jobs" >>"$host.log" 2>&1
  )
  (
    cd "$web"
    # ICU knows no Emscripten platform; its Linux rules fit.
    [ -f Makefile ] || CFLAGS=-O2 CXXFLAGS=-O2 emconfigure "$src/configure" \
      --host=wasm32-unknown-linux-gnu --with-cross-build="$host" --prefix="$prefix" \
      --enable-static --disable-shared --disable-tools --with-data-packaging=static \
      "${features[@]}" >"$web.log" 2>&1
    for dir in stubdata common i18n; do
      emmake make -j "$jobs" -C "$dir" >>"$web.log" 2>&1
    done
    emmake make -C common install-local >>"$web.log" 2>&1
    emmake make -C i18n install-local >>"$web.log" 2>&1
  )
  local tools="$host/bin" major
  major="$(sed -n 's/^#define U_ICU_VERSION_MAJOR_NUM \([0-9]*\).*/\1/p' "$src/common/unicode/uvernum.h")"
  local archive="$src/data/in/icudt${major}l.dat"
  export LD_LIBRARY_PATH="$host/lib"
  "$tools/icupkg" -l "$archive" >"$data/all.txt"
  icu_kept_items "$data/all.txt" >"$data/kept.txt"
  grep -v -x -F -f "$data/kept.txt" "$data/all.txt" >"$data/dropped.txt"
  mkdir -p "$data/out"
  "$tools/icupkg" -r "$data/dropped.txt" "$archive" "$data/out/icudt${major}l.dat" >>"$data.log" 2>&1
  # The list of locales ICU reports as available must name only those that are left.
  {
    echo 'res_index:table(nofallback) {'
    echo '  InstalledLocales {'
    grep -E '^[a-z]{2,3}(_[A-Za-z0-9_]+)?\.res$' "$data/kept.txt" | grep -v -x -e root.res -e pool.res \
      | sed -e 's/\.res$//' -e 's/.*/    &{""}/' | sort
    echo '  }'
    echo '}'
  } >"$data/index/res_index.txt"
  "$tools/genrb" -q -k -d "$data/index" "$data/index/res_index.txt" >>"$data.log" 2>&1
  "$tools/icupkg" -s "$data/index" -a res_index.res "$data/out/icudt${major}l.dat" >>"$data.log" 2>&1
  # The data's symbol is named after the file: icudt72_dat, the name ICU looks for.
  cp "$data/out/icudt${major}l.dat" "$data/icudt${major}.dat"
  "$tools/genccode" -d "$data" "$data/icudt${major}.dat" >>"$data.log" 2>&1
  unset LD_LIBRARY_PATH
  emcc -O2 -I"$src/common" -c "$data/icudt${major}_dat.c" -o "$data/icudata.o"
  rm -f "$prefix/lib/libicudata.a"
  emar rcs "$prefix/lib/libicudata.a" "$data/icudata.o"
  cp "$data/out/icudt${major}l.dat" "$prefix/lib/"
  # A cut that left a needed item out shows only when a format is set up: try one.
  cat >"$data/check.cpp" <<'EOF'
#include <cstdio>
#include <memory>
#include <string>
#include <unicode/numfmt.h>
int main() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale("de", "DE"), UNUM_DECIMAL, status));
    if (U_FAILURE(status)) {
        std::printf("%s\n", u_errorName(status));
        return 1;
    }
    icu::UnicodeString text;
    std::string out;
    format->format(1234.5, text).toUTF8String(out);
    std::printf("%s\n", out.c_str());
}
EOF
  em++ -O1 -I"$prefix/include" "$data/check.cpp" -L"$prefix/lib" -licui18n -licuuc -licudata \
    -o "$data/check.js" >>"$data.log" 2>&1
  local formatted
  formatted="$(node "$data/check.js" 2>&1 || true)"
  if [ "$formatted" != "1.234,5" ]; then
    echo "build-web-deps: the cut ICU data formats 1234.5 in de-DE as '$formatted'" >&2
    return 1
  fi
  local version="${versions[icu]%-*}"
  write_pc icu-uc "$version" "-L\${libdir} -licuuc -licudata"
  write_pc icu-i18n "$version" "-L\${libdir} -licui18n" icu-uc
}

build_fmtlib() {
  local src
  src="$(fetch fmtlib)"
  cmake_build "$src" "$scratch/fmt" -DFMT_TEST=OFF -DFMT_DOC=OFF
}

build_spdlog() {
  local src
  src="$(fetch spdlog)"
  cmake_build "$src" "$scratch/spdlog" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF \
    -DSPDLOG_BUILD_TESTS=OFF -DSPDLOG_BUILD_BENCH=OFF
}

build_glm() {
  local src
  src="$(fetch glm)"
  cmake_build "$src" "$scratch/glm" -DGLM_TEST_ENABLE=OFF -DBUILD_TESTING=OFF
}

build_cli11() {
  local src
  src="$(fetch cli11)"
  cmake_build "$src" "$scratch/cli11" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
    -DCLI11_BUILD_DOCS=OFF
}

build_nlohmann-json3() {
  local src
  src="$(fetch nlohmann-json3)"
  cmake_build "$src" "$scratch/json" -DJSON_BuildTests=OFF
}

# Header-only and not kept as a source package in the archive we reach: Debian's headers.
build_tomlplusplus() {
  cp -r /usr/include/toml++ "$prefix/include/"
  write_pc tomlplusplus "$(dpkg-query -W -f='${Version}' libtomlplusplus-dev)" ""
}

# Helpers a build_ function may call; a change to one rebuilds the libraries that call it.
helpers=(fetch cmake_build write_pc icu_kept_items)

# A hash of the shell code that builds library $1, written into its stamp.
recipe_of() {
  local body helper
  body="$(declare -f "build_$1")"
  {
    echo "$body"
    for helper in "${helpers[@]}"; do
      if [[ $body == *"$helper "* ]]; then
        declare -f "$helper"
      fi
    done
    if [[ $body == *"cmake_build "* ]]; then
      declare -p cmake_common
    fi
  } | sha256sum | cut -d' ' -f1
}

declare -A recipes
stale=()
for s in "${sources[@]}" tomlplusplus; do
  recipes[$s]="$(recipe_of "$s")"
  if [ "$(cat "$prefix/.stamps/$s" 2>/dev/null)" != "${recipes[$s]}" ]; then
    stale+=("$s")
  fi
done
if [ ${#stale[@]} -eq 0 ]; then
  echo "Web libraries already built: $prefix"
  exit 0
fi

mkdir -p "$prefix/.stamps" "$prefix/lib/pkgconfig" "$prefix/include" "$scratch"
times_file="$prefix/build-times.txt"
logs="$scratch"

for s in "${stale[@]}"; do
  echo "Building $s ${versions[$s]:-} ..."
  start=$SECONDS
  rm -f "$prefix/.stamps/$s"
  "build_$s"
  echo "$s $((SECONDS - start))s" >>"$times_file"
  echo "  $s: $((SECONDS - start)) s"
  echo "${recipes[$s]}" >"$prefix/.stamps/$s"
done

rm -rf "$scratch"
echo "Web libraries built: $prefix"
