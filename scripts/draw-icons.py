#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws Pinlet's pictures into resources/:

- the icon, once, as SVG: icons/hicolor/scalable/apps/pinlet.svg;
- its PNGs for the desktop's icon theme and the window, icons/hicolor/NxN/apps/pinlet.png for
  each size of SIZES, rendered from that SVG by rsvg-convert (Debian: librsvg2-bin);
- the Windows icon pinlet.ico, holding those same PNGs;
- the about window's picture, about-picture.png (48 x 48, drawn pixel by pixel).

    python3 scripts/draw-icons.py          # writes them into resources/

The results are committed, so that building needs none of this.
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)

# A light-yellow strip that darkens to a deeper yellow at its right end, on a 48-unit grid. Its
# edges lie on multiples of 3 units, so that they fall on whole pixels at every size but 24 and
# the small icons stay sharp.
ICON_SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <title>Pinlet</title>
  <defs>
    <linearGradient id="tab" gradientUnits="userSpaceOnUse" x1="33" y1="0" x2="45" y2="0">
      <stop offset="0" stop-color="#fff8aa"/>
      <stop offset="1" stop-color="#f0be00"/>
    </linearGradient>
  </defs>
  <rect x="3" y="15" width="42" height="18" fill="url(#tab)"/>
</svg>
"""

ABOUT_SIZE = 48


def png(pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def about_picture():
    """A pale-yellow strip, columns 2-44 and rows 17-30, whose last five columns are a saturated
    yellow darkening to orange towards the bottom: a sticky-note tab."""
    px = [[(0, 0, 0, 0) for _ in range(ABOUT_SIZE)] for _ in range(ABOUT_SIZE)]
    top, bottom = 17, 30
    for y in range(top, bottom + 1):
        for x in range(2, 45):
            if x >= 40:
                t = (y - top) / (bottom - top)
                px[y][x] = mix((255, 221, 0), (255, 140, 0), t) + (255,)
            else:
                px[y][x] = (255, 250, 180, 255)
    return px


def ico(images):
    """A Windows icon holding PNG images (which Windows reads since Vista), smallest first.
    images: (size, png bytes) pairs; a size of 256 is written as 0, as the format wants."""
    offset = 6 + 16 * len(images)
    header = struct.pack("<HHH", 0, 1, len(images))
    entries, data = b"", b""
    for size, image in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def render(svg_path, size):
    """The SVG rendered as a size x size PNG."""
    return subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                           "--format", "png", svg_path],
                          check=True, stdout=subprocess.PIPE).stdout


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    if shutil.which("rsvg-convert") is None:
        sys.exit("draw-icons.py: rsvg-convert is missing (apt-get install librsvg2-bin)")
    hicolor = os.path.join(out, "icons", "hicolor")
    scalable = os.path.join(hicolor, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    svg_path = os.path.join(scalable, "pinlet.svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(ICON_SVG)

    images = []
    for size in SIZES:
        image = render(svg_path, size)
        folder = os.path.join(hicolor, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "pinlet.png"), "wb") as f:
            f.write(image)
        images.append((size, image))
    with open(os.path.join(out, "pinlet.ico"), "wb") as f:
        f.write(ico(images))
    with open(os.path.join(out, "about-picture.png"), "wb") as f:
        f.write(png(about_picture()))


if __name__ == "__main__":
    main()
