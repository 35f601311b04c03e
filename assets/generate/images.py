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

The same program icon is also drawn from its shapes at any size, smoothed, for the
desktop's icon theme (assets/icons/hicolor/):
  <n>x<n>/apps/org.example.Tarvel.png   n = 16, 22, 24, 32, 48, 64, 128, 256;
                                        8-bit RGBA PNG
  scalable/apps/org.example.Tarvel.svg  the shapes as SVG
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


# The program icon as shapes, in the coordinates of the 32 x 32 design (pixel corners at
# whole numbers). Drawn in this order: globe, tray, arrow; each outlined by a line of
# STROKE units centred on its edge.
ICON_ID = "org.example.Tarvel"
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
GLOBE_CX, GLOBE_CY, GLOBE_R = 15.5, 13.0, 12.5
TRAY = [(2, 24), (5, 24), (5, 28), (26, 28), (26, 24), (29, 24), (29, 31), (2, 31)]
ARROW = [(12, 4), (20, 4), (20, 15), (26, 15), (16, 27), (6, 15), (12, 15)]
STROKE = 1.0
GRID_LINE = 0.9
GRID_STEPS = (-2, -1, 0, 1, 2)  # multiples of 30 degrees of latitude and longitude
# The light from the upper left: inside this share of the radius and beyond the chord.
LIGHT_RADIUS, LIGHT_CHORD = math.sqrt(0.9), -0.7
TRAY_SHADE_Y = 30  # the tray's bottom strip is darker
ARROW_SHADE_X = 17  # the arrow's right part is darker

RGB = {i: PALETTE[i] for i in range(16)}


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def polygon_sample(px, py, points):
    """(inside, distance to the outline) of a point."""
    inside = False
    distance = float("inf")
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        distance = min(distance, segment_distance(px, py, xj, yj, xi, yi))
        j = i
    return inside, distance


def icon_colour(px, py):
    """The colour index of the icon at a point, or TRANSPARENT."""
    half = STROKE / 2
    inside, distance = polygon_sample(px, py, ARROW)
    if distance < half:
        return 0
    if inside:
        return 10 if px < ARROW_SHADE_X else 2
    inside, distance = polygon_sample(px, py, TRAY)
    if distance < half:
        return 0
    if inside:
        return 7 if py < TRAY_SHADE_Y else 8
    dx, dy = (px - GLOBE_CX) / GLOBE_R, (py - GLOBE_CY) / GLOBE_R
    rim = math.hypot(dx, dy) * GLOBE_R - GLOBE_R
    if abs(rim) < half:
        return 4
    if rim > 0:
        return TRANSPARENT
    lit = dx * dx + dy * dy < LIGHT_RADIUS ** 2 and dx + dy < LIGHT_CHORD
    span = math.sqrt(max(0.0, 1 - dy * dy)) * GLOBE_R
    for k in GRID_STEPS:
        angle = math.sin(k * math.pi / 6)
        if (abs(py - (GLOBE_CY + GLOBE_R * angle)) < GRID_LINE / 2
                or abs(px - (GLOBE_CX + span * angle)) < GRID_LINE / 2):
            return 15 if lit else 14
    return 14 if lit else 12


