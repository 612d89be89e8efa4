#!/usr/bin/env bash
# Records what went into the Windows builds: dist/BUILDINFO holds, for each
# architecture in dist/, the source commit it was built from, the compiler
# and binutils versions, each static dependency's Debian source version (from
# the bootstrap's records) with any newer version, a security update for
# instance, whose source could not be fetched and the CVEs it fixes, and the
# versions of the packages compiled or linked in as they are installed (the
# mingw-w64 runtime, header-only libraries).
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
    # COMPANIONS_SOURCE_VERSION stands for git in a copy of the tree that is no
    # checkout, as it does for the files' version information.
    echo "source: ${COMPANIONS_SOURCE_VERSION:-$(project_git describe --always --dirty 2>/dev/null || echo unknown)}"
    echo "compiler: $("$triple-g++-posix" --version | sed -n 1p)"
    echo "binutils: $("$triple-ld" --version | sed -n 1p)"
    prefix=$(deps_prefix "$arch")
    for record in "$prefix"/.built/*; do
      [ -f "$record" ] || continue
      name=$(basename "$record")
      # GoogleTest goes into test programs only.
      [ "$name" != googletest ] || continue
      echo "$name: $(cut -d' ' -f1 "$record") (Debian source)"
      [ "$name" != zlib ] || echo "minizip: $(cut -d' ' -f1 "$record") (zlib's Debian source)"
      if [ -f "$prefix/.unfetched/$name" ]; then
        while read -r version cves; do
          echo "$name: NOT BUILT: $version, newer, whose source could not be fetched; it fixes: $cves"
        done <"$prefix/.unfetched/$name"
      fi
    done
    for package in "mingw-w64-${arch//_/-}-dev" "gcc-mingw-w64-${arch//_/-}-posix" libstb-dev; do
      echo "$package: $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || echo unknown) (Debian package)"
    done
  } >"$part.tmp"
  mv "$part.tmp" "$part"
done

out=$PROJECT_ROOT/dist/BUILDINFO
: >"$out.tmp"
for arch in "${WINDOWS_ARCHS[@]}"; do
  part=$PROJECT_ROOT/build/$arch/BUILDINFO.part
  [ -d "$PROJECT_ROOT/dist/$arch" ] && [ -f "$part" ] || continue
  cat "$part" >>"$out.tmp"
  # A build writes its dist/<arch>/ unsigned again; the folder of an
  # architecture not built now keeps its signature, and so its signer
  # (scripts/sign.sh).
  case " $* " in *" $arch "*) continue ;; esac
  [ ! -f "$out" ] || SECTION="[$arch]" awk '/^\[/ { inside = ($0 == ENVIRON["SECTION"]) } inside && /^signer /' "$out" >>"$out.tmp"
done
mv "$out.tmp" "$out"
