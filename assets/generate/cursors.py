#!/usr/bin/env python3
"""Makes Tarvel's six 3D cursors as Windows cursor files.

Two static cursors (CUR files) and four animated ones (RIFF "ACON" files), all
frames 32 x 32 pixels in 16 colours with an AND mask. Every shape gets the same
3D treatment: a black outline, a light edge towards the top left, a dark edge
towards the bottom right and a stippled drop shadow.

Run: python3 assets/generate/cursors.py [output folder]
(default: assets/cursors beside this folder).
"""

import math
import os
import struct
import sys

SIZE = 32

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

# Colour schemes: (light edge, body, dark edge).
WHITE_3D = (WHITE, SILVER, GRAY)
BLUE_3D = (AQUA, BLUE, NAVY)
TEAL_3D = (AQUA, TEAL, NAVY)
WOOD_3D = (YELLOW, OLIVE, MAROON)
GLASS_3D = (WHITE, AQUA, TEAL)
SAND_3D = (WHITE, YELLOW, OLIVE)

TRANSPARENT = None  # a pixel left to the screen (AND bit set)


# ---------------------------------------------------------------- shapes

def inside_polygon(points, x, y):
    """Even-odd test of the point (x, y) against a closed polygon."""
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def polygon_mask(points):
    """The pixels whose centres lie inside the polygon."""
    return {(x, y) for y in range(SIZE) for x in range(SIZE)
            if inside_polygon(points, x + 0.5, y + 0.5)}


def rect_mask(left, top, right, bottom):
    """Pixels left..right, top..bottom, bounds included."""
    return {(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1)}


def ellipse_mask(cx, cy, rx, ry):
    return {(x, y) for y in range(SIZE) for x in range(SIZE)
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0}


def transform_mask(mask, fn):
    """Maps every pixel centre through fn; keeps the pixels that land on the grid."""
    out = set()
    for x, y in mask:
        nx, ny = fn(x, y)
        if 0 <= nx < SIZE and 0 <= ny < SIZE:
            out.add((nx, ny))
    return out


def rotate_mask(mask, degrees, cx, cy):
    """Rotates a mask about (cx, cy) by sampling the unrotated mask (no holes)."""
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)
    out = set()
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5 - cx, y + 0.5 - cy
            sx = ca * px + sa * py + cx
            sy = -sa * px + ca * py + cy
            if (math.floor(sx), math.floor(sy)) in mask:
                out.add((x, y))
    return out


# ---------------------------------------------------------------- canvas

