#!/bin/sh
# Draws the Quelmo icon (a flat monitor with a power sign: "display off") and
# writes OUT.ico with 32-bit images of 128, 72, 64, 48, 32 and 16 pixels, in
# that order, each a PNG (32-bit RGBA, as Windows wants it), which Windows
# reads at any size since Vista, the oldest it runs on, and which makes them a
# tenth of the size of bitmaps; the 16-pixel one, which the tray and the title
# bar load, too since 1.4.0 (800 bytes).
# Needs ImageMagick's convert, python3 and zopfli.
# No 256-pixel image: only Explorer's largest view asks for one, and it
# scales the 128-pixel one; its 2.8 KB buy the display kept off after a nudge.
# Nor the 40, 24 and 20 pixels of 125 % and 150 %: Windows scales the next
# larger one down for them, and their 1.3 KB buy the dark episode's one owner.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

if [ $# -ne 1 ]; then
    echo "usage: $0 OUT.ico" >&2
    exit 2
fi
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

# One picture per size. The drawings go inline: Debian's ImageMagick policy
# refuses @file arguments. +antialias only where the picture is already on whole
# pixels. No dates or comments, so equal input gives equal bytes.
draw() {  # draw SIZE OUT.png
    case $1 in
        16) picture=$(small); smooth=+antialias ;;
        32) picture=$(medium); smooth=-antialias ;;
        *) picture=$(large "$1"); smooth=-antialias ;;
    esac
    convert -size "${1}x$1" xc:none $smooth -draw "$picture" -alpha on -depth 8 -strip "PNG32:$work/drawn.png"
    # The smallest of the PNG row filters (the quality's last digit), at full compression.
    best=
    for quality in 90 91 92 93 94 95; do
        convert "$work/drawn.png" -strip -define png:exclude-chunks=date,time,tIME \
            -quality $quality "PNG32:$work/try.png"
        if [ -z "$best" ] || [ "$(wc -c <"$work/try.png")" -lt "$(wc -c <"$2")" ]; then
            mv "$work/try.png" "$2"
            best=$quality
        fi
    done
    # Then the same rows deflated by Zopfli: about an eighth smaller again.
    "$here/deflate_png.py" "$2" "$2"
}

# Little-endian numbers, byte by byte, for the icon's directory.
le16() { printf "$(printf '\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }

# 128 first: a picture control that shows the icon at its real size (the settings
# window's) takes the first image of the group.
sizes="128 72 64 48 32 16"
count=0
for s in $sizes; do
    draw "$s" "$work/$s.png"
    cp "$work/$s.png" "$work/$s.img"
    count=$((count + 1))
done

# The icon file: header, one 16-byte entry per image, then the images in order.
{
    le16 0; le16 1; le16 $count
    offset=$((6 + 16 * count))
    for s in $sizes; do
        bytes=$(wc -c <"$work/$s.img")
        printf "$(printf '\\%03o\\%03o' $((s & 255)) $((s & 255)))"  # 256 is written as 0
        printf '\000\000'   # no palette, reserved
        le16 1; le16 32
        le32 "$bytes"; le32 "$offset"
        offset=$((offset + bytes))
    done
    for s in $sizes; do
        cat "$work/$s.img"
    done
} >"$out"
