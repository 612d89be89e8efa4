#!/usr/bin/env bash
# Builds the three configurations: the x86 and x64 Windows binaries (into
# dist/<arch>/) and the native host build of the portable code.
# Usage: build.sh [i686|x86_64|host|host-asan|host-tsan|fuzz ...]   (default: i686 x86_64 host)
# "host-asan" is the host build under AddressSanitizer and UBSan (the test
# command runs the host tests there); "fuzz" is a host build with clang that
# builds only the fuzz targets; "host-tsan" builds only the tests labelled
# "threads", under ThreadSanitizer.
# BUILD_TARGETS="<cmake target> ..." builds only those targets (and what they
# need) in every configuration named, instead of everything.
# COMPANIONS_TESTS=OFF configures without the GoogleTest programs.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(i686 x86_64 host)
targets=()
[ -z "${BUILD_TARGETS:-}" ] || targets=(--target ${BUILD_TARGETS})

windows_built=()
for config in "${configs[@]}"; do
  dir=$PROJECT_ROOT/build/$config
  args=(-S "$PROJECT_ROOT" -B "$dir" -G Ninja -DCOMPANIONS_TESTS:BOOL="$COMPANIONS_TESTS")
  case $config in
    i686|x86_64) args+=(-DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/toolchain-$config.cmake") ;;
    host) ;;
    host-asan) args+=(-DCOMPANIONS_SANITIZE=ON) ;;
    host-tsan) args+=(-DCOMPANIONS_TSAN=ON) ;;
    fuzz) args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCOMPANIONS_FUZZ=ON) ;;
    *) die "unknown configuration '$config'" ;;
  esac
  start=$(now)
  # A folder configured before is configured again when the choice of tests
  # changed, and from scratch when it was configured for another place (the
  # clone was moved or renamed) or another cache: CMake keeps those paths.
  cache=$dir/CMakeCache.txt
  if [ ! -f "$dir/build.ninja" ] \
     || ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$PROJECT_ROOT" "$cache" \
     || ! grep -qxF "CMAKE_CACHEFILE_DIR:INTERNAL=$dir" "$cache" \
     || { grep -q "^COMPANIONS_CACHE_DIR:" "$cache" \
          && ! grep -qxF "COMPANIONS_CACHE_DIR:PATH=$COMPANIONS_CACHE" "$cache"; }; then
    cmake --fresh "${args[@]}" >/dev/null
  elif ! grep -qx "COMPANIONS_TESTS:BOOL=$COMPANIONS_TESTS" "$cache"; then
    cmake "${args[@]}" >/dev/null
  fi
  config_targets=(${targets[@]+"${targets[@]}"})
  # The test programs alone: the configuration makes only those labelled
  # "threads" (cmake/Testing.cmake).
  [ "$config" != host-tsan ] || [ ${#config_targets[@]} -gt 0 ] || config_targets=(--target threads_tests)
  if ! cmake --build "$dir" ${config_targets[@]+"${config_targets[@]}"} -- -j"$(nproc)" >"$dir.log" 2>&1; then
    grep -vE '^\[[0-9]+/[0-9]+\]' "$dir.log" | tail -n 60 >&2
    die "build of $config failed (full log: $dir.log)"
  fi
  say "built $config${BUILD_TARGETS:+ ($BUILD_TARGETS)} in $(( $(now) - start )) s"
  case $config in i686|x86_64) windows_built+=("$config") ;; esac
done
[ ${#windows_built[@]} -eq 0 ] || "$PROJECT_ROOT/scripts/write-buildinfo.sh" "${windows_built[@]}"
