#!/usr/bin/env bash
# Builds the static libraries of the whole system from Debian's source
# packages, for both Windows targets, into $COMPANIONS_CACHE/deps/<arch>.
#
# Each library is built from the newest source version apt lists (security
# updates included). When that one cannot be downloaded, an older one is built
# with a loud warning, and deps/<arch>/.unfetched/<name> records the version
# that was missed and the CVEs its changelog names (dist/BUILDINFO shows it).
#
# Each library is rebuilt only when its source version or its recipe (the
# build function below, the source preparation and patches) changes: the
# stamp file deps/<arch>/.built/<name> holds both. deps/<arch>/.notices/<name>/
# keeps what the third-party notices of the deliverables need: the library
# files the recipe installed and the source's copyright (and patent grant).
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

SRC_ROOT=$COMPANIONS_CACHE/src
BUILD_ROOT=$COMPANIONS_CACHE/build
JOBS=$(nproc)
PATCHES=$PROJECT_ROOT/scripts/patches

# The cache appears as /companions-cache in file names compiled into the
# libraries (assertions, debug information), wherever it lives; the Windows
# builds map it the same way (cmake/WindowsTarget.cmake).
PREFIX_MAP="-ffile-prefix-map=$COMPANIONS_CACHE=/companions-cache"
if [ -d "$COMPANIONS_CACHE" ] && [ "$(realpath "$COMPANIONS_CACHE")" != "$COMPANIONS_CACHE" ]; then
  PREFIX_MAP="-ffile-prefix-map=$(realpath "$COMPANIONS_CACHE")=/companions-cache $PREFIX_MAP"
fi

# The source versions apt knows for a package, newest first.
source_versions() {
  local v i sorted=()
  for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u); do
    for i in "${!sorted[@]}"; do
      if dpkg --compare-versions "$v" gt "${sorted[$i]}"; then
        sorted=("${sorted[@]:0:$i}" "$v" "${sorted[@]:$i}"); v=""; break
      fi
    done
    [ -z "$v" ] || sorted+=("$v")
  done
  [ ${#sorted[@]} -gt 0 ] || die "no source package '$1' (are deb-src lists enabled?)"
  printf '%s\n' "${sorted[@]}"
}

# What the source preparation of a package depends on: its prepare function
# and its patches.
preparation_of() {
  declare -f "prepare_$1" 2>/dev/null || true
  cat "$PATCHES/$1"-*.patch 2>/dev/null || true
}

# Downloads a source package (once) and unpacks it with Debian's patches
# applied, then prepares it (prepare_<name>, once, before any build reads
# it). Fails quietly, keeping apt's messages in the download's log, when the
# source cannot be downloaded.
fetch_source() {
  local name=$1 version=$2 dir=$SRC_ROOT/$1-${2#*:} dl=$SRC_ROOT/download/$1-${2#*:}
  local prepared; prepared=$(preparation_of "$name" | sha1sum | cut -c1-12)
  [ "$(cat "$dir/.prepared" 2>/dev/null)" = "$prepared" ] && return 0
  if [ ! -f "$dl/.complete" ]; then
    rm -rf "$dl" && mkdir -p "$dl"
    # apt checks the files against the signed Sources list; its notes are noise here.
    (cd "$dl" && apt-get source -qq --download-only "$name=$version" >"$dl.log" 2>&1) || return 1
    touch "$dl/.complete"
  fi
  rm -rf "$dir"
  dpkg-source -x "$dl"/*.dsc "$dir" >>"$dl.log" 2>&1 \
    || { cat "$dl.log" >&2; die "could not unpack the source of $name $version"; }
  if declare -F "prepare_$name" >/dev/null; then
    (cd "$dir" && "prepare_$name") || die "could not prepare the source of $name $version"
  fi
  echo "$prepared" >"$dir/.prepared"
}

# The CVEs named in the changelog of <name> <newer> since <older>: from an
# installed binary package built from that source version, else from one
# downloaded (its .deb carries the changelog even where the source cannot be
# fetched). Prints them separated by ", ", or nothing when no changelog is found.
changelog_cves() {
  local name=$1 newer=$2 older=$3 pkg changelog="" tmp
  tmp=$(mktemp -d)
  for pkg in $(dpkg-query -W -f='${binary:Package} ${source:Package} ${source:Version}\n' 2>/dev/null |
               awk -v s="$name" -v v="$newer" '$2 == s && $3 == v {sub(/:.*/, "", $1); print $1}'); do
    if [ -f "/usr/share/doc/$pkg/changelog.Debian.gz" ]; then
      changelog=/usr/share/doc/$pkg/changelog.Debian.gz; break
    fi
  done
  if [ -z "$changelog" ]; then
    for pkg in $(apt-cache showsrc --only-source "$name" 2>/dev/null |
                 awk -v v="$newer" '/^Version:/ {ours = ($2 == v)} ours && /^Binary:/ {gsub(/,/, ""); $1 = ""; print; exit}'); do
      (cd "$tmp" && apt-get download -qq "$pkg=$newer" >/dev/null 2>&1) || continue
      dpkg-deb --fsys-tarfile "$tmp"/*.deb | tar -x -C "$tmp" --wildcards './usr/share/doc/*/changelog.Debian.gz' 2>/dev/null || true
      changelog=$(find "$tmp/usr/share/doc" -name changelog.Debian.gz 2>/dev/null | head -n 1 || true)
      [ -z "$changelog" ] || break
    done
  fi
  if [ -n "$changelog" ]; then
    zcat "$changelog" >"$tmp/changelog"
    dpkg-parsechangelog -l "$tmp/changelog" --since "$older" --to "$newer" -S Changes 2>/dev/null |
      grep -oE 'CVE-[0-9]{4}-[0-9]+' | sort -u | paste -sd, - | sed 's/,/, /g' || true
  fi
  rm -rf "$tmp"
}

