"""The commander panels' stance icons: six 32 x 32 images on a 128 x 64
page, four to a row from the upper left, two per stance (image 2 x stance
is the stance not taken, 2 x stance + 1 the stance taken). A stance's icon
is a disc in its colour with a light sign: fight a cross of two blades,
guard a shield, avoid combat an arrow pointing away; the stance taken is
brighter and ringed in gold.
"""
from tgafmt import tga

MODE_ICONS_FILE = 0x10384A0
PAGE_W, PAGE_H, SIZE, PER_ROW, IMAGES = 128, 64, 32, 4, 6
COLOURS = [(190, 50, 40), (50, 90, 190), (50, 150, 70)]  # fight, guard, avoid combat
GOLD = (250, 200, 60, 255)
SIGN = (240, 236, 220, 255)
CLEAR = (0, 0, 0, 0)


def sign(stance, px, py):
    """Whether the light sign covers the point, from the image's centre."""
    x, y = px - 15.5, py - 15.5
    if stance == 0:
        return abs(abs(x) - abs(y)) < 2.2 and abs(x) < 8
    if stance == 1:
        return abs(x) < 7 and -7 < y < 3 or abs(x) < 7 - (y - 3) and 3 <= y < 9
    return abs(y) < 2 and -8 < x < 4 or abs(y) < 7 - (x - 1) and 1 <= x < 8


def pixel(x, y):
    index = y // SIZE * PER_ROW + x // SIZE
    if index >= IMAGES:
        return CLEAR
    stance, taken = index // 2, index % 2
    px, py = x % SIZE, y % SIZE
    distance = ((px - 15.5) ** 2 + (py - 15.5) ** 2) ** 0.5
    if distance >= 15.5:
        return CLEAR
    if taken and distance >= 13:
        return GOLD
    if sign(stance, px, py):
        return SIGN
    scale = 1.0 if taken else 0.55
    r, g, b = COLOURS[stance]
    return (round(r * scale), round(g * scale), round(b * scale), 255)


def archive_files():
    return {MODE_ICONS_FILE: tga(PAGE_W, PAGE_H, pixel)}
