#!/usr/bin/env bash
# Makes the screen saver's demo movie: ten seconds of ffmpeg's moving test
# pattern, 640x360 at 25 pictures a second, a Theora stream only.
set -euo pipefail
cd "$(dirname "$0")"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=640x360:r=25:d=10 \
  -c:v libtheora -q:v 6 -g 50 sample.ogv
