#!/usr/bin/env bash
# Writes the IVF fuzzer's own seed clips with Debian's ffmpeg (libvpx
# encoder), a few frames and a few KB each, for what the test clips in
# ../../tests/fixtures do not hold. The outputs are committed; the fuzzer also
# starts from those test clips (see ../CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")"
ff() { ffmpeg -hide_banner -loglevel error -y -bitexact "$@"; }
video() { echo "testsrc2=s=64x48:r=$2:d=$3,scale=$1"; }

# A hidden frame: in two passes the encoder codes an alternate reference
# frame, which the decoder takes in and shows nothing for.
log=$(mktemp -d)
for pass in 1 2; do
  ff -f lavfi -i "$(video 32:24 30 0.5)" -c:v libvpx -b:v 200k -auto-alt-ref 1 -lag-in-frames 8 -g 30 \
     -pass $pass -passlogfile "$log/pass" -f ivf hidden_frames.ivf
done
rm -r "$log"

# Four token partitions, error-resilient coding, a rate of 30000/1001.
ff -f lavfi -i "$(video 48:32 30000/1001 0.3)" -c:v libvpx -b:v 300k -slices 4 -error-resilient 1 -g 4 \
   -f ivf partitions_ntsc_rate.ivf

# The picture size changes at the second key frame (24x40 after 32x24, the
# file header keeps the first), with an empty frame record before it.
parts=$(mktemp -d)
ff -f lavfi -i "$(video 32:24 30 0.2)" -c:v libvpx -b:v 200k -f ivf "$parts/first.ivf"
ff -f lavfi -i "$(video 24:40 30 0.2)" -c:v libvpx -b:v 200k -f ivf "$parts/second.ivf"
python3 - "$parts/first.ivf" "$parts/second.ivf" size_change.ivf <<'PY'
import struct, sys
first, second = (open(path, "rb").read() for path in sys.argv[1:3])
empty = struct.pack("<IQ", 0, 0)
records = first[32:] + empty + second[32:]
header = first[:24] + struct.pack("<I", first[24] + second[24] + 1) + first[28:32]
open(sys.argv[3], "wb").write(header + records)
PY
rm -r "$parts"
