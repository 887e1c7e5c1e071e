#!/usr/bin/env python3
"""Draws the neighbourhood highlighter's tool icon and writes it as a PNG.

The picture says what the tool does: the rest of the graph dimmed behind a dark
disc, a blue central node and the green neighbours it is linked to. The output is
409 by 393 pixels, 8-bit RGB without alpha, not interlaced, and byte-for-byte the
same on every run (standard library only: zlib and struct).

Usage: make-icon.py [OUTPUT.png]
  (default: interactors/NeighborhoodHighlighterInteractor/i_neighborhood_highlighter.png
   next to this script's repository)
"""

import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 409, 393

BACKGROUND = (238, 241, 246)
DIM_NODE = (150, 160, 175)
DIM_EDGE = (185, 192, 204)
DISC = (28, 33, 46)
DISC_ALPHA = 200 / 255.0
DISC_RIM = (70, 80, 102)
EDGE = (205, 214, 230)
CENTRAL = (52, 120, 246)
CENTRAL_RIM = (22, 70, 170)
NEIGHBOR = (64, 196, 96)
NEIGHBOR_RIM = (24, 120, 50)


class Canvas:
    """An RGB image of floats in [0, 255]; shapes are blended with their pixel coverage."""

    def __init__(self, width, height, color):
        self.width = width
        self.height = height
        self.pixels = [list(map(float, color)) for _ in range(width * height)]

    def blend(self, x, y, color, alpha):
        if alpha <= 0.0:
            return
        pixel = self.pixels[y * self.width + x]
        for c in range(3):
            pixel[c] += (color[c] - pixel[c]) * alpha

    def shade(self, box, coverage, color, alpha=1.0):
        """Blends `color` over every pixel of `box` with alpha * coverage(px, py)."""
        x0, y0, x1, y1 = box
        x0 = max(0, int(math.floor(x0)))
        y0 = max(0, int(math.floor(y0)))
        x1 = min(self.width - 1, int(math.ceil(x1)))
        y1 = min(self.height - 1, int(math.ceil(y1)))
        for y in range(y0, y1 + 1):
            py = y + 0.5
            for x in range(x0, x1 + 1):
                cover = coverage(x + 0.5, py)
                if cover > 0.0:
                    self.blend(x, y, color, alpha * min(1.0, cover))

    def disc(self, cx, cy, radius, color, alpha=1.0):
        # Coverage from the signed distance to the circle: a one-pixel anti-aliased rim.
        def coverage(px, py):
            return radius - math.hypot(px - cx, py - cy) + 0.5

        self.shade((cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1), coverage, color, alpha)

    def ring(self, cx, cy, radius, width, color, alpha=1.0):
        half = width / 2.0

        def coverage(px, py):
            return half - abs(math.hypot(px - cx, py - cy) - radius) + 0.5

        reach = radius + half + 1
        self.shade((cx - reach, cy - reach, cx + reach, cy + reach), coverage, color, alpha)

    def line(self, ax, ay, bx, by, width, color, alpha=1.0):
        half = width / 2.0
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy or 1.0

        def coverage(px, py):
            t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
            return half - math.hypot(px - (ax + t * dx), py - (ay + t * dy)) + 0.5

        box = (min(ax, bx) - half - 1, min(ay, by) - half - 1, max(ax, bx) + half + 1, max(ay, by) + half + 1)
        self.shade(box, coverage, color, alpha)

    def node(self, cx, cy, radius, fill, rim):
        self.disc(cx, cy, radius, rim)
        self.disc(cx, cy, radius - 4.0, fill)
        # A soft highlight towards the top left gives the node some depth.
        self.disc(cx - radius * 0.3, cy - radius * 0.3, radius * 0.3, (255, 255, 255), 0.35)

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)  # filter type None
            for x in range(self.width):
                for value in self.pixels[y * self.width + x]:
                    rows.append(max(0, min(255, int(round(value)))))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        # Bit depth 8, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                + chunk(b"IEND", b""))


def draw():
    canvas = Canvas(WIDTH, HEIGHT, BACKGROUND)
    cx, cy = WIDTH / 2.0, HEIGHT / 2.0
    disc_radius = 176.0

    neighbors = []
    for i in range(6):
        angle = math.radians(-90 + 60 * i + 12)
        neighbors.append((cx + 112 * math.cos(angle), cy + 112 * math.sin(angle)))

    # The rest of the graph: a few nodes in the corners, linked to the neighbours, that the
    # disc partly covers.
    far = [(22, 26), (388, 34), (30, 370), (385, 362), (12, 200)]
    for (fx, fy), (nx, ny) in zip(far, [neighbors[5], neighbors[1], neighbors[3], neighbors[2], neighbors[4]]):
        canvas.line(fx, fy, nx, ny, 5.0, DIM_EDGE)
    for fx, fy in far:
        canvas.disc(fx, fy, 16.0, DIM_NODE)

    canvas.disc(cx, cy, disc_radius, DISC, DISC_ALPHA)
    canvas.ring(cx, cy, disc_radius - 1.5, 3.0, DISC_RIM, 0.8)

    for nx, ny in neighbors:
        canvas.line(cx, cy, nx, ny, 7.0, EDGE)
    # Two neighbours linked to each other: the neighbourhood is a graph, not a star.
    canvas.line(neighbors[0][0], neighbors[0][1], neighbors[1][0], neighbors[1][1], 5.0, EDGE, 0.7)
    canvas.line(neighbors[3][0], neighbors[3][1], neighbors[4][0], neighbors[4][1], 5.0, EDGE, 0.7)

    for nx, ny in neighbors:
        canvas.node(nx, ny, 26.0, NEIGHBOR, NEIGHBOR_RIM)
    canvas.node(cx, cy, 40.0, CENTRAL, CENTRAL_RIM)
    return canvas.png()


def main(argv):
    if len(argv) > 1:
        output = argv[1]
    else:
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        output = os.path.join(root, "interactors", "NeighborhoodHighlighterInteractor", "i_neighborhood_highlighter.png")
    data = draw()
    with open(output, "wb") as out:
        out.write(data)
    print("wrote %s (%d bytes)" % (output, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