# --- source preparation: runs once in a freshly unpacked source tree ---

prepare_libtheora() {
  # The +dfsg tarball lacks the documents that doc/ builds; only the library is needed.
  grep -q '^SUBDIRS = lib include doc tests m4 $(EXAMPLES_DIR)$' Makefile.in \
    || die "libtheora: Makefile.in SUBDIRS line not as expected"
  sed -i 's/^SUBDIRS = lib include doc tests m4 $(EXAMPLES_DIR)$/SUBDIRS = lib include/' Makefile.in
}

prepare_log4cplus() {
  # LOG4CPLUS_NETWORK=OFF: no appenders that log over the network and a host
  # name without Winsock, so that nothing linked needs ws2_32.
  patch -p1 --forward --quiet <"$PATCHES/log4cplus-without-network.patch"
}

# --- recipes: each runs in an empty build folder with $src, $prefix, $triple set ---

build_libogg() {
  # The map goes with the compiler: the package adds its own flags after CFLAGS.
  "$src/configure" -q --host="$triple" --prefix="$prefix" --disable-shared --enable-static \
    CC="$triple-gcc-posix $PREFIX_MAP" >/dev/null
  make -s -j"$JOBS" >/dev/null && make -s install >/dev/null
}

build_libtheora() {
  "$src/configure" -q --host="$triple" --prefix="$prefix" --disable-shared --enable-static \
    --disable-encode --disable-examples --disable-spec --disable-oggtest --disable-vorbistest \
    --disable-sdltest --with-ogg="$prefix" CC="$triple-gcc-posix $PREFIX_MAP" >/dev/null
  make -s -j"$JOBS" >/dev/null && make -s install >/dev/null
}

