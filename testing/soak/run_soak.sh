#!/usr/bin/env bash
# The soak command: long runs of the shipped screen saver and plug-in under
# Wine that print their memory and handles after the warm-up and at the end,
# beside the bare Direct3D 8 program's (soak.py says what each run does).
#   bash testing/soak/run_soak.sh [--arch x86_64|i686] [--minutes M] [--rounds N] [soak.py options...]
# Defaults: x86_64, 10 minutes of each program, 1000 rounds of the plug-in,
# on a 1280x720 screen. Build the architecture first (bash scripts/build.sh x86_64).
set -euo pipefail
source "$(dirname "$0")/../wine/harness.sh"

arch=x86_64 minutes=10 rounds=1000 extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --arch) arch=$2; shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) extra+=("$1"); shift ;;
  esac
done
case $arch in
  x86_64) kind=win64 wine=$WINE64 ;;
  i686) kind=wow64 wine=$WINE32 ;;
  *) die "unknown architecture '$arch'" ;;
esac
build=$PROJECT_ROOT/build/$arch dist=$PROJECT_ROOT/dist/$arch
for f in "$dist/screensaver.scr" "$dist/cinefeed.dll" "$build/probe/d3d8.dll" "$build/bin/bare_d3d8_loop.exe" \
         "$build/bin/cinefeed_soak.exe"; do
  [ -f "$f" ] || die "no $f: build $arch first (bash scripts/build.sh $arch)"
done

run_dir=$(mktemp -d /tmp/companions-soak.XXXXXX)
trap 'stop_prefixes; stop_xvfb; rm -rf "$run_dir"' EXIT
start_xvfb 1280x720
use_prefix "$kind" "$run_dir"
common=(--wine "$wine" --prefix-variable "WINEPREFIX_${kind^^}" ${extra[@]+"${extra[@]}"})
unrandomized python3 "$PROJECT_ROOT/testing/soak/soak.py" saver --scr "$dist/screensaver.scr" --probe "$build/probe/d3d8.dll" \
  --bare "$build/bin/bare_d3d8_loop.exe" --movie "$build/soak-movie-640x360-2s.ogv" \
  --seconds $(( minutes * 60 )) "${common[@]}"
unrandomized python3 "$PROJECT_ROOT/testing/soak/soak.py" cinefeed --host "$build/bin/cinefeed_soak.exe" --dll "$dist/cinefeed.dll" \
  --rounds "$rounds" "${common[@]}"
