#!/usr/bin/env bash
# The screen saver's playback benchmark under 64-bit Wine on its own Xvfb:
#   bash screensaver/bench/run_benchmark.sh [BUILD_DIR] [SECONDS]
# Build x86_64 first (bash scripts/build.sh x86_64). The 60 s movie is made
# once with ffmpeg and kept in the build folder.
set -euo pipefail
source "$(dirname "$0")/../../testing/wine/harness.sh"
build=$(realpath "${1:-$PROJECT_ROOT/build/x86_64}")
seconds=${2:-120}
for program in screensaver_benchmark bare_d3d8_loop; do
  [ -f "$build/bin/$program.exe" ] || die "no $build/bin/$program.exe: build x86_64 first"
done

run_dir=$(mktemp -d /tmp/companions-bench.XXXXXX)
trap 'stop_prefixes; stop_xvfb; rm -rf "$run_dir"' EXIT
start_xvfb
use_prefix win64 "$run_dir"
unrandomized python3 "$PROJECT_ROOT/screensaver/bench/run_benchmark.py" --benchmark "$build/bin/screensaver_benchmark.exe" \
  --bare "$build/bin/bare_d3d8_loop.exe" \
  --movie "$build/bench-movie-1280x720-60s.ogv" --seconds "$seconds"
