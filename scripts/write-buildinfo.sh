#!/usr/bin/env bash
# Records what went into the Windows builds: dist/BUILDINFO holds, for each
# architecture in dist/, the source commit it was built from, the compiler
# and binutils versions, and each static dependency's Debian source version
# (from the bootstrap's records).
# Usage: write-buildinfo.sh <arch> ...   (the architectures just built)
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

# Each build keeps its own part, so building one architecture leaves the
# other's record as it was when that one was built.
for arch in "$@"; do
  triple=$(mingw_triple "$arch")
  part=$PROJECT_ROOT/build/$arch/BUILDINFO.part
  {
    echo "[$arch]"
    echo "source: $(git -C "$PROJECT_ROOT" describe --always --dirty 2>/dev/null || echo 'unknown (not a git checkout)')"
    echo "compiler: $("$triple-g++-posix" --version | sed -n 1p)"
    echo "binutils: $("$triple-ld" --version | sed -n 1p)"
    for record in "$(deps_prefix "$arch")"/.built/*; do
      [ -f "$record" ] || continue
      echo "$(basename "$record"): $(cut -d' ' -f1 "$record") (Debian source)"
    done
    # zlib itself is Debian's prebuilt mingw-w64 package.
    echo "libz-mingw-w64-dev: $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null || echo unknown) (Debian package)"
  } >"$part.tmp"
  mv "$part.tmp" "$part"
done

out=$PROJECT_ROOT/dist/BUILDINFO
: >"$out.tmp"
for arch in "${WINDOWS_ARCHS[@]}"; do
  part=$PROJECT_ROOT/build/$arch/BUILDINFO.part
  [ -d "$PROJECT_ROOT/dist/$arch" ] && [ -f "$part" ] && cat "$part" >>"$out.tmp"
done
mv "$out.tmp" "$out"