def render_icon(size, samples=4):
    """RGBA rows of the icon at size x size, each pixel the mean of samples^2 points."""
    scale = 32 / size
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            red = green = blue = alpha = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = (x + (sx + 0.5) / samples) * scale
                    py = (y + (sy + 0.5) / samples) * scale
                    colour = icon_colour(px, py)
                    if colour == TRANSPARENT:
                        continue
                    r, g, b = RGB[colour]
                    red, green, blue, alpha = red + r, green + g, blue + b, alpha + 1
            if alpha:
                row += bytes((round(red / alpha), round(green / alpha), round(blue / alpha),
                              round(255 * alpha / samples ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_rgba_png(path, rows):
    """rows: bytes of 4 * width RGBA values each."""
    height, width = len(rows), len(rows[0]) // 4

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def icon_svg():
    """The same shapes as an SVG document."""
    def hex_of(index):
        return "#%02x%02x%02x" % RGB[index]

    def points(shape):
        return " ".join(f"{x:g},{y:g}" for x, y in shape)

    def number(value):
        return f"{value:.3f}".rstrip("0").rstrip(".")

    cx, cy, r = GLOBE_CX, GLOBE_CY, GLOBE_R
    grid = []
    for k in GRID_STEPS:
        angle = math.sin(k * math.pi / 6)
        y = cy + r * angle
        half = r * math.cos(k * math.pi / 6)
        grid.append(f'<line x1="{number(cx - half)}" y1="{number(y)}" '
                    f'x2="{number(cx + half)}" y2="{number(y)}"/>')
        if k == 0:
            grid.append(f'<line x1="{number(cx)}" y1="{number(cy - r)}" '
                        f'x2="{number(cx)}" y2="{number(cy + r)}"/>')
        elif k > 0:
            grid.append(f'<ellipse cx="{number(cx)}" cy="{number(cy)}" '
                        f'rx="{number(r * angle)}" ry="{number(r)}"/>')
    grid = "".join(grid)
    # The lit part: the circle of LIGHT_RADIUS cut by the chord dx + dy = LIGHT_CHORD.
    lr = LIGHT_RADIUS * r
    c = LIGHT_CHORD / 2
    h = math.sqrt(LIGHT_RADIUS ** 2 / 2 - c * c)
    (x1, y1), (x2, y2) = [(cx + (c - s) * r, cy + (c + s) * r) for s in (h, -h)]
    light = (f"M{number(x1)},{number(y1)} A{number(lr)},{number(lr)} 0 0 1 "
             f"{number(x2)},{number(y2)} Z")
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">
  <defs>
    <clipPath id="globe"><circle cx="{number(cx)}" cy="{number(cy)}" r="{number(r)}"/></clipPath>
    <clipPath id="light"><path d="{light}"/></clipPath>
    <clipPath id="tray"><polygon points="{points(TRAY)}"/></clipPath>
    <clipPath id="arrow"><polygon points="{points(ARROW)}"/></clipPath>
  </defs>
  <circle cx="{number(cx)}" cy="{number(cy)}" r="{number(r)}" fill="{hex_of(12)}"/>
  <path d="{light}" fill="{hex_of(14)}"/>
  <g fill="none" stroke="{hex_of(14)}" stroke-width="{GRID_LINE:g}" clip-path="url(#globe)">{grid}</g>
  <g fill="none" stroke="{hex_of(15)}" stroke-width="{GRID_LINE:g}" clip-path="url(#light)">{grid}</g>
  <circle cx="{number(cx)}" cy="{number(cy)}" r="{number(r)}" fill="none" stroke="{hex_of(4)}" stroke-width="{STROKE:g}"/>
  <polygon points="{points(TRAY)}" fill="{hex_of(8)}"/>
  <rect width="32" height="{TRAY_SHADE_Y}" fill="{hex_of(7)}" clip-path="url(#tray)"/>
  <polygon points="{points(TRAY)}" fill="none" stroke="{hex_of(0)}" stroke-width="{STROKE:g}" stroke-linejoin="miter"/>
  <polygon points="{points(ARROW)}" fill="{hex_of(2)}"/>
  <rect width="{ARROW_SHADE_X}" height="32" fill="{hex_of(10)}" clip-path="url(#arrow)"/>
  <polygon points="{points(ARROW)}" fill="none" stroke="{hex_of(0)}" stroke-width="{STROKE:g}" stroke-linejoin="miter"/>
</svg>
"""


def write_theme_icons(root):
    for size in THEME_SIZES:
        folder = os.path.join(root, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_rgba_png(os.path.join(folder, f"{ICON_ID}.png"), render_icon(size))
    folder = os.path.join(root, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"{ICON_ID}.svg"), "w", encoding="utf-8", newline="\n") as out:
        out.write(icon_svg())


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
    write_theme_icons(os.path.join(here, "..", "icons", "hicolor"))


if __name__ == "__main__":
    main()
