#!/usr/bin/env bash
# Builds the three configurations: the x86 and x64 Windows binaries (into
# dist/<arch>/) and the native host build of the portable code.
# Usage: build.sh [i686|x86_64|host|host-asan|fuzz ...]   (default: i686 x86_64 host)
# "host-asan" is the host build under AddressSanitizer and UBSan (the test
# command runs the host tests there); "fuzz" is a host build with clang that
# builds only the fuzz targets.
# BUILD_TARGETS="<cmake target> ..." builds only those targets (and what they
# need) in every configuration named, instead of everything.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(i686 x86_64 host)
targets=()
[ -z "${BUILD_TARGETS:-}" ] || targets=(--target ${BUILD_TARGETS})

for config in "${configs[@]}"; do
  dir=$PROJECT_ROOT/build/$config
  args=(-S "$PROJECT_ROOT" -B "$dir" -G Ninja)
  case $config in
    i686|x86_64) args+=(-DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/toolchain-$config.cmake") ;;
    host) ;;
    host-asan) args+=(-DCOMPANIONS_SANITIZE=ON) ;;
    fuzz) args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCOMPANIONS_FUZZ=ON) ;;
    *) die "unknown configuration '$config'" ;;
  esac
  start=$(now)
  [ -f "$dir/build.ninja" ] || cmake "${args[@]}" >/dev/null
  if ! cmake --build "$dir" ${targets[@]+"${targets[@]}"} -- -j"$(nproc)" >"$dir.log" 2>&1; then
    grep -vE '^\[[0-9]+/[0-9]+\]' "$dir.log" | tail -n 60 >&2
    die "build of $config failed (full log: $dir.log)"
  fi
  say "built $config${BUILD_TARGETS:+ ($BUILD_TARGETS)} in $(( $(now) - start )) s"
done
