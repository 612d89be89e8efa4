#!/usr/bin/env bash
# Makes the screen saver's demo movie, sample.ogv: ten seconds at 640x360,
# 25 pictures a second, a Theora stream only. Every picture shows its own
# movie time as a large clock, and is told apart from every picture more
# than a few hundredths of a second away even when shrunk to a thumbnail:
# the background brightens steadily from start to end, two large squares
# wander over it (never twice in the same place), a white bar runs along
# the top and the background darkens from right to left, so a picture turned
# upside down or mirrored matches none.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
# Two squares, 160 and 120 pixels, each on two unrelated periods, dark on a
# bright background and bright on a dark one.
background='(25+10*T+50*X/W)'
square1='lte(abs(X-(320+230*sin(2*PI*T/1.7))),80)*lte(abs(Y-(180+90*sin(2*PI*T/1.1+1))),80)'
square2='lte(abs(X-(320+250*cos(2*PI*T/1.3))),60)*lte(abs(Y-(180+110*cos(2*PI*T/0.9+2))),60)'
luma="if(lt(Y,24),235,if($square1+$square2,if(gt($background,110),16,235),$background))"
# The clock: seconds and hundredths of the movie time (picture n at n/25 s).
clock="%{eif\\:trunc(n/25)\\:d}.%{eif\\:mod(n,25)*4\\:d\\:2} s"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=black:s=640x360:r=25:d=10,format=yuv420p" \
  -vf "geq=lum='$luma':cb='128+40*sin(2*PI*T/10)':cr='128+40*cos(2*PI*T/10)',drawtext=fontfile=$font:text='$clock':fontsize=96:fontcolor=white:box=1:boxcolor=black:boxborderw=10:x=24:y=H-th-40" \
  -c:v libtheora -q:v 5 -g 50 sample.ogv
