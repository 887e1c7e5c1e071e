#!/usr/bin/env python3
"""Draws the host's 32x32 RGBA icons: plugin_interactor.png (the default interactor icon, a
blue rounded square with a white pointer arrow) and navigation.png (the same square with four
arrows). Run it from this folder to regenerate icons/32/; the PNGs are committed so that the
build needs no image tools."""
import struct
import zlib

SIZE = 32


def inside_rounded_square(x, y, margin=2, radius=6):
    lo, hi = margin, SIZE - 1 - margin
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_arrow(x, y):
    # A pointer: a triangle from (10, 7) down to (10, 24) and out to (21, 18), plus a short tail.
    ax, ay = x - 10, y - 7
    if ax < 0 or ay < 0:
        return False
    if ay <= 17 and ax <= ay * 0.62 and ax <= (17 - ay) * 1.8 + 2:
        return True
    return 15 <= ay <= 22 and 5 <= ax <= 8 and abs((ax - 5) - (ay - 15) * 0.4) < 1.6


def inside_cross_arrows(x, y):
    # A plus sign with a triangular head at each end.
    c = 15.5
    dx, dy = abs(x - c), abs(y - c)
    if (dx <= 1.5 and dy <= 9) or (dy <= 1.5 and dx <= 9):
        return True
    along, across = max(dx, dy), min(dx, dy)
    return 8 <= along <= 13 and across <= (13 - along) * 0.9


def navigation_pixel(x, y):
    if inside_cross_arrows(x, y):
        return (255, 255, 255, 255)
    if inside_rounded_square(x, y):
        return (40, 140, 90, 255)
    return (0, 0, 0, 0)


def pixel(x, y):
    if inside_arrow(x, y):
        return (255, 255, 255, 255)
    if inside_rounded_square(x, y):
        return (40, 100, 190, 255)
    return (0, 0, 0, 0)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    for name, draw in (("plugin_interactor", pixel), ("navigation", navigation_pixel)):
        rows = [[draw(x, y) for x in range(SIZE)] for y in range(SIZE)]
        with open("32/%s.png" % name, "wb") as f:
            f.write(png(SIZE, SIZE, rows))
