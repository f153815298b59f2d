#!/usr/bin/env python3
"""Draws the wizard's artwork and writes it as Windows resource files.

  resources/wizard_background.bmp  499 x 312, 8 bits per pixel with a
      palette of 256 colours: a band of abstract artwork with the "Tarsyn"
      wordmark across the top quarter, white below (the white part lies
      behind the wizard's page area). The artwork's colours are reduced to
      the palette (median cut): a third of the 24-bit size, and the dialog
      draws it unchanged on any screen of 16 bits or more.
  resources/setup.ico  the window icon: 16 x 16 and 32 x 32, 32 bits per
      pixel with alpha and an AND mask.

Pure Python, no imaging library: the pictures are computed pixel by pixel
and the BMP and ICO bytes are written directly, so the output is the same
on every machine. Run from anywhere: python3 tools/art/make_art.py
"""

import math
import os
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

WIDTH, HEIGHT = 499, 312
BAND = HEIGHT // 4  # the artwork band: top quarter

# Two-tone palette: deep slate to teal, with a light accent.
DARK = (24, 42, 66)
MID = (28, 94, 112)
LIGHT = (96, 178, 170)
WHITE = (255, 255, 255)

# 5 x 7 glyphs of the wordmark letters, '#' is ink.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    "y": [".....", ".....", "#...#", "#...#", ".####", "....#", ".###."],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
}


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def band_colour(x, y):
    """Abstract artwork: a diagonal gradient crossed by soft waves."""
    t = (x / WIDTH) * 0.8 + (y / BAND) * 0.2
    base = mix(DARK, MID, t)
    # Three soft sine ribbons running across the band.
    glow = 0.0
    for k, (amp, freq, phase, off) in enumerate(
        [(9.0, 0.018, 0.0, 0.55), (6.0, 0.027, 1.7, 0.72), (4.0, 0.041, 3.1, 0.35)]
    ):
        centre = BAND * off + amp * math.sin(x * freq + phase)
        d = abs(y - centre)
        glow += max(0.0, 1.0 - d / (3.0 + k)) * (0.35 - 0.08 * k)
    # Rings on the right, fading to the left.
    cx, cy = WIDTH * 0.86, BAND * 0.45
    r = math.hypot(x - cx, y - cy)
    ring = max(0.0, 1.0 - abs((r % 22.0) - 11.0) / 1.2) * max(0.0, 1.0 - r / 140.0) * 0.45
    return mix(base, LIGHT, glow + ring)


def wordmark_pixels(left, top, scale, gap):
    """Set of (x, y) pixels covered by the wordmark."""
    ink = set()
    x0 = left
    for ch in "Tarsyn":
        rows = GLYPHS[ch]
        for gy, row in enumerate(rows):
            for gx, cell in enumerate(row):
                if cell == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            ink.add((x0 + gx * scale + dx, top + gy * scale + dy))
        x0 += 5 * scale + gap
    return ink


def background():
    scale = 4
    top = (BAND - 7 * scale) // 2 - 2
    ink = wordmark_pixels(24, top, scale, scale + 1)
    shadow = {(x + 1, y + 1) for (x, y) in ink}
    pixels = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if y >= BAND:
                row.append(WHITE)
            elif y >= BAND - 2:
                row.append(LIGHT)  # accent line closing the band
            elif (x, y) in ink:
                row.append(WHITE)
            elif (x, y) in shadow:
                row.append(mix(band_colour(x, y), DARK, 0.6))
            else:
                row.append(band_colour(x, y))
        pixels.append(row)
    return pixels


def median_cut(colours, count):
    """Up to `count` palette colours for the weighted colours {rgb: pixels}:
    the box with the widest channel range is split at its weighted median
    until there are `count` boxes; each box gives its weighted mean."""
    boxes = [list(colours.items())]

    def spread(box):
        return max(max(c[i] for c, _ in box) - min(c[i] for c, _ in box) for i in range(3))

    while len(boxes) < count:
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        box = max(splittable, key=spread)
        boxes.remove(box)
        channel = max(range(3), key=lambda i: max(c[i] for c, _ in box) - min(c[i] for c, _ in box))
        box.sort(key=lambda entry: entry[0][channel])
        total = sum(n for _, n in box)
        seen = 0
        cut = 1
        for k, (_, n) in enumerate(box[:-1]):
            seen += n
            cut = k + 1
            if seen * 2 >= total:
                break
        boxes += [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(int(round(sum(c[i] * n for c, n in box) / total)) for i in range(3)))
    return palette


def nearest(palette, colour):
    return min(range(len(palette)), key=lambda k: sum((palette[k][i] - colour[i]) ** 2 for i in range(3)))


def bmp_bytes(pixels):
    """8-bit bottom-up BMP with a 256-colour palette, rows padded to 4 bytes."""
    h = len(pixels)
    w = len(pixels[0])
    counts = {}
    for row in pixels:
        for colour in row:
            counts[colour] = counts.get(colour, 0) + 1
    palette = median_cut(counts, 256)
    index = {colour: nearest(palette, colour) for colour in counts}
    stride = (w + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray(index[colour] for colour in row)
        line += b"\0" * (stride - len(line))
        data += line
    table = bytearray()
    for r, g, b in palette + [(0, 0, 0)] * (256 - len(palette)):
        table += bytes((b, g, r, 0))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    error = max(abs(palette[index[c]][i] - c[i]) for c in counts for i in range(3))
    print(f"wizard_background.bmp: {len(counts)} colours in {len(palette)}, largest channel error {error}")
    return header + info + bytes(table) + bytes(data)


def icon_image(size):
    """RGBA rows of the icon: a rounded teal tile with a white T."""
    radius = size * 0.22
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # Coverage of the rounded square, with one pixel of soft edge.
            cx = min(max(x + 0.5, radius), size - radius)
            cy = min(max(y + 0.5, radius), size - radius)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            alpha = max(0.0, min(1.0, radius - d + 0.5))
            colour = mix(MID, DARK, (x + y) / (2.0 * size))
            # The letter: a bar across the top and a stem.
            bar_top, bar_bottom = size * 0.22, size * 0.36
            stem_left, stem_right = size * 0.42, size * 0.58
            in_bar = bar_top <= y + 0.5 < bar_bottom and size * 0.2 <= x + 0.5 < size * 0.8
            in_stem = bar_top <= y + 0.5 < size * 0.8 and stem_left <= x + 0.5 < stem_right
            if in_bar or in_stem:
                colour = WHITE
            row.append(colour + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


def icon_entry_bytes(rows):
    size = len(rows)
    xor = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + bytes(xor) + bytes(mask)


def ico_bytes(sizes):
    images = [icon_entry_bytes(icon_image(s)) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)


def main():
    resources = os.path.join(ROOT, "resources")
    with open(os.path.join(resources, "wizard_background.bmp"), "wb") as f:
        f.write(bmp_bytes(background()))
    with open(os.path.join(resources, "setup.ico"), "wb") as f:
        f.write(ico_bytes([16, 32]))


if __name__ == "__main__":
    main()
