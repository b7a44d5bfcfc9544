"""The agent views' own art, in an archive of its own (av.dat) under the file
ids the client names: the footprint atlases, the blob shadow and the four map
flag models. Uncompressed 32-bit images (bottom-up rows, B G R A).

The footprint atlas is 256 x 128 texels: 4 columns of 64 (u in steps of 0.25)
and 2 rows (v 0..0.5, 0.5..1), the toes toward v = 0. Columns 0-1 are paws,
2-3 soles; row 1 is the same on softer ground, a little deeper. The ground
shows through neutral grey (the prints double the frame's colour), the prints
are darker. The blob is white in the middle fading to black at its rim: how
much the shadow takes from the ground.
"""
import math

from archivefmt import write_archive
import avmodels

FOOTPRINT_PLAIN_FILE, FOOTPRINT_SHADED_FILE, BLOB_FILE = 87548, 191423, 9087
FLAG_FILES = [0x00FFFD01, 0x00FFFD02, 0x00FFFD03, 0x00FFFD04]  # flag 0, flags 1 and 4-7, flag 2, flag 3
ATLAS_W, ATLAS_H, CELL = 256, 128, 64
GREY = 128


def tga(width, height, pixel):
    """pixel(x, y) with y from the top: (r, g, b, a)."""
    out = bytearray(bytes([0, 0, 2]) + bytes(9))
    out[12:16] = bytes([width & 0xFF, width >> 8, height & 0xFF, height >> 8])
    out += bytes([32, 8])
    for row in range(height):
        y = height - 1 - row
        for x in range(width):
            r, g, b, a = pixel(x, y)
            out += bytes([b, g, r, a])
    return bytes(out)


def _inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def _print_depth(column, x, y):
    """0 outside the print, 1 inside, in a cell's own texels (toes at y = 0)."""
    if column >= 2:  # a sole: the ball and the heel
        ball = _inside_ellipse(x, y, 32, 20, 13, 17)
        heel = _inside_ellipse(x, y, 32, 50, 10, 10)
        return 1 if ball or heel else 0
    pad = _inside_ellipse(x, y, 32, 40, 12, 10)
    toes = any(_inside_ellipse(x, y, 32 + dx, 18, 5, 6) for dx in (-14, -5, 5, 14))
    return 1 if pad or toes else 0


def footprint_atlas():
    def pixel(x, y):
        column, row = x // CELL, y // CELL
        depth = _print_depth(column, x % CELL, y % CELL)
        level = GREY - depth * (55 if row == 0 else 75)
        return (level, level, level, 255)

    return tga(ATLAS_W, ATLAS_H, pixel)


def blob():
    size = 64

    def pixel(x, y):
        r = math.hypot(x - (size - 1) / 2, y - (size - 1) / 2) / (size / 2)
        level = round(255 * max(0.0, 1 - r * r) ** 2)
        return (level, level, level, 255)

    return tga(size, size, pixel)


def archive():
    atlas = footprint_atlas()
    files = {FOOTPRINT_PLAIN_FILE: atlas, FOOTPRINT_SHADED_FILE: atlas, BLOB_FILE: blob()}
    for file_id, height in zip(FLAG_FILES, avmodels.FLAG_HEIGHTS):
        files[file_id] = {2: avmodels.flag(height)}
    return write_archive(files)
