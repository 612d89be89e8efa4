#!/usr/bin/env bash
# Makes the 1280x720 25/1 twelve-second Theora clip the decode benchmark
# needs (not committed: a few MB) and runs both benchmarks of a build.
# Usage: run_benchmarks.sh [build dir, default build/host]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build/host}
clip=$build/bench/testsrc2_1280x720_12s.ogv
mkdir -p "$(dirname "$clip")"
if [ ! -f "$clip" ]; then
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1280x720:r=25:d=12 \
    -c:v libtheora -q:v 6 -g 64 "$clip"
fi
bench=$build/screensaver/video/bench
"$bench/clip_decode_bench" "$clip"
"$bench/ycbcr_conversion_bench"
