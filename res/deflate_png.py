#!/usr/bin/env python3
"""Rewrites a PNG's image data with Zopfli's deflate, which packs tighter than
zlib's best. The pixels, the row filters, the colour type and the other chunks
stay as they are, so the picture is the same. Usage: deflate_png.py IN OUT
(IN and OUT may be the same file). Needs the zopfli program."""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    if data[:8] != SIGNATURE:
        sys.exit("not a PNG file")
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def zopfli_zlib(raw):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "rows")
        with open(path, "wb") as f:
            f.write(raw)
        # Fixed iterations: the same input always gives the same bytes.
        subprocess.run(["zopfli", "--zlib", "--i50", path], check=True)
        with open(path + ".zlib", "rb") as f:
            return f.read()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        original = f.read()
    parts = list(chunks(original))
    compressed = b"".join(body for kind, body in parts if kind == b"IDAT")
    packed = zopfli_zlib(zlib.decompress(compressed))
    out = SIGNATURE
    written = False
    for kind, body in parts:
        if kind != b"IDAT":
            out += chunk(kind, body)
        elif not written:
            out += chunk(b"IDAT", packed if len(packed) < len(compressed) else compressed)
            written = True
    with open(sys.argv[2], "wb") as f:
        f.write(out)


main()
