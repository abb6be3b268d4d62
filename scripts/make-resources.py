#!/usr/bin/env python3
"""Draws the program's images so that they can be rebuilt exactly:
the four 16 x 16 log bitmaps (res/bitmaps/log-*.bmp, magenta where the
background shows through) and the program icon in six sizes
(res/icons/fenrowtool-<size>.png), and the same six sizes packed into the
Windows program's icon (res/windows/fenrowtool.ico). Standard library only.

Usage: scripts/make-resources.py [resource folder]   (default: res/ beside
this script's folder)
"""

import os
import struct
import sys
import zlib

MAGENTA = (255, 0, 255)
YELLOW = (255, 255, 0)

# 7 x 10 glyphs of the log bitmaps, drawn in yellow.
GLYPHS = {
    "i": [
        "...#...",
        "...#...",
        ".......",
        "..##...",
        "...#...",
        "...#...",
        "...#...",
        "...#...",
        "...#...",
        "..###..",
    ],
    "W": [
        "#.....#",
        "#.....#",
        "#.....#",
        "#.....#",
        "#..#..#",
        "#..#..#",
        "#.#.#.#",
        "#.#.#.#",
        "##...##",
        "#.....#",
    ],
    "E": [
        "#######",
        "#......",
        "#......",
        "#......",
        "######.",
        "#......",
        "#......",
        "#......",
        "#......",
        "#######",
    ],
    "?": [
        ".#####.",
        "#.....#",
        "......#",
        ".....#.",
        "....#..",
        "...#...",
        "...#...",
        ".......",
        "...#...",
        "...#...",
    ],
}


def log_bitmap(glyph, background):
    """16 x 16 rows of RGB: a badge with cut corners on magenta, the glyph
    centred on it. background(x, y) gives the badge colour of a pixel."""
    pixels = [[MAGENTA] * 16 for _ in range(16)]
    for y in range(1, 15):
        for x in range(1, 15):
            # Cut the badge's corners so that it reads as a rounded square.
            corner = min(x - 1, 14 - x) + min(y - 1, 14 - y)
            if corner < 2:
                continue
            pixels[y][x] = background(x, y)
    rows = GLYPHS[glyph]
    top = (16 - len(rows)) // 2
    left = (16 - len(rows[0])) // 2
    for dy, row in enumerate(rows):
        for dx, cell in enumerate(row):
            if cell == "#":
                pixels[top + dy][left + dx] = YELLOW
    return pixels


def write_bmp(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):  # BMP rows run bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        body += line
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(body), 0, 0, header_size)
    # 2835 pixels per metre = 72 dpi
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(file_header + info_header + body)


def write_png(path, size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = bytearray()
    for y in range(size):
        raw.append(0)  # filter: none
        for x in range(size):
            raw += bytes(rgba[y * size + x])
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def write_ico(path, pngs):
    """Packs PNG images, smallest first, into one icon file: every size in
    PNG form, which Windows reads since Vista."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(header) + 16 * len(pngs)
    entries = b""
    for size, data in pngs:
        # 0 stands for 256 in the one-byte width and height.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as out:
        out.write(header + entries + b"".join(data for _, data in pngs))


# The icon: a dark camera body with a lens and a flash, and a blue memory
# card with gold contacts in front of its lower right corner. Shapes are in
# units of the icon's width (0 to 1); later shapes cover earlier ones.

def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def card(x0, y0, x1, y1, notch):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        # The cut corner at the top right, as on real memory cards.
        return (x - (x1 - notch)) + (y0 - y) <= 0 or x <= x1 - notch
    return inside


def contacts(x0, y0, x1, y1, count, gap):
    width = (x1 - x0 - gap * (count - 1)) / count

    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        offset = (x - x0) % (width + gap)
        return offset <= width
    return inside


ICON_SHAPES = [
    (rounded_rect(0.30, 0.12, 0.52, 0.28, 0.03), (60, 64, 72, 255)),     # viewfinder hump
    (rounded_rect(0.04, 0.20, 0.86, 0.74, 0.08), (52, 58, 68, 255)),     # body
    (rounded_rect(0.06, 0.22, 0.84, 0.30, 0.03), (84, 92, 106, 255)),    # top highlight
    (rounded_rect(0.66, 0.26, 0.80, 0.34, 0.02), (250, 246, 220, 255)),  # flash
    (circle(0.42, 0.48, 0.22), (205, 210, 218, 255)),                    # lens ring
    (circle(0.42, 0.48, 0.17), (24, 28, 36, 255)),                       # lens barrel
    (circle(0.42, 0.48, 0.11), (40, 110, 190, 255)),                     # glass
    (circle(0.38, 0.44, 0.035), (220, 236, 255, 255)),                   # glint
    (card(0.56, 0.50, 0.97, 0.97, 0.10), (250, 250, 250, 255)),          # card outline
    (card(0.59, 0.53, 0.94, 0.94, 0.085), (30, 100, 210, 255)),          # card face
    (contacts(0.62, 0.56, 0.84, 0.66, 4, 0.02), (236, 190, 60, 255)),    # contacts
    (rounded_rect(0.63, 0.74, 0.90, 0.89, 0.02), (240, 244, 250, 255)),  # label
]


def render_icon(size):
    samples = 4 if size >= 32 else 6
    pixels = []
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    colour = None
                    for inside, rgba in ICON_SHAPES:
                        if inside(x, y):
                            colour = rgba
                    if colour:
                        a = colour[3] / 255.0
                        acc[0] += colour[0] * a
                        acc[1] += colour[1] * a
                        acc[2] += colour[2] * a
                        acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [round(acc[i] / acc[3]) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            pixels.append((rgb[0], rgb[1], rgb[2], round(alpha * 255)))
    return pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, os.pardir, "res")
    bitmaps = os.path.join(res, "bitmaps")
    icons = os.path.join(res, "icons")
    os.makedirs(bitmaps, exist_ok=True)
    windows = os.path.join(res, "windows")
    os.makedirs(icons, exist_ok=True)
    os.makedirs(windows, exist_ok=True)

    teal_checkers = lambda x, y: (0, 128, 128) if ((x // 2) + (y // 2)) % 2 == 0 else (0, 160, 160)
    write_bmp(os.path.join(bitmaps, "log-information.bmp"), log_bitmap("i", teal_checkers))
    write_bmp(os.path.join(bitmaps, "log-warning.bmp"), log_bitmap("W", lambda x, y: (220, 0, 0)))
    write_bmp(os.path.join(bitmaps, "log-error.bmp"), log_bitmap("E", lambda x, y: (128, 0, 0)))
    write_bmp(os.path.join(bitmaps, "log-question.bmp"), log_bitmap("?", lambda x, y: (0, 128, 0)))

    pngs = []
    for size in (16, 32, 48, 64, 128, 256):
        path = os.path.join(icons, "fenrowtool-%d.png" % size)
        write_png(path, size, render_icon(size))
        with open(path, "rb") as png:
            pngs.append((size, png.read()))
    write_ico(os.path.join(windows, "fenrowtool.ico"), pngs)


if __name__ == "__main__":
    main()