build_libvpx() {
  local target=x86-win32-gcc
  [ "$arch" = x86_64 ] && target=x86_64-win64-gcc
  CROSS="$triple-" CC="$triple-gcc-posix" CXX="$triple-g++-posix" \
  "$src/configure" --target=$target --prefix="$prefix" --enable-static --disable-shared \
    --disable-vp9 --disable-vp8-encoder --enable-vp8-decoder --disable-examples --disable-tools \
    --disable-docs --disable-unit-tests --disable-webm-io --disable-libyuv \
    --disable-install-bins --disable-install-srcs --as=nasm --extra-cflags="$PREFIX_MAP" >/dev/null
  make -s -j"$JOBS" >/dev/null 2>&1 && make -s install >/dev/null 2>&1
}

# CMake builds for the target; EXTRA_CFLAGS adds compiler flags.
cmake_cross() {
  local flags="$PREFIX_MAP ${EXTRA_CFLAGS:-}"
  cmake -S "$1" -B . -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/toolchain-$arch.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" "${@:2}" >/dev/null
}

build_log4cplus() {
  # Without the network appenders (see prepare_log4cplus). Not as a unity
  # build: its sources define macros that change what the headers included
  # after them compile to (syncprims.cxx's then loses its definitions).
  cmake_cross "$src" -DUNICODE=OFF -DLOG4CPLUS_BUILD_TESTING=OFF -DWITH_UNIT_TESTS=OFF \
    -DLOG4CPLUS_BUILD_LOGGINGSERVER=OFF -DLOG4CPLUS_ENABLE_DECORATED_LIBRARY_NAME=OFF \
    -DLOG4CPLUS_ENABLE_THREAD_POOL=OFF -DLOG4CPLUS_NETWORK=OFF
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
  EXTRA_CFLAGS=$simd cmake_cross "$src" -DTEST=OFF -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON
  ninja yuv >/dev/null
  local rows
  rows=$("$triple-nm" libyuv.a 2>/dev/null | grep -c 'I422ToARGBRow_SSSE3' || true)
  [ "$rows" -gt 0 ] || die "libyuv ($arch) was built without its SIMD row functions"
  mkdir -p "$prefix/include" "$prefix/lib"
  cp libyuv.a "$prefix/lib/"
  cp -r "$src/include/libyuv.h" "$src/include/libyuv" "$prefix/include/"
}

