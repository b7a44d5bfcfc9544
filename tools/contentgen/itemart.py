"""The item icon control's and the inventory's art, and the items' icons.

The icon control draws from shared atlases: the frame and overlay atlases
(128 x 128, 2 x 2 cells of 52 x 64), the digit atlas (128 x 64, 6 x 3 cells
of 20 x 20: digits 0-9, cell 11 mark A), mark B, the placeholder icon and the
picture shown while an icon downloads. The slot backgrounds are 20 cells of
52 x 64 (5 a row) in a 512 x 256 sheet. The stand-in's items name model files
480001.. whose picture stream (1) is the icon: a 64 x 64 figure of its own
colour each, the item's picture on the left 52 columns.
"""
from floaterdigits import FIGURES
from tgafmt import tga

CLEAR = (0, 0, 0, 0)
CELL_W, CELL_H = 52, 64


def _cell_of(x, y, columns, w, h):
    return (y // h) * columns + x // w, x % w, y % h


def _box(cx, cy, w, h, edge, inside, width=2):
    """A bordered box: the edge colour on the outer pixels, inside colour within."""
    if cx < width or cy < width or cx >= w - width or cy >= h - width:
        return edge
    return inside


def frames(w, h):
    # Cell 0 the plain frame, 1 lighter, 2 the dragged look, 3 disabled.
    looks = [((120, 130, 160, 255), (26, 30, 44, 255)), ((170, 180, 210, 255), (40, 46, 64, 255)),
             ((60, 64, 76, 255), (14, 16, 22, 255)), ((80, 80, 80, 255), (30, 30, 30, 255))]

    def pixel(x, y):
        cell, cx, cy = _cell_of(x, y, 2, CELL_W, CELL_H)
        if x >= 2 * CELL_W or cell > 3:
            return CLEAR
        edge, inside = looks[cell]
        return _box(cx, cy, CELL_W, CELL_H, edge, inside)
    return pixel


def overlays(w, h):
    # Cell 0 nothing, 1 a highlight ring, 2 a dimming veil, 3 a grey veil.
    def pixel(x, y):
        cell, cx, cy = _cell_of(x, y, 2, CELL_W, CELL_H)
        if x >= 2 * CELL_W or cell == 0 or cell > 3:
            return CLEAR
        if cell == 1:
            return _box(cx, cy, CELL_W, CELL_H, (255, 220, 90, 255), CLEAR, 3)
        return (0, 0, 0, 120) if cell == 2 else (90, 90, 90, 160)
    return pixel


def digits(w, h):
    # Each digit a white 3 x 5 figure of 3-pixel dots with a black outline.
    scale, left, top = 3, 5, 2

    def dot(glyph, x, y):
        fx, fy = (x - left) // scale, (y - top) // scale
        if x < left or y < top or fx > 2 or fy > 4:
            return False
        return FIGURES[glyph].split("|")[fy][fx] == "#"

    def pixel(x, y):
        cell, cx, cy = _cell_of(x, y, 6, 20, 20)
        if x >= 120 or y >= 60:
            return CLEAR
        if cell == 11:
            return (240, 200, 40, 255) if 3 <= cx < 17 and 3 <= cy < 17 else CLEAR
        if cell > 9:
            return CLEAR
        if dot(cell, cx, cy):
            return (255, 255, 255, 255)
        if any(dot(cell, cx + dx, cy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            return (0, 0, 0, 255)
        return CLEAR
    return pixel


def mark_b(w, h):
    return lambda x, y: (80, 220, 120, 255) if (x - 16) ** 2 + (y - 16) ** 2 < 100 else CLEAR


def placeholder(w, h):
    return lambda x, y: (200, 60, 200, 255) if (x // 8 + y // 8) % 2 else (60, 20, 60, 255)


def waiting(w, h):
    return lambda x, y: (200, 200, 200, 200) if abs(x - y) < 3 or abs(x + y - 63) < 3 else (30, 30, 30, 160)


def backgrounds(w, h):
    # A faint silhouette in each of the 20 cells: a square of a shade by kind.
    def pixel(x, y):
        cell, cx, cy = _cell_of(x, y, 5, CELL_W, CELL_H)
        if x >= 5 * CELL_W or cell >= 20:
            return CLEAR
        if 12 <= cx < 40 and 16 <= cy < 48:
            shade = 60 + 6 * cell
            return (shade, shade, shade + 20, 200)
        return CLEAR
    return pixel


def coins(w, h):
    # The platinum coin on the left, the gold coin on the right.
    def pixel(x, y):
        cx = x % 32
        if (cx - 16) ** 2 + (y - 16) ** 2 >= 13 ** 2:
            return CLEAR
        return (210, 215, 230, 255) if x < 32 else (240, 190, 40, 255)
    return pixel


def trash(w, h):
    return lambda x, y: (200, 70, 60, 255) if 6 <= x < 26 and 8 <= y < 28 and (x - 6) % 5 else (
        (150, 60, 50, 255) if 4 <= x < 28 and 4 <= y < 8 else CLEAR)


# The items' colours, in the stand-in's order: sword, helm, a stack, a
# material, a dye, chest armour, backpack, pouch.
ICON_COLOURS = [(200, 200, 220), (220, 170, 60), (90, 200, 90), (150, 110, 70),
                (200, 40, 160), (70, 120, 220), (150, 100, 50), (120, 160, 60)]
ICON_FIRST = 480001


def icon(colour):
    def pixel(x, y):
        if x >= CELL_W:
            return CLEAR
        if 8 <= x < 44 and 10 <= y < 54:
            return colour + (255,)
        return (18, 20, 28, 255)
    return tga(64, 64, pixel)


ART = [
    (108152, 128, 128, frames),
    (108154, 128, 128, overlays),
    (107278, 128, 64, digits),
    (337391, 32, 32, mark_b),
    (197730, 64, 64, placeholder),
    (257172, 64, 64, waiting),
    (157726, 512, 256, backgrounds),
    (157728, 512, 256, backgrounds),
    (122676, 32, 32, trash),
    (122674, 64, 32, coins),
]


def archive_files():
    """{file id: bytes or {stream: bytes}}: the art, and each icon as its model file's picture."""
    files = {file_id: tga(w, h, painter(w, h)) for file_id, w, h, painter in ART}
    for i, colour in enumerate(ICON_COLOURS):
        files[ICON_FIRST + i] = {0: bytes(4), 1: icon(colour)}
    return files
