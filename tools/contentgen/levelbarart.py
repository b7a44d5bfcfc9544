"""The level bar's fill: the experience bar's 16 x 16 image that slides
along it. Left of column 5 (where the fill ends) it repeats its first
column, a violet fill; right of it its last, a dark, half-clear groove; a
light edge at column 5 and a dark rim along the top and bottom rows.
"""
from avart import tga

EXPERIENCE_FILL_FILE = 205430
SIZE, FILL_COLUMN = 16, 5
FILL = (150, 90, 230, 255)
EDGE = (235, 215, 255, 255)
GROOVE = (20, 16, 32, 190)
RIM = (10, 8, 16, 255)


def fill_image(fill, edge, groove, rim):
    """A stat bar's 16 x 16 fill image in these colours (the other bars' too)."""
    def pixel(x, y):
        if y in (0, SIZE - 1):
            return rim
        if x < FILL_COLUMN:
            return fill
        return edge if x == FILL_COLUMN else groove
    return tga(SIZE, SIZE, pixel)


def archive_files():
    return {EXPERIENCE_FILL_FILE: fill_image(FILL, EDGE, GROOVE, RIM)}
