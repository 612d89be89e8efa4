#!/usr/bin/env bash
# Makes the benchmark clip once (1280x720, 30/1, 12 s of VP8 from ffmpeg's
# libvpx encoder) and runs the upload benchmark of the host build against
# vpxdec. Usage: run_benchmark.sh [build dir, default build/host]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build/host}
clip=${BENCHMARK_CLIP:-/tmp/cinefeed_benchmark_720p.ivf}
if [ ! -s "$clip" ]; then
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1280x720:rate=30" -frames:v 360 \
    -c:v libvpx -b:v 4M -g 120 -deadline realtime -cpu-used 8 -f ivf "$clip"
fi
cmake --build "$build" --target cinefeed_media_benchmark >/dev/null
"$build/cinefeed/media/bench/cinefeed_media_benchmark" "$clip"
