#!/usr/bin/env bash
# Builds the static libraries of the whole system from Debian's source
# packages, for both Windows targets, into $COMPANIONS_CACHE/deps/<arch>.
#
# Each library is rebuilt only when its source version or its recipe (the
# build function below) changes: the stamp file holds both.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

SRC_ROOT=$COMPANIONS_CACHE/src
BUILD_ROOT=$COMPANIONS_CACHE/build
JOBS=$(nproc)

# zlib is pinned to the release version: the mirror does not always carry the
# sources of the security update.
declare -A PINNED=([zlib]=1:1.2.13.dfsg-1)

# The newest source version apt knows for a package.
source_version() {
  local name=$1
  if [ -n "${PINNED[$name]:-}" ]; then echo "${PINNED[$name]}"; return; fi
  local best="" v
  for v in $(apt-cache showsrc --only-source "$name" 2>/dev/null | awk '/^Version:/ {print $2}'); do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  [ -n "$best" ] || die "no source package '$name' (are deb-src lists enabled?)"
  echo "$best"
}

# Downloads and unpacks a source package with Debian's patches applied;
# prints the source folder.
fetch_source() {
  local name=$1 version=$2 dir=$SRC_ROOT/$1-${2#*:}
  if [ ! -f "$dir/.unpacked" ]; then
    local dl=$SRC_ROOT/download/$name-${version#*:}
    rm -rf "$dir" "$dl" && mkdir -p "$dl"
    # apt checks the files against the signed Sources list; its notes and
    # dpkg-source's signature warnings are noise here.
    (cd "$dl" && apt-get source -qq --download-only "$name=$version" >"$dl.log" 2>&1) \
      || { cat "$dl.log" >&2; die "could not download the source of $name $version"; }
    dpkg-source -x "$dl"/*.dsc "$dir" >>"$dl.log" 2>&1 \
      || { cat "$dl.log" >&2; die "could not unpack the source of $name $version"; }
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# --- recipes: each runs in an empty build folder with $src, $prefix, $triple set ---

build_libogg() {
  "$src/configure" -q --host="$triple" --prefix="$prefix" --disable-shared --enable-static \
    CC="$triple-gcc-posix" >/dev/null
  make -s -j"$JOBS" >/dev/null && make -s install >/dev/null
}

build_libtheora() {
  # The +dfsg tarball lacks the documents that doc/ builds; only the library is needed.
  grep -q '^SUBDIRS = lib include doc tests m4 $(EXAMPLES_DIR)$' "$src/Makefile.in" \
    || grep -q '^SUBDIRS = lib include$' "$src/Makefile.in" \
    || die "libtheora: Makefile.in SUBDIRS line not as expected"
  sed -i 's/^SUBDIRS = lib include doc tests m4 $(EXAMPLES_DIR)$/SUBDIRS = lib include/' "$src/Makefile.in"
  "$src/configure" -q --host="$triple" --prefix="$prefix" --disable-shared --enable-static \
    --disable-encode --disable-examples --disable-spec --disable-oggtest --disable-vorbistest \
    --disable-sdltest --with-ogg="$prefix" CC="$triple-gcc-posix" >/dev/null
  make -s -j"$JOBS" >/dev/null && make -s install >/dev/null
}

build_libvpx() {
  local target=x86-win32-gcc
  [ "$arch" = x86_64 ] && target=x86_64-win64-gcc
  CROSS="$triple-" CC="$triple-gcc-posix" CXX="$triple-g++-posix" \
  "$src/configure" --target=$target --prefix="$prefix" --enable-static --disable-shared \
    --disable-vp9 --disable-vp8-encoder --enable-vp8-decoder --disable-examples --disable-tools \
    --disable-docs --disable-unit-tests --disable-webm-io --disable-libyuv \
    --disable-install-bins --disable-install-srcs --as=nasm >/dev/null
  make -s -j"$JOBS" >/dev/null 2>&1 && make -s install >/dev/null 2>&1
}

cmake_cross() {
  cmake -S "$1" -B . -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/toolchain-$arch.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    "${@:2}" >/dev/null
}

build_log4cplus() {
  cmake_cross "$src" -DUNICODE=OFF -DLOG4CPLUS_BUILD_TESTING=OFF -DWITH_UNIT_TESTS=OFF \
    -DLOG4CPLUS_BUILD_LOGGINGSERVER=OFF -DLOG4CPLUS_ENABLE_DECORATED_LIBRARY_NAME=OFF \
    -DLOG4CPLUS_ENABLE_THREAD_POOL=OFF
  ninja >/dev/null && ninja install >/dev/null
}

build_libwebp() {
  cmake_cross "$src" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF \
    -DWEBP_BUILD_EXTRAS=OFF -DWEBP_UNICODE=OFF
  ninja webpdecoder >/dev/null
  # Its install step wants every target: copy what the decoder needs.
  mkdir -p "$prefix/include/webp" "$prefix/lib"
  cp libwebpdecoder.a "$prefix/lib/"
  cp "$src/src/webp/decode.h" "$src/src/webp/types.h" "$prefix/include/webp/"
}

build_libyuv() {
  # Without SSE2 enabled, libyuv's headers turn off every x86 fast path on i686.
  local simd=""
  [ "$arch" = i686 ] && simd="-msse2"
  cmake_cross "$src" -DTEST=OFF -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON \
    -DCMAKE_C_FLAGS="$simd" -DCMAKE_CXX_FLAGS="$simd"
  ninja yuv >/dev/null
  local rows
  rows=$("$triple-nm" libyuv.a 2>/dev/null | grep -c 'I422ToARGBRow_SSSE3' || true)
  [ "$rows" -gt 0 ] || die "libyuv ($arch) was built without its SIMD row functions"
  mkdir -p "$prefix/include" "$prefix/lib"
  cp libyuv.a "$prefix/lib/"
  cp -r "$src/include/libyuv.h" "$src/include/libyuv" "$prefix/include/"
}

build_zlib() {
  # minizip's reading half, without decryption (unzip.c defines NOUNCRYPT).
  local m=$src/contrib/minizip
  "$triple-gcc-posix" -O2 -c "$m/unzip.c" "$m/ioapi.c"
  "$triple-ar" rcs libminizip.a unzip.o ioapi.o
  mkdir -p "$prefix/include/minizip" "$prefix/lib"
  cp libminizip.a "$prefix/lib/"
  cp "$m/unzip.h" "$m/ioapi.h" "$prefix/include/minizip/"
}

build_googletest() {
  cmake_cross "$src" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  ninja >/dev/null && ninja install >/dev/null
}

# --- driver ---

DEPS=(libogg libtheora libvpx log4cplus libwebp libyuv zlib)
# GoogleTest is for the test programs; the main job (COMPANIONS_TESTS=OFF)
# builds none.
[ "$COMPANIONS_TESTS" = OFF ] || DEPS+=(googletest)

recipe_hash() { declare -f "build_$1" cmake_cross | sha1sum | cut -c1-12; }
stamp_of() { echo "$(deps_prefix "$2")/.built/$1"; }
is_built() {
  local stamp; stamp=$(stamp_of "$1" "$2")
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$3 $(recipe_hash "$1")" ]
}

build_one() {
  local name=$1 arch=$2 version=$3
  local prefix triple src
  is_built "$name" "$arch" "$version" && return
  prefix=$(deps_prefix "$arch"); triple=$(mingw_triple "$arch")
  if [ "$name" = googletest ]; then src=/usr/src/googletest
  else src=$SRC_ROOT/$name-${version#*:}; fi
  local dir=$BUILD_ROOT/$arch/$name log=$BUILD_ROOT/$arch/$name.log start
  rm -rf "$dir" && mkdir -p "$dir" "$prefix/.built"
  start=$(now)
  if ! (cd "$dir" && set -x && "build_$name") >"$log" 2>&1; then
    tail -n 40 "$log" >&2; die "$name ($arch) failed; full log: $log"
  fi
  printf '[%s] built %-10s %-7s %-28s %s s\n' "$(date +%H:%M:%S)" "$name" "$arch" "$version" "$(( $(now) - start ))"
  echo "$version $(recipe_hash "$name")" > "$(stamp_of "$name" "$arch")"
  rm -rf "$dir"
}

declare -A VERSION
for name in "${DEPS[@]}"; do
  if [ "$name" = googletest ]; then
    VERSION[$name]=$(dpkg-query -W -f='${Version}' googletest)
    continue
  fi
  VERSION[$name]=$(source_version "$name")
  for arch in "${WINDOWS_ARCHS[@]}"; do
    is_built "$name" "$arch" "${VERSION[$name]}" || { fetch_source "$name" "${VERSION[$name]}" >/dev/null; break; }
  done
done

# The two targets build side by side: much of each library's build is its
# configure script, which keeps one core busy, so one target alone leaves the
# other core idle. Each target builds its libraries in order (libtheora needs
# libogg).
build_target() {
  local name
  for name in "${DEPS[@]}"; do
    build_one "$name" "$1" "${VERSION[$name]}"
  done
}
pids=()
for arch in "${WINDOWS_ARCHS[@]}"; do
  build_target "$arch" & pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ $failed = 0 ] || die "the dependencies could not be built (see above)"
