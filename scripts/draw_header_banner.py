#!/usr/bin/env python3
# Draws the banner over the 2012-form reports' pages, resources/pictures/Karvo2010_RepHeader_Wide.bmp:
# a title band of 600 x 20 pixels (the renderer stretches it to the page's width), deep blue
# shading to a lighter blue towards the right, a thin gold rule along its foot and the program's
# name "TAVO" in white capitals near its left end. The letters come from a small pixel font of
# their own, so the script needs nothing beyond Python.
#   draw_header_banner.py [OUT]    writes OUT (default: the file above, from the checkout's root)
import os, struct, sys

WIDTH, HEIGHT = 600, 20
DEEP, LIGHT = (16, 44, 104), (70, 120, 190)  # RGB at the left and right ends
GOLD = (214, 172, 58)
WHITE = (255, 255, 255)
# 5 x 7 capitals, a string per pixel row, "#" inked
FONT = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}
SCALE = 2  # each font pixel drawn as 2 x 2: letters 14 pixels high


def picture(text="TAVO", left=12, top=2):
    """The banner's pixels, rows top to bottom, each a list of RGB tuples."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            t = x / (WIDTH - 1)
            row.append(tuple(round(a + (b - a) * t) for a, b in zip(DEEP, LIGHT)))
        rows.append(row)
    for x in range(WIDTH):
        rows[HEIGHT - 2][x] = GOLD
    x0 = left
    for ch in text:
        for fy, line in enumerate(FONT[ch]):
            for fx, pixel in enumerate(line):
                if pixel != "#": continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        rows[top + fy * SCALE + dy][x0 + fx * SCALE + dx] = WHITE
        x0 += (len(FONT[ch][0]) + 2) * SCALE
    return rows


def bmp(rows):
    """A 24-bit uncompressed BMP of the rows (stored bottom up, BGR, each row padded to 4 bytes)."""
    width, height = len(rows[0]), len(rows)
    pad = (-width * 3) % 4
    data = b"".join(bytes(c for r, g, b in row for c in (b, g, r)) + b"\0" * pad for row in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join("resources", "pictures", "Karvo2010_RepHeader_Wide.bmp")
    with open(out, "wb") as fh:
        fh.write(bmp(picture()))


if __name__ == "__main__":
    main()
