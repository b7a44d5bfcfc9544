"""The world view's location tag art for outposts and towns (kinds 1, 12 and
15): two 64 x 64 images side by side, a pennant on a pole, the second lit for
the pointer over it. Its anchor (30, 40) is the pole's foot. 32-bit TGA."""
from tgafmt import tga

TOWN_TAG_FILE_ID = 175147
CLEAR = (0, 0, 0, 0)
POLE = (90, 60, 30, 255)
PENNANT, PENNANT_LIT = (40, 110, 220, 255), (120, 190, 255, 255)


def tags(x, y):
    lit = x >= 64
    x %= 64
    if 28 <= x < 32 and 12 <= y < 42:
        return POLE
    if 32 <= x < 52 and 12 + (x - 32) * 0.4 <= y < 28 - (x - 32) * 0.4:
        return PENNANT_LIT if lit else PENNANT
    return CLEAR


def archive_files():
    """{file id: bytes}."""
    return {TOWN_TAG_FILE_ID: tga(128, 64, tags)}