build_zlib() {
  # zlib itself (every C file at the top of its source) and minizip's reading
  # half from the same source, so that both carry the same fixes. unzip.c
  # defines NOUNCRYPT itself: no decryption.
  local cc="$triple-gcc-posix $PREFIX_MAP -O2" m=$src/contrib/minizip
  printf '%s\n' "$src"/*.c | xargs -P "$JOBS" -n 4 $cc -c
  [ "$(ls ./*.o | wc -l)" -ge 10 ] || die "zlib: fewer objects than expected"
  "$triple-ar" rcs libz.a ./*.o
  mkdir minizip && (cd minizip && $cc -I"$src" -c "$m/unzip.c" "$m/ioapi.c")
  "$triple-ar" rcs libminizip.a minizip/unzip.o minizip/ioapi.o
  mkdir -p "$prefix/include/minizip" "$prefix/lib"
  cp libz.a libminizip.a "$prefix/lib/"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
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

recipe_hash() {
  { declare -f "build_$1" cmake_cross; preparation_of "$1"; } | sha1sum | cut -c1-12
}
stamp_of() { echo "$(deps_prefix "$2")/.built/$1"; }
is_built() {
  local stamp; stamp=$(stamp_of "$1" "$2")
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$3 $(recipe_hash "$1")" ]
}
built_everywhere() {
  local arch
  for arch in "${WINDOWS_ARCHS[@]}"; do is_built "$1" "$arch" "$2" || return 1; done
}

# Keeps what the notices need: the library files the recipe installed (newer
# than <since>), the source's copyright and its patent grant, if any.
record_notice() {
  local name=$1 arch=$2 src=$3 since=$4 prefix notices
  prefix=$(deps_prefix "$arch"); notices=$prefix/.notices/$name
  rm -rf "$notices" && mkdir -p "$notices"
  find "$prefix/lib" -name '*.a' -newer "$since" -printf '%f\n' | sort >"$notices/libraries"
  [ -s "$notices/libraries" ] || die "$name ($arch) installed no library"
  # GoogleTest is built from the installed package's sources.
  if [ "$name" = googletest ]; then src=/usr/share/doc/googletest; fi
  cp "$src/debian/copyright" "$notices/copyright" 2>/dev/null || cp "$src/copyright" "$notices/copyright"
  [ ! -f "$src/PATENTS" ] || cp "$src/PATENTS" "$notices/PATENTS"
}

build_one() {
  local name=$1 arch=$2 version=$3
  local prefix triple src
  is_built "$name" "$arch" "$version" && return
  prefix=$(deps_prefix "$arch"); triple=$(mingw_triple "$arch")
  if [ "$name" = googletest ]; then src=/usr/src/googletest
  else src=$SRC_ROOT/$name-${version#*:}; fi
  local dir=$BUILD_ROOT/$arch/$name log=$BUILD_ROOT/$arch/$name.log start
  rm -rf "$dir" && mkdir -p "$dir" "$prefix/.built" "$prefix/lib"
  rm -rf "$(stamp_of "$name" "$arch")" "$prefix/.notices/$name"
  touch "$dir.start"
  start=$(now)
  if ! (cd "$dir" && set -x && "build_$name") >"$log" 2>&1; then
    tail -n 40 "$log" >&2; die "$name ($arch) failed; full log: $log"
  fi
  record_notice "$name" "$arch" "$src" "$dir.start"
  printf '[%s] built %-10s %-7s %-28s %s s\n' "$(date +%H:%M:%S)" "$name" "$arch" "$version" "$(( $(now) - start ))"
  echo "$version $(recipe_hash "$name")" > "$(stamp_of "$name" "$arch")"
  rm -rf "$dir" "$dir.start"
}

# Records (or clears) the versions newer than the one built that could not be
# fetched, with the CVEs their changelogs name.
record_unfetched() {
  local name=$1 arch file; shift
  for arch in "${WINDOWS_ARCHS[@]}"; do
    file=$(deps_prefix "$arch")/.unfetched/$name
    if [ -z "$*" ]; then rm -f "$file"; else mkdir -p "${file%/*}"; printf '%s\n' "$@" >"$file"; fi
  done
}

lock_cache
begun=$(now)

declare -A VERSION
for name in "${DEPS[@]}"; do
  if [ "$name" = googletest ]; then
    VERSION[$name]=$(dpkg-query -W -f='${Version}' googletest)
    continue
  fi
  missed=()
  for version in $(source_versions "$name"); do
    if built_everywhere "$name" "$version" || fetch_source "$name" "$version"; then
      VERSION[$name]=$version
      break
    fi
    missed+=("$version")
  done
  [ -n "${VERSION[$name]:-}" ] || die "no source version of $name could be downloaded: ${missed[*]}"
  gaps=()
  for version in ${missed[@]+"${missed[@]}"}; do
    cves=$(changelog_cves "$name" "$version" "${VERSION[$name]}")
    gaps+=("$version ${cves:-(its changelog could not be read)}")
    {
      echo "!!! WARNING: the source of $name $version, the newest apt lists, could not be downloaded"
      echo "!!!          (apt: $(grep -m1 -oE '[0-9]{3} +[A-Za-z ]+' "$SRC_ROOT/download/$name-${version#*:}.log" || echo 'see its log'))."
      echo "!!!          Building $name ${VERSION[$name]} instead, WITHOUT the fixes of $version${cves:+: $cves}."
      echo "!!!          dist/BUILDINFO records it."
    } >&2
  done
  record_unfetched "$name" ${gaps[@]+"${gaps[@]}"}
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
jobs=()
for arch in "${WINDOWS_ARCHS[@]}"; do
  start_background build_target "$arch"
  jobs+=("$LAST_JOB")
done
failed=0
for pid in "${jobs[@]}"; do wait_background "$pid" || failed=1; done
[ $failed = 0 ] || die "the dependencies could not be built (see above)"
say "dependencies ready in $(( $(now) - begun )) s"
