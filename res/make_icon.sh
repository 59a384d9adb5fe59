#!/bin/sh
# Draws the Quelmo icon (a flat monitor with a power sign: "display off")
# and writes it as OUT.ico with 32-bit RGBA images of 128, 72, 64, 48, 32
# and 16 pixels, in that order. Needs ImageMagick's convert.
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUT.ico" >&2
    exit 2
fi
out=$1

frame='#263238'
screen='#1e88e5'
sign='#ffffff'

# Large sizes: one drawing on a 128-unit grid, scaled to the size.
# Pixel centres lie on integer coordinates in ImageMagick. The power sign's
# gap is painted over a full ring: this ImageMagick closes open arcs.
large() {
    k=$(awk -v s="$1" 'BEGIN { printf "%.6f", s / 128 }')
    printf '%s\n' \
        "scale $k,$k" \
        "stroke none fill $frame" \
        "roundrectangle 4,12 123,97 12,12" \
        "rectangle 56,97 71,110" \
        "roundrectangle 34,108 93,117 5,5" \
        "fill $screen" \
        "roundrectangle 12,20 115,89 4,4" \
        "fill none stroke $sign stroke-width 8" \
        "circle 63.5,55 63.5,37" \
        "stroke none fill $screen" \
        "rectangle 53.5,29 73.5,46" \
        "fill none stroke $sign stroke-width 8 stroke-linecap round" \
        "line 63.5,33 63.5,54"
}

# 32 pixels: the same picture laid out on whole pixels so edges stay sharp.
medium() {
    printf '%s\n' \
        "stroke none fill $frame" \
        "roundrectangle 1,3 30,24 3,3" \
        "rectangle 14,24 17,27" \
        "roundrectangle 8,27 23,29 1,1" \
        "fill $screen" \
        "rectangle 3,5 28,22" \
        "fill none stroke $sign stroke-width 2" \
        "circle 15.5,14 15.5,9" \
        "stroke none fill $screen" \
        "rectangle 13,7 18,11" \
        "fill $sign" \
        "rectangle 15,7 16,14"
}

# 16 pixels: drawn pixel by pixel; anything smoother turns to blur.
small() {
    printf '%s\n' \
        "stroke none fill $frame" \
        "rectangle 1,1 14,1" "rectangle 0,2 15,11" "rectangle 1,12 14,12" \
        "rectangle 7,13 8,13" "rectangle 4,14 11,14" \
        "fill $screen" \
        "rectangle 2,3 13,10" \
        "fill $sign" \
        "rectangle 7,4 8,6" \
        "rectangle 5,5 5,5" "rectangle 10,5 10,5" \
        "rectangle 4,6 4,7" "rectangle 11,6 11,7" \
        "rectangle 5,8 5,8" "rectangle 10,8 10,8" \
        "rectangle 6,9 9,9"
}

# One image per size, in the order of the list. The drawings go inline:
# Debian's ImageMagick policy refuses @file arguments. +antialias only where
# the picture is already on whole pixels.
set --
for s in 128 72 64 48; do
    set -- "$@" '(' -size "${s}x$s" xc:none -draw "$(large "$s")" ')'
done
set -- "$@" '(' -size 32x32 xc:none -draw "$(medium)" ')'
set -- "$@" '(' -size 16x16 xc:none +antialias -draw "$(small)" ')'

# No dates or comments, so equal input gives equal bytes.
convert "$@" -alpha on -depth 8 -strip +set date:create +set date:modify \
    -define png:exclude-chunks=date,time \
    "ICO:$out"
