"""The party tag's icon: a 16 x 16 image beside a party's size over another
player's character, three heads side by side in gold on clear.
"""
import math

from avart import tga

PARTY_ICON_FILE = 9125
SIZE = 16
GOLD = (250, 200, 60, 255)
CLEAR = (0, 0, 0, 0)
HEADS = [(4.0, 6.0), (8.0, 4.5), (12.0, 6.0)]  # centres from the upper left


def pixel(x, y):
    px, py = x + 0.5, y + 0.5
    for hx, hy in HEADS:
        if math.hypot(px - hx, py - hy) < 2.2:
            return GOLD
    # Shoulders: a band under the heads.
    return GOLD if 9.5 <= py < 14 and 1 <= px < 15 else CLEAR


def archive_files():
    return {PARTY_ICON_FILE: tga(SIZE, SIZE, pixel)}
