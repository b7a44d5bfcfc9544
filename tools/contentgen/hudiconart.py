"""The cursors of the start menu's rows and HUD icons: the plain pointer (a
dragged item over no target, and the pointer off a row's icon), the one a
dragged item shows over a target that takes it (with a small green plus),
and the hand over a row's icon (its hot spot at 7, 14), 32 x 32 each.
"""
from tgafmt import tga
from uiart import POINTER

POINTER_FILE, TARGET_FILE, ROW_ICON_FILE = 0x10023FC, 0x1002472, 0x102111B
CLEAR, BLACK, WHITE = (0, 0, 0, 0), (0, 0, 0, 255), (255, 255, 255, 255)
GREEN = (40, 200, 70, 255)
HAND = [
    "   ##", "  #oo#", "  #oo#", "  #oo###", "  #oo#oo##", "###oo#oo#o#", "#oooooooo#o#",
    "#oooooooooo#", " #ooooooooo#", " #oooooooo#", "  #ooooooo#", "  #oooooo#", "   ######",
]


def _rows(rows, x, y, left=0, top=0):
    u, v = x - left, y - top
    c = rows[v][u] if 0 <= v < len(rows) and 0 <= u < len(rows[v]) else " "
    return {"#": BLACK, "o": WHITE}.get(c)


def _pointer_with(mark):
    def pixel(x, y):
        shape = _rows(POINTER, x, y)
        if shape:
            return shape
        return mark(x, y) or CLEAR
    return pixel


def _plus(x, y):
    if 14 <= x <= 24 and 14 <= y <= 24 and (18 <= x <= 20 or 18 <= y <= 20):
        return GREEN
    return None


def _nothing(x, y):
    return None


def _hand(x, y):
    return _rows(HAND, x, y, left=1, top=2) or CLEAR


def archive_files():
    return {POINTER_FILE: tga(32, 32, _pointer_with(_nothing)), TARGET_FILE: tga(32, 32, _pointer_with(_plus)),
            ROW_ICON_FILE: tga(32, 32, _hand)}