class Canvas:
    """A 32 x 32 picture of palette indices; None is transparent."""

    def __init__(self):
        self.pixels = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def put(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.pixels[y][x] = colour

    def get(self, x, y):
        return self.pixels[y][x]

    def shadow(self, mask, dx=2, dy=2):
        """A stippled black shadow of the mask, offset down and to the right."""
        for x, y in mask:
            sx, sy = x + dx, y + dy
            if (sx + sy) % 2 == 0 and (sx, sy) not in mask:
                self.put(sx, sy, BLACK)

    def solid(self, mask, scheme, outline=True):
        """Fills the mask with a bevelled body and (optionally) a black outline."""
        light, body, dark = scheme
        for x, y in mask:
            lit = (x - 1, y) not in mask or (x, y - 1) not in mask
            shaded = (x + 1, y) not in mask or (x, y + 1) not in mask
            if shaded:
                colour = dark
            elif lit:
                colour = light
            else:
                colour = body
            self.put(x, y, colour)
        if outline:
            self.outline(mask)

    def outline(self, mask):
        for x, y in outline_of(mask):
            self.put(x, y, BLACK)


def outline_of(mask):
    """The pixels just outside the mask (8-neighbourhood)."""
    ring = set()
    for x, y in mask:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                p = (x + dx, y + dy)
                if p not in mask:
                    ring.add(p)
    return ring


def grown(mask):
    return mask | outline_of(mask)


def draw_3d(canvas, mask, scheme):
    canvas.shadow(grown(mask))
    canvas.solid(mask, scheme)


# ---------------------------------------------------------------- pictures

def arrow_picture():
    """The 3D arrow: tip (outline included) at pixel (0, 0)."""
    c = Canvas()
    body = polygon_mask([(1, 1), (1, 23), (6.5, 18), (10.5, 27), (14, 25.5),
                         (10.2, 17), (17.5, 17)])
    # The body's tip pixel is (1, 1); the outline closes at (0, 0).
    draw_3d(c, body, WHITE_3D)
    return c


def hand_picture():
    """The 3D hand with a pointing index finger whose tip is at (12, 1)."""
    c = Canvas()
    finger = rect_mask(10, 3, 14, 15) | rect_mask(11, 2, 13, 2)
    knuckles = (rect_mask(15, 10, 18, 16) | rect_mask(19, 11, 22, 17) |
                rect_mask(23, 12, 26, 18) | rect_mask(16, 9, 17, 9) |
                rect_mask(20, 10, 21, 10) | rect_mask(24, 11, 25, 11))
    palm = rect_mask(8, 15, 26, 25) | rect_mask(9, 26, 25, 27)
    thumb = polygon_mask([(3, 15), (6, 13), (10, 18), (10, 24), (8, 24)])
    hand = finger | knuckles | palm | thumb
    draw_3d(c, hand, WHITE_3D)
    # Creases between the folded fingers and the nail of the index finger.
    for x, top in ((15, 11), (19, 12), (23, 13)):
        for y in range(top, top + 5):
            c.put(x, y, GRAY)
    for x in range(11, 14):
        c.put(x, 4, SILVER)
    # Cuff.
    cuff = rect_mask(9, 28, 25, 30)
    c.solid(cuff, BLUE_3D, outline=False)
    for x in range(8, 27):
        c.put(x, 31, BLACK)
    for y in range(28, 31):
        c.put(8, y, BLACK)
        c.put(26, y, BLACK)
    return c


HOURGLASS_CX, HOURGLASS_CY = 16, 15.5


def hourglass_masks(sand_top, sand_bottom):
    """Caps, glass and sand of an upright hourglass centred on (16, 15.5).

    sand_top and sand_bottom are fill levels from 0 (empty) to 1 (full).
    """
    caps = rect_mask(7, 2, 24, 4) | rect_mask(7, 27, 24, 29)
    glass = (polygon_mask([(9, 5), (23, 5), (23, 7), (17.5, 15.5), (23, 24),
                           (23, 27), (9, 27), (9, 24), (14.5, 15.5), (9, 7)]))
    # Sand: the upper bulb fills from its neck upwards, the lower one from its
    # base upwards.
    upper_sand = set()
    lower_sand = set()
    upper_rows = range(7, 15)   # rows of the upper bulb, top to neck
    lower_rows = range(17, 26)  # rows of the lower bulb, neck to base
    keep_upper = round(sand_top * len(upper_rows))
    keep_lower = round(sand_bottom * len(lower_rows))
    for x, y in glass:
        inner = all(p in glass for p in ((x - 1, y), (x + 1, y)))
        if not inner:
            continue
        if y in upper_rows and y >= upper_rows.stop - keep_upper:
            upper_sand.add((x, y))
        if y in lower_rows and y >= lower_rows.stop - keep_lower:
            lower_sand.add((x, y))
    return caps, glass, upper_sand | lower_sand


def hourglass_picture(sand_top, sand_bottom, stream, degrees=0.0, shift=(0, 0)):
    c = Canvas()
    caps, glass, sand = hourglass_masks(sand_top, sand_bottom)
    if stream:
        sand |= rect_mask(16, 15, 16, 25) if sand_bottom < 1 else set()
    if degrees:
        caps, glass, sand = (rotate_mask(m, degrees, HOURGLASS_CX, HOURGLASS_CY)
                             for m in (caps, glass, sand))
    if shift != (0, 0):
        caps, glass, sand = (transform_mask(m, lambda x, y: (x + shift[0], y + shift[1]))
                             for m in (caps, glass, sand))
    whole = caps | glass
    c.shadow(grown(whole))
    c.solid(glass, GLASS_3D)
    for x, y in sand:
        c.put(x, y, YELLOW if (x + y) % 3 else OLIVE)
    c.solid(caps, WOOD_3D)
    return c


def wait_pictures():
    """15 frames: the sand runs down in 11 steps, rests in the lower bulb, then
    the glass turns over (45, 90, 135 degrees; the next frame, 0, is the glass
    upright with the sand on top again). The last frame sits a pixel lower."""
    frames = []
    for i in range(11):
        t = i / 11.0
        frames.append(hourglass_picture(1.0 - t, t, stream=i > 0))
    frames.append(hourglass_picture(0.0, 1.0, False))
    frames.append(hourglass_picture(0.0, 1.0, False, 45))
    frames.append(hourglass_picture(0.0, 1.0, False, 90))
    frames.append(hourglass_picture(0.0, 1.0, False, 135, shift=(0, 1)))
    return frames


def double_arrow_mask(length, reach, offset):
    """A vertical double arrow centred on x = 4 and y = 9.

    length: half the shaft; reach: how far the heads move out (0..2).
    """
    cx, cy = 4, 9
    top = cy - length - reach
    bottom = cy + length + reach
    head = 3
    mask = set()
    # Heads.
    for row in range(head + 1):
        half = row
        for x in range(cx - half, cx + half + 1):
            mask.add((x, top + row + offset))
            mask.add((x, bottom - row + offset))
    # Shaft.
    mask |= rect_mask(cx - 1, top + head, cx + 1, bottom - head)
    return {(x, y) for x, y in mask if 0 <= x < SIZE and 0 <= y < SIZE}


def size_ns_pictures():
    """3 frames: the heads move out by 0, 1 and 2 pixels. Hot spot (4, 9)."""
    frames = []
    for reach in range(3):
        c = Canvas()
        mask = double_arrow_mask(5, reach, 0)
        draw_3d(c, mask, TEAL_3D)
        frames.append(c)
    return frames


def size_we_pictures():
    """The north-south frames turned on their side. Hot spot (9, 4)."""
    frames = []
    for reach in range(3):
        c = Canvas()
        mask = transform_mask(double_arrow_mask(5, reach, 0), lambda x, y: (y, x))
        draw_3d(c, mask, TEAL_3D)
        frames.append(c)
    return frames


def move_mask(reach):
    """Four arrows from the centre (12, 12); reach moves the heads (-2..2)."""
    cx = cy = 12
    mask = rect_mask(cx - 1, cy - 7 - reach, cx + 1, cy + 7 + reach)
    mask |= rect_mask(cx - 7 - reach, cy - 1, cx + 7 + reach, cy + 1)
    tip = 9 + reach
    for row in range(4):
        for d in range(-row, row + 1):
            mask.add((cx + d, cy - tip + row))
            mask.add((cx + d, cy + tip - row))
            mask.add((cx - tip + row, cy + d))
            mask.add((cx + tip - row, cy + d))
    return mask


def move_pictures():
    """5 frames: 0 at rest, 1 and 2 reaching out, 3 and 4 drawn in. Hot spot (12, 12)."""
    frames = []
    for reach in (0, 1, 2, -1, -2):
        c = Canvas()
        draw_3d(c, move_mask(reach), BLUE_3D)
        frames.append(c)
    return frames


# ---------------------------------------------------------------- files

def row_bytes(bits_per_pixel):
    return ((SIZE * bits_per_pixel + 31) // 32) * 4


def dib(canvas, bits):
    """The BMP part of an icon image: header, palette, XOR bits, AND mask."""
    colours = 1 << bits
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, bits, 0,
                         SIZE * (row_bytes(bits) + row_bytes(1)), 0, 0, 0, 0)
    if bits == 4:
        palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    else:
        palette = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up rows
        xor_row = bytearray(row_bytes(bits))
        and_row = bytearray(row_bytes(1))
        for x in range(SIZE):
            colour = canvas.get(x, y)
            if colour is TRANSPARENT:
                and_row[x // 8] |= 0x80 >> (x % 8)
                index = 0
            elif bits == 4:
                index = colour
            else:
                r, g, b = PALETTE[colour]
                index = 1 if r + g + b >= 3 * 150 else 0
            if bits == 4:
                xor_row[x // 2] |= index << (4 if x % 2 == 0 else 0)
            elif index:
                xor_row[x // 8] |= 0x80 >> (x % 8)
        xor += xor_row
        mask += and_row
    assert len(palette) == colours * 4
    return header + palette + bytes(xor) + bytes(mask)


def cur_file(canvas, hot_spot, with_monochrome=False):
    """A CUR file: one 16-colour image, plus a monochrome one when asked."""
    images = [(dib(canvas, 4), 16)]
    if with_monochrome:
        images.append((dib(canvas, 1), 2))
    out = struct.pack('<HHH', 0, 2, len(images))
    offset = 6 + 16 * len(images)
    for data, colours in images:
        out += struct.pack('<BBBBHHII', SIZE, SIZE, colours % 256, 0,
                           hot_spot[0], hot_spot[1], len(data), offset)
        offset += len(data)
    for data, _ in images:
        out += data
    return out


def chunk(kind, data):
    out = kind + struct.pack('<I', len(data)) + data
    return out + (b'\0' if len(data) % 2 else b'')


def ani_file(title, icons, sequence=None, rates=None, rate=None):
    """A RIFF "ACON" file. Without a sequence the frames play in turn; without
    per-step rates every step lasts `rate` sixtieths of a second."""
    steps = len(sequence) if sequence else len(icons)
    flags = 1 | (2 if sequence else 0)  # frames are icon data; a sequence follows
    header = struct.pack('<9I', 36, len(icons), steps, SIZE, SIZE, 4, 1,
                         rate if rate is not None else rates[0], flags)
    body = b'ACON'
    info = b'INFO' + chunk(b'INAM', title.encode('ascii') + b'\0') + \
        chunk(b'IART', b'Tarvel\0')
    body += chunk(b'LIST', info)
    body += chunk(b'anih', header)
    if rates:
        assert len(rates) == steps
        body += chunk(b'rate', struct.pack('<%dI' % steps, *rates))
    if sequence:
        body += chunk(b'seq ', struct.pack('<%dI' % steps, *sequence))
    frames = b'fram' + b''.join(chunk(b'icon', icon) for icon in icons)
    body += chunk(b'LIST', frames)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'cursors')
    os.makedirs(out_dir, exist_ok=True)

    files = {}
    files['CUR3DARROW.cur'] = cur_file(arrow_picture(), (0, 0))
    files['CUR3DHAND.cur'] = cur_file(hand_picture(), (12, 1))

    wait = wait_pictures()
    wait_icons = [cur_file(frame, (16, 16) if i == len(wait) - 1 else (16, 15),
                           with_monochrome=(i == 0))
                  for i, frame in enumerate(wait)]
    files['cur3dgWait.ani'] = ani_file('3D wait', wait_icons,
                                       rates=[14] * 11 + [40, 5, 5, 5])

    files['cur3dgMove.ani'] = ani_file(
        '3D move', [cur_file(f, (12, 12)) for f in move_pictures()],
        sequence=[0, 1, 2, 1, 0, 3, 4, 3], rate=3)
    files['cur3dgSizeNS.ani'] = ani_file(
        '3D size north-south', [cur_file(f, (4, 9)) for f in size_ns_pictures()],
        sequence=[0, 1, 2, 1], rate=5)
    files['cur3dgSizeWE.ani'] = ani_file(
        '3D size west-east', [cur_file(f, (9, 4)) for f in size_we_pictures()],
        sequence=[0, 1, 2, 1], rate=5)

    for name, data in files.items():
        with open(os.path.join(out_dir, name), 'wb') as f:
            f.write(data)
        print('%-18s %6d bytes' % (name, len(data)))


if __name__ == '__main__':
    main()
