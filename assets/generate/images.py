#!/usr/bin/env python3
"""Draws the program icon and the button glyphs into assets/images/.

Every picture uses the classic 16-colour palette plus one transparent entry and
is written as an 8-bit palette PNG:
  tarvel.png          32 x 32 program icon: a globe with a download arrow
                      into a tray
  glyph_cross.png     16 x 16 red cross
  glyph_check.png     16 x 16 green check mark
  glyph_info.png      16 x 16 information sign in a speech bubble
  glyph_download.png  16 x 16 arrow down into a tray
  glyph_stop.png      16 x 16 red stop sign
  glyph_exit.png      16 x 16 open door with an arrow leaving it
Standard library only; run it from anywhere.
"""

import math
import os
import struct
import zlib

# The classic 16 colours; index 16 is transparent.
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x80, 0x00, 0x00),  # 1 maroon
    (0x00, 0x80, 0x00),  # 2 green
    (0x80, 0x80, 0x00),  # 3 olive
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 silver
    (0x80, 0x80, 0x80),  # 8 gray
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 fuchsia
    (0x00, 0xFF, 0xFF),  # 14 aqua
    (0xFF, 0xFF, 0xFF),  # 15 white
    (0xFF, 0xFF, 0xFF),  # 16 transparent
]
TRANSPARENT = 16

# Letters of the pixel maps below.
LETTERS = {
    ".": TRANSPARENT, "k": 0, "m": 1, "g": 2, "o": 3, "n": 4, "p": 5, "t": 6,
    "s": 7, "d": 8, "r": 9, "l": 10, "y": 11, "b": 12, "f": 13, "a": 14, "w": 15,
}


def write_png(path, rows):
    """rows: lists of palette indices, all of one length."""
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    png += chunk(b"tRNS", bytes([255] * TRANSPARENT + [0]))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def from_map(text):
    rows = [line.strip() for line in text.strip().splitlines()]
    assert all(len(row) == len(rows[0]) for row in rows), "ragged pixel map"
    return [[LETTERS[ch] for ch in row] for row in rows]


CROSS = """
................
................
..mr........rm..
..rrr......rrr..
...rrr....rrr...
....rrr..rrr....
.....rrrrrr.....
......rrrr......
......rrrr......
.....rrrrrr.....
....rrr..rrr....
...rrr....rrr...
..rrr......rrr..
..mr........rm..
................
................
"""

CHECK = """
................
................
.............g..
............ggg.
...........gllg.
..........glgg..
..g......glgg...
.ggg....glgg....
.glgg..glgg.....
..glggglgg......
...glllgg.......
....glgg........
.....gg.........
................
................
................
"""

INFO = """
................
..nnnnnnnnnnnn..
.nwwwwwwwwwwwwn.
.nwwwwwbbwwwwwn.
.nwwwwwbbwwwwwn.
.nwwwwwwwwwwwwn.
.nwwwwbbbwwwwwn.
.nwwwwwbbwwwwwn.
.nwwwwwbbwwwwwn.
.nwwwwwbbwwwwwn.
.nwwwwbbbbwwwwn.
.nwwwwwwwwwwwwn.
..nnnwwnnnnnnn..
....nwn.........
....nn..........
....n...........
"""

DOWNLOAD = """
................
......gggg......
......glag......
......glag......
......glag......
......glag......
...gggglaggggg..
....glllllllg...
.....glllllg....
......glllg.....
.d.....glg....d.
.ds.....g....sd.
.dssssssssssssd.
.dwwwwwwwwwwwwd.
.dddddddddddddd.
................
"""

STOP = """
................
.....mmmmmm.....
....mrrrrrrm....
...mrrrrrrrrm...
..mrrrrrrrrrrm..
.mrrrrrrrrrrrrm.
.mrrrrrrrrrrrrm.
.mrrwwwwwwwwrrm.
.mrrwwwwwwwwrrm.
.mrrrrrrrrrrrrm.
.mrrrrrrrrrrrrm.
..mrrrrrrrrrrm..
...mrrrrrrrrm...
....mrrrrrrm....
.....mmmmmm.....
................
"""

EXIT = """
................
.kkkkkkkkk......
.kdddddddk......
.kdmmmmmmk......
.kdmoooomk......
.kdmoooomk...g..
.kdmoooomk...gg.
.kdmoyoomggggglg
.kdmoooomglllllg
.kdmoooomggggglg
.kdmoooomk...gg.
.kdmoooomk...g..
.kdmmmmmmk......
.kdddddddk......
.kkkkkkkkk......
................
"""


def inside_polygon(x, y, points):
    """Even-odd test of the pixel centre (x + 0.5, y + 0.5)."""
    px, py = x + 0.5, y + 0.5
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def outline(canvas, inside, colour):
    """Paints colour on the pixels of a shape that touch its outside."""
    size = len(canvas)
    for y in range(size):
        for x in range(size):
            if not inside(x, y):
                continue
            edge = any(not (0 <= x + dx < size and 0 <= y + dy < size and inside(x + dx, y + dy))
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge:
                canvas[y][x] = colour


def program_icon():
    size = 32
    canvas = [[TRANSPARENT] * size for _ in range(size)]

    # The globe: blue sphere with aqua meridians and parallels, navy rim.
    cx, cy, radius = 15.5, 13.0, 12.5

    def in_globe(x, y):
        return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2

    for y in range(size):
        for x in range(size):
            if not in_globe(x, y):
                continue
            dx, dy = (x + 0.5 - cx) / radius, (y + 0.5 - cy) / radius
            colour = 12
            # A light from the upper left.
            if dx * dx + dy * dy < 0.9 and dx + dy < -0.7:
                colour = 14
            # Parallels and meridians of a grid on the sphere.
            lat = math.asin(max(-1.0, min(1.0, dy)))
            if abs((lat / (math.pi / 6)) - round(lat / (math.pi / 6))) < 0.09:
                colour = 14 if colour != 14 else 15
            span = math.sqrt(max(1e-9, 1 - dy * dy))
            lon = math.asin(max(-1.0, min(1.0, dx / span)))
            if abs((lon / (math.pi / 6)) - round(lon / (math.pi / 6))) < 0.1:
                colour = 14 if colour != 14 else 15
            canvas[y][x] = colour
    outline(canvas, in_globe, 4)

    # The tray at the bottom.
    tray = [(2, 24), (5, 24), (5, 28), (26, 28), (26, 24), (29, 24), (29, 31), (2, 31)]

    def in_tray(x, y):
        return inside_polygon(x, y, tray)

    for y in range(size):
        for x in range(size):
            if in_tray(x, y):
                canvas[y][x] = 7 if y < 30 else 8
    outline(canvas, in_tray, 0)

    # The arrow, coming down into the tray.
    arrow = [(12, 4), (20, 4), (20, 15), (26, 15), (16, 27), (6, 15), (12, 15)]

    def in_arrow(x, y):
        return inside_polygon(x, y, arrow)

    for y in range(size):
        for x in range(size):
            if in_arrow(x, y):
                canvas[y][x] = 10 if x < 17 else 2
    outline(canvas, in_arrow, 0)
    return canvas


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, "..", "images")
    os.makedirs(target, exist_ok=True)
    write_png(os.path.join(target, "tarvel.png"), program_icon())
    for name, art in (("cross", CROSS), ("check", CHECK), ("info", INFO),
                      ("download", DOWNLOAD), ("stop", STOP), ("exit", EXIT)):
        rows = from_map(art)
        assert len(rows) == 16 and len(rows[0]) == 16, name
        write_png(os.path.join(target, f"glyph_{name}.png"), rows)


if __name__ == "__main__":
    main()
