#!/usr/bin/env bash
# Renders the built-in font "SystemFont": codes 0x20 to 0xFF as Windows-1252
# text (the program's 8-bit text), DejaVu Sans Mono at 26 pixels, white with
# coverage in alpha, each glyph in an 18 x 32 cell (one empty column either
# side, which the spacing of -1 before and after overlaps with the
# neighbours) packed into a 512 x 512 RGBA PNG, plus the matching font
# description. It also draws the test's reference picture of a sample text
# laid out with the same rules as the renderer (pen advance = width - 2).
#
# DejaVu fonts (Debian package fonts-dejavu-core) are under the Bitstream Vera
# / DejaVu licence, which allows embedding and redistribution of derived
# glyph images. Needs ImageMagick 6 and iconv. Both outputs are committed.
#
# Usage: make_system_font.sh [output folder] [reference picture]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
reference=${2:-$here/../tests/renderer/fixtures/system_font_sample.png}
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
[ -f "$font" ] || { echo "missing $font (install fonts-dejavu-core)" >&2; exit 1; }

cell_w=18 cell_h=32 gap=1 last_x=509
pointsize=26 baseline=25

atlas=$out/system_font.png
description=$out/system_font.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The glyph of a code as UTF-8, empty where Windows-1252 has no character.
glyph_text() {
  local code=$1
  [ "$code" -eq 127 ] && return 0
  printf "\\x$(printf %02x "$code")" | iconv -f CP1252 -t UTF-8 2>/dev/null || true
}

# ImageMagick reads a leading "@" as a file name, "%" as an escape and "\" as
# an escape character in annotation text.
annotation() {
  local text=$1
  text=${text//\\/\\\\}
  text=${text//%/%%}
  [ "${text:0:1}" = "@" ] && text="\\$text"
  printf '%s' "$text"
}

# The description names a code quoted when printable ASCII, else in hex.
char_field() {
  local code=$1
  if [ "$code" -le 126 ]; then
    printf '"%s"' "$(printf "\\x$(printf %02x "$code")")"
  else
    printf '%02X' "$code"
  fi
}

args=(-size 512x512 xc:none -font "$font" -pointsize "$pointsize" -fill white)
printf '[QTMFONT]\n' >"$description"
x=1 y=1
for code in $(seq 32 255); do
  if [ $((x + cell_w)) -gt $last_x ]; then
    x=1
    y=$((y + cell_h + gap))
  fi
  text=$(glyph_text "$code")
  if [ -n "$text" ] && [ "$text" != " " ]; then
    args+=(-annotate "+$((x + 1))+$((y + baseline))" "$(annotation "$text")")
  fi
  printf 'Char=%s,%d,%d,%d,%d,-1,-1\n' "$(char_field "$code")" "$x" "$y" "$cell_w" "$cell_h" >>"$description"
  x=$((x + cell_w + gap))
done
# Transparent texels white too, so that filtering never darkens glyph edges.
convert "${args[@]}" -channel RGB -evaluate set 100% +channel -define png:exclude-chunks=date,time \
  -strip PNG32:"$atlas"

# The reference: each glyph cell composited over black in drawing order.
sample_lines=("SystemFont 0x7F=\"?\"" "gj|{}@%\\ AB")
ref_w=360 ref_h=72
ref_args=(-size ${ref_w}x${ref_h} xc:black)
pen_y=4
for line in "${sample_lines[@]}"; do
  pen=4
  for ((i = 0; i < ${#line}; i++)); do
    ch=${line:i:1}
    code=$(printf %d "'$ch")
    index=$((code - 32))
    cx=$((1 + (index % 26) * (cell_w + gap)))
    cy=$((1 + (index / 26) * (cell_h + gap)))
    ref_args+=(\( "$atlas" -crop ${cell_w}x${cell_h}+$cx+$cy +repage \) -geometry +$((pen - 1))+$pen_y -composite)
    pen=$((pen + cell_w - 2))
  done
  pen_y=$((pen_y + cell_h))
done
mkdir -p "$(dirname "$reference")"
convert "${ref_args[@]}" -alpha off -strip -define png:exclude-chunks=date,time PNG24:"$reference"
echo "wrote $atlas ($(stat -c %s "$atlas") bytes), $description, $reference"
