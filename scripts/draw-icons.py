#!/usr/bin/env python3
"""Draws Pinlet's pictures: the about window's picture, the window icon (PNG) and the Windows
icon (.ico), all 48 x 48 with alpha, from the standard library alone.

    python3 scripts/draw-icons.py          # writes them into resources/
"""
import os
import struct
import sys
import zlib

SIZE = 48


def png(pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def blank():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def about_picture():
    """A pale-yellow strip, columns 2-44 and rows 17-30, whose last five columns are a saturated
    yellow darkening to orange towards the bottom: a sticky-note tab."""
    px = blank()
    top, bottom = 17, 30
    for y in range(top, bottom + 1):
        for x in range(2, 45):
            if x >= 40:
                t = (y - top) / (bottom - top)
                px[y][x] = mix((255, 221, 0), (255, 140, 0), t) + (255,)
            else:
                px[y][x] = (255, 250, 180, 255)
    return px


def window_icon():
    """A light-yellow strip that darkens to a deeper yellow at its right end."""
    px = blank()
    left, right, top, bottom = 2, 45, 14, 33
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            t = max(0.0, (x - (right - 12)) / 12)
            px[y][x] = mix((255, 248, 170), (240, 190, 0), t) + (255,)
    return px


def ico(png_bytes):
    """A Windows icon holding one 48 x 48 PNG image (Vista and later read PNG entries)."""
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(png_bytes), 6 + 16)
    return header + entry + png_bytes


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    picture = png(about_picture())
    icon = png(window_icon())
    with open(os.path.join(out, "about-picture.png"), "wb") as f:
        f.write(picture)
    with open(os.path.join(out, "pinlet.png"), "wb") as f:
        f.write(icon)
    with open(os.path.join(out, "pinlet.ico"), "wb") as f:
        f.write(ico(icon))


if __name__ == "__main__":
    main()
