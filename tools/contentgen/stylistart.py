"""The stylist's picker borders: 32 x 32 images drawn as borders of thirds,
a gold frame around the marked doll and a thin dark-blue edge on the
others; clear inside, so the doll shows through.
"""
from tgafmt import tga

SELECTED_FILE = 257163
UNSELECTED_FILE = 144524
GOLD = (250, 200, 60, 255)
EDGE = (60, 70, 140, 255)
CLEAR = (0, 0, 0, 0)


def frame(width, colour):
    def pixel(x, y):
        return colour if min(x, y, 31 - x, 31 - y) < width else CLEAR
    return pixel


def archive_files():
    return {SELECTED_FILE: tga(32, 32, frame(4, GOLD)), UNSELECTED_FILE: tga(32, 32, frame(2, EDGE))}
