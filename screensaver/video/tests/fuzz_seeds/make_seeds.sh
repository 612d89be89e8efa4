#!/usr/bin/env bash
# Writes the Theora clip fuzzer's own seed movies with Debian's ffmpeg
# (libtheora and libvorbis encoders), as encoders lay movies out: a few
# pictures each, a few KB each. The outputs are committed; the fuzzer also
# starts from the small test movies in ../fixtures (see ../CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")"

ff() { ffmpeg -hide_banner -loglevel error -y -bitexact "$@"; }
# testsrc2 rounds sizes down to even ones; odd sizes are scaled to.
video() { echo "testsrc2=s=48x48:r=25:d=$2,scale=$1"; }
tone() { echo "sine=f=440:r=8000:d=$1"; }

# Vorbis beside the video, their pages interleaved; a key frame every third
# picture.
ff -f lavfi -i "$(video 32:24 0.32)" -f lavfi -i "$(tone 0.32)" \
   -map 0:v -map 1:a -c:v libtheora -q:v 5 -g 3 -c:a libvorbis -q:a 0 video_beside_vorbis.ogv

# Several streams: two Theora streams of different sizes and a Vorbis one,
# the second video's opening page before the first's data.
ff -f lavfi -i "$(video 24:16 0.2)" -f lavfi -i "$(video 48:16 0.2)" -f lavfi -i "$(tone 0.2)" \
   -map 0:v -map 1:v -map 2:a -c:v libtheora -q:v 4 -c:a libvorbis -q:a 0 two_videos_and_vorbis.ogv

# Odd picture sizes (the encoder codes whole 16x16 blocks and crops).
ff -f lavfi -i "$(video 35:19 0.24)" -pix_fmt yuv420p -c:v libtheora -q:v 5 -g 4 odd_35x19.ogv
ff -f lavfi -i "$(video 17:33 0.16)" -pix_fmt yuv444p -c:v libtheora -q:v 5 odd_17x33_444.ogv

# The chroma layouts besides 4:2:0.
ff -f lavfi -i "$(video 24:18 0.2)" -pix_fmt yuv422p -c:v libtheora -q:v 5 -g 2 chroma_422_24x18.ogv
ff -f lavfi -i "$(video 20:12 0.2)" -pix_fmt yuv444p -c:v libtheora -q:v 5 -g 2 chroma_444_20x12.ogv

# Motion: a square moving over a still background at a size where the
# encoder codes it against the pictures before it (motion vectors, the
# half-pixel ones included), as the 60-second test movie does, in 25 pictures.
ff -f lavfi -i "color=c=gray:s=640x360:r=25:d=1[bg];color=c=red:s=32x32:r=25[box];[bg][box]overlay=x='n*4':y=100:shortest=1" \
   -c:v libtheora -q:v 1 -g 250 moving_square_640x360.ogv
