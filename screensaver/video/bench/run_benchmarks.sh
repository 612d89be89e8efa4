#!/usr/bin/env bash
# Makes the 1280x720 25/1 twelve-second Theora clip the decode benchmark
# needs (not committed: a few MB) and runs the three benchmarks of a build. For a
# Windows build (build/x86_64, build/i686) they run under Wine, and ffmpeg,
# which a Windows program cannot start, is timed here and its best times
# handed to the decode benchmark.
# Usage: run_benchmarks.sh [build dir, default build/host]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/host}" && pwd)
clip=$build/bench/testsrc2_1280x720_12s.ogv
mkdir -p "$(dirname "$clip")"
if [ ! -f "$clip" ]; then
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1280x720:r=25:d=12 \
    -c:v libtheora -q:v 6 -g 64 "$clip"
fi

if [ -f "$build/bin/clip_decode_bench.exe" ]; then
  arch=$(basename "$build")
  # ffmpeg's best wall-clock and CPU seconds of five runs.
  best_real=; best_cpu=
  for _ in 1 2 3 4 5; do
    line=$(ffmpeg -hide_banner -nostdin -benchmark -threads 1 -i "$clip" -f null - 2>&1 | grep -o 'utime=.*rtime=[0-9.]*s' || true)
    real=$(sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p' <<<"$line")
    cpu=$(sed -n 's/.*utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' <<<"$line" | awk '{print $1 + $2}')
    [ -n "$real" ] || continue
    if [ -z "$best_real" ] || awk "BEGIN{exit !($real < $best_real)}"; then best_real=$real; fi
    if [ -z "$best_cpu" ] || awk "BEGIN{exit !($cpu < $best_cpu)}"; then best_cpu=$cpu; fi
  done
  # Wine maps the current folder: hand it paths relative to it.
  cd "$build"
  "$root/testing/wine/with-harness" bash -c "
    '$root/testing/wine/wine-run' $arch bin/clip_decode_bench.exe bench/$(basename "$clip") --ffmpeg-seconds=$best_real,$best_cpu
    '$root/testing/wine/wine-run' $arch bin/ycbcr_conversion_bench.exe
    '$root/testing/wine/wine-run' $arch bin/clip_tick_bench.exe bench/$(basename "$clip")"
  exit
fi

bench=$build/screensaver/video/bench
"$bench/clip_decode_bench" "$clip"
"$bench/ycbcr_conversion_bench"
"$bench/clip_tick_bench" "$clip"
