#!/usr/bin/env python3
"""Checks the program images and the desktop entry: the generator rebuilds
the committed images byte for byte, the log bitmaps are 16 x 16 with magenta
where the background shows and a yellow sign, the icons are PNG images of
the size their names give, and the desktop entry starts the installed
program with its icon.

Usage: check_resources.py <source folder>"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read_bmp(path):
    data = open(path, "rb").read()
    check(data[:2] == b"BM", "%s: not a BMP file" % path)
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    check((width, height, bits, compression) == (16, 16, 24, 0),
          "%s: %dx%d at %d bits, compression %d" % (path, width, height, bits, compression))
    pixels = {}
    for row in range(16):
        y = 15 - row  # bottom-up
        for x in range(16):
            b, g, r = data[offset + row * 48 + x * 3: offset + row * 48 + x * 3 + 3]
            pixels[(x, y)] = (r, g, b)
    return pixels


def png_size(path):
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s: not a PNG file" % path)
    length, kind = struct.unpack_from(">I4s", data, 8)
    check(kind == b"IHDR", "%s: no IHDR" % path)
    width, height, depth, colour = struct.unpack_from(">IIBB", data, 16)
    crc = struct.unpack_from(">I", data, 16 + length)[0]
    check(crc == zlib.crc32(data[12:16 + length]) & 0xFFFFFFFF, "%s: bad IHDR checksum" % path)
    check((depth, colour) == (8, 6), "%s: not 8-bit RGBA" % path)
    return width, height


def main():
    source = sys.argv[1]
    res = os.path.join(source, "res")
    with tempfile.TemporaryDirectory() as rebuilt:
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-resources.py"), rebuilt], check=True)
        for folder in ("bitmaps", "icons", "windows"):
            for name in sorted(os.listdir(os.path.join(rebuilt, folder))):
                committed = os.path.join(res, folder, name)
                check(os.path.exists(committed), "%s/%s is not committed" % (folder, name))
                if os.path.exists(committed):
                    check(open(committed, "rb").read() == open(os.path.join(rebuilt, folder, name), "rb").read(),
                          "%s/%s differs from what the generator draws" % (folder, name))

    magenta, yellow = (255, 0, 255), (255, 255, 0)
    backgrounds = {
        "log-information.bmp": {(0, 128, 128), (0, 160, 160)},
        "log-warning.bmp": {(220, 0, 0)},
        "log-error.bmp": {(128, 0, 0)},
        "log-question.bmp": {(0, 128, 0)},
    }
    for name, colours in backgrounds.items():
        pixels = read_bmp(os.path.join(res, "bitmaps", name))
        for corner in ((0, 0), (15, 0), (0, 15), (15, 15), (1, 1)):
            check(pixels[corner] == magenta, "%s: corner %s is %s, not magenta" % (name, corner, pixels[corner]))
        used = set(pixels.values())
        check(used == colours | {magenta, yellow},
              "%s: colours %s, expected %s" % (name, sorted(used), sorted(colours | {magenta, yellow})))
        check(sum(1 for p in pixels.values() if p == yellow) >= 12, "%s: the sign is missing" % name)

    for size in (16, 32, 48, 64, 128, 256):
        path = os.path.join(res, "icons", "fenrowtool-%d.png" % size)
        check(os.path.exists(path), "icon %d is missing" % size)
        if os.path.exists(path):
            check(png_size(path) == (size, size), "%s has the wrong size" % path)

    # The Windows icon holds every size, each the committed PNG image.
    ico = open(os.path.join(res, "windows", "fenrowtool.ico"), "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
    check((reserved, kind, count) == (0, 1, 6), "fenrowtool.ico: header %d %d %d" % (reserved, kind, count))
    for index, size in enumerate((16, 32, 48, 64, 128, 256)[:count]):
        width, height, _, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * index)
        check((width or 256, height or 256, planes, bits) == (size, size, 1, 32),
              "fenrowtool.ico: entry %d is %dx%d, %d planes, %d bits" % (index, width, height, planes, bits))
        png = os.path.join(res, "icons", "fenrowtool-%d.png" % size)
        check(os.path.exists(png) and ico[offset:offset + length] == open(png, "rb").read(),
              "fenrowtool.ico: entry %d is not fenrowtool-%d.png" % (index, size))

    entry = {}
    with open(os.path.join(res, "desktop", "fenrowtool.desktop"), encoding="utf-8") as desktop:
        lines = desktop.read().splitlines()
    check(lines and lines[0] == "[Desktop Entry]", "desktop entry: no [Desktop Entry] group")
    for line in lines[1:]:
        if line and not line.startswith("#"):
            key, _, value = line.partition("=")
            check(key not in entry, "desktop entry: %s twice" % key)
            entry[key] = value
    for key, value in (("Type", "Application"), ("Exec", "fenrowtool"), ("Icon", "fenrowtool"),
                       ("Name", "Tesmara Fenrowtool"), ("Terminal", "false")):
        check(entry.get(key) == value, "desktop entry: %s=%s, expected %s" % (key, entry.get(key), value))
    check(entry.get("Categories", "").endswith(";"), "desktop entry: Categories must end with ';'")

    for failure in failures:
        print("FAIL:", failure)
    print("%d problems" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
