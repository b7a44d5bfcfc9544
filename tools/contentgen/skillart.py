"""The skills' art and records: the eight skills of the stand-in's bar, each a
record of the constant tables (a type, a recharge, an icon, a name and a
description) and a 64 x 64 icon of its own colour and mark; the skill icon's
frame atlas, its empty picture, the overlays' sheets (states, highlights,
the adrenaline fill, the pending animation, the key labels) and the skill
bar's border art, under the file ids the client names. 32-bit TGA images."""
import math

import constfmt
import texttable
from floaterdigits import FIGURES
from tgafmt import tga

CLEAR = (0, 0, 0, 0)

# skill: (type, flags, recharge seconds, adrenaline, icon colour, mark)
SKILLS = {
    1: (4, 0, 8, 0, (200, 60, 40), "disc"),
    2: (6, 0, 12, 0, (60, 120, 210), "square"),
    3: (8, 0, 5, 0, (220, 190, 50), "bar"),
    4: (10, 0, 20, 0, (70, 170, 80), "cross"),
    5: (4, 0x4, 30, 0, (150, 70, 190), "disc"),  # elite
    6: (14, 0, 4, 0, (230, 130, 40), "square"),
    7: (6, 0, 10, 100, (40, 170, 170), "bar"),  # costs adrenaline
    8: (8, 0, 15, 0, (190, 190, 190), "cross"),
}
ICON_FIRST = 390001  # skill s's icon is ICON_FIRST + s - 1
# Fields beyond the table's: the third skill needs a hammer (weapon bit
# 0x80), which the player does not hold, so its icon warns.
EXTRA = {3: {"weapon_bits": 0x80}}


def icon(colour, mark):
    def paint(w, h):
        def pixel(x, y):
            u, v = (x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5
            shade = 1 - 0.6 * math.hypot(u, v)
            base = tuple(int(c * shade) for c in colour) + (255,)
            inner = {"disc": math.hypot(u, v) < 0.22, "square": abs(u) < 0.18 and abs(v) < 0.18,
                     "bar": abs(v) < 0.08 and abs(u) < 0.3, "cross": abs(u) < 0.07 or abs(v) < 0.07}[mark]
            return (250, 250, 240, 255) if inner and abs(u) < 0.34 and abs(v) < 0.34 else base
        return pixel
    return paint


def records():
    """{skill: record bytes} of the bar's skills."""
    out = {}
    for skill, (kind, flags, recharge, adrenaline, _, _) in SKILLS.items():
        name, description = texttable.SKILLS[skill]
        out[skill] = constfmt.skill_record(skill, type=kind, flags=flags, recharge=recharge, adrenaline=adrenaline,
                                           icon=ICON_FIRST + skill - 1, name=name, concise=description,
                                           full=description, **EXTRA.get(skill, {}))
    return out


# The frame atlas: twelve 56 x 56 cells of a 256 x 256 sheet, each a border
# of the type's colour (the elite cells gold) round a clear middle.
CELLS = [(0, 56), (56, 56), (112, 56), (168, 56), (0, 112), (56, 112), (112, 0), (168, 0), (0, 0), (56, 0),
         (112, 112), (168, 112)]
CELL_COLOURS = [(223, 177, 62), (255, 215, 0), (168, 212, 56), (255, 215, 0), (233, 61, 181), (255, 215, 0),
                (78, 156, 73), (255, 215, 0), (195, 193, 187), (255, 215, 0), (190, 159, 73), (255, 215, 0)]
BORDER = 3


def frames(w, h):
    def pixel(x, y):
        for (cx, cy), colour in zip(CELLS, CELL_COLOURS):
            if cx <= x < cx + 56 and cy <= y < cy + 56:
                dx, dy = x - cx, y - cy
                edge = min(dx, dy, 55 - dx, 55 - dy)
                return colour + (255,) if edge < BORDER else CLEAR
        return CLEAR
    return pixel


def solid(colour):
    return lambda w, h: (lambda x, y: colour)


def ring(colour, width):
    def paint(w, h):
        def pixel(x, y):
            return colour if min(x, y, w - 1 - x, h - 1 - y) < width else CLEAR
        return pixel
    return paint


def cells(cell, count, painter):
    """A sheet of cells, cell i painted by painter(i, x, y) in cell pixels."""
    def paint(w, h):
        per_row = w // cell
        def pixel(x, y):
            i = (y // cell) * per_row + x // cell
            return painter(i, x % cell, y % cell) if i < count else CLEAR
        return pixel
    return paint


def cells_of(cw, ch, count, painter):
    """A sheet of cw x ch cells, cell i painted by painter(i, x, y) in cell pixels."""
    def paint(w, h):
        per_row = w // cw
        def pixel(x, y):
            i = (y // ch) * per_row + x // cw
            return painter(i, x % cw, y % ch) if x // cw < per_row and i < count else CLEAR
        return pixel
    return paint


def state_mark(i, x, y):
    """The toggled-off (3) and active (1) marks: a red slash, a green corner dot."""
    if i == 3:
        return (220, 40, 40, 230) if abs(x - y) < 3 else CLEAR
    if i == 1:
        return (60, 230, 60, 255) if (x - 26) ** 2 + (y - 6) ** 2 < 20 else CLEAR
    return CLEAR


def fill(i, x, y):
    """The adrenaline fill: the top row a dark veil, the rest a red glow that shimmers by frame."""
    if y == 0:
        return (0, 0, 0, 150)
    return (230, 40, 30, 140 + (i * 7 + x + y) % 16 * 2)


def pending(i, x, y):
    """The pending animation: a bright band running round the border."""
    edge = min(x, y, 63 - x, 63 - y)
    if edge >= 4:
        return CLEAR
    along = (x + y) % 64 // 4
    return (255, 255, 255, 255) if along == i else (255, 240, 150, 140)


def failed(i, x, y):
    """The unmet requirement's warning: a red ring inside the 56 x 56 cell."""
    if x >= 56 or y >= 56:
        return CLEAR
    return (235, 30, 30, 255) if min(x, y, 55 - x, 55 - y) < 3 else CLEAR


def weapon(i, x, y):
    """The needed weapons: a hammer on a dark plate in the strip's lowest rows."""
    if y < 40 or not 2 <= x < 19:
        return CLEAR
    head = 44 <= y < 50 and 4 <= x < 17
    handle = 50 <= y < 61 and 9 <= x < 12
    return (250, 230, 170, 255) if head or handle else (30, 30, 30, 210)


COMBO_COLOURS = [(255, 120, 40), (80, 200, 255), (200, 90, 255), (255, 230, 60), (120, 255, 120), (255, 255, 255)]


def combo(corner_x):
    """The combo links: a coloured dot in one top corner of the 32 x 32 cell."""
    def paint(i, x, y):
        return COMBO_COLOURS[i] + (255,) if (x - corner_x) ** 2 + (y - 6) ** 2 < 16 else CLEAR
    return paint


def key_label(i, x, y):
    """The key labels: 0..8 the digits 1..9, 9 the digit 0, then plain boxes, on a dark plate."""
    if not (2 <= x < 22 and 2 <= y < 22):
        return CLEAR
    if i <= 9:
        glyph = (i + 1) % 10
        fx, fy = (x - 8) // 3, (y - 5) // 3
        if 0 <= fx < 3 and 0 <= fy < 5 and x >= 8 and y >= 5 and FIGURES[glyph].split("|")[fy][fx] == "#":
            return (255, 255, 255, 255)
    return (20, 20, 20, 200)


def bar_border(w, h):
    def pixel(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        return (90, 80, 60, 255) if edge < 5 else (30, 28, 24, 150)
    return pixel


ART = [(ICON_FIRST + s - 1, 64, 64, icon(colour, mark)) for s, (_, _, _, _, colour, mark) in SKILLS.items()] + [
    (265556, 256, 256, frames),
    (265559, 64, 64, solid((40, 40, 44, 255))),
    (157942, 64, 64, cells(32, 4, state_mark)),
    (143772, 256, 256, cells(64, 16, fill)),
    (144753, 64, 64, ring((255, 255, 200, 200), 4)),
    (122685, 64, 64, solid((120, 20, 20, 170))),
    (265557, 64, 64, ring((80, 160, 255, 255), 3)),
    (143032, 128, 128, cells(24, 22, key_label)),
    (143774, 256, 256, cells(64, 16, pending)),
    (143776, 64, 64, ring((120, 255, 120, 120), 2)),
    (265562, 64, 64, ring((255, 255, 255, 255), 3)),
    (158162, 64, 64, cells(64, 1, failed)),
    (158160, 128, 128, cells_of(21, 64, 9, weapon)),
    (164476, 128, 64, cells(32, 6, combo(26))),
    (164477, 128, 64, cells(32, 6, combo(6))),
] + [(file_id, 64, 64, bar_border) for file_id in (143021, 143022, 143023, 143024)]


def archive_files():
    """{file id: bytes}: every picture of the table."""
    return {file_id: tga(w, h, painter(w, h)) for file_id, w, h, painter in ART}


def stat_icon(i, x, y):
    """The stat widgets' icons: eleven 16 x 16 marks, each a coloured disc of its own."""
    colours = [(120, 120, 255), (80, 140, 255), (230, 230, 230), (240, 200, 60), (230, 60, 40), (200, 200, 200),
               (160, 160, 160), (220, 40, 60), (140, 140, 140), (120, 120, 120), (230, 170, 60)]
    return colours[i] + (255,) if (x - 7.5) ** 2 + (y - 7.5) ** 2 < 36 else CLEAR


def star(w, h):
    """The capture flash's star: four bright points on a soft glow."""
    def pixel(x, y):
        u, v = (x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5
        r = math.hypot(u, v)
        spike = max(0.0, 1 - abs(u) * 12) * max(0.0, 1 - abs(v) * 2) + max(0.0, 1 - abs(v) * 12) * max(0.0, 1 - abs(u) * 2)
        glow = max(0.0, 1 - r * 2.2)
        a = min(1.0, spike + glow * 0.6)
        return (255, 250, 200, int(255 * a))
    return pixel


ART += [(9131, 128, 32, cells(16, 11, stat_icon)), (85012, 64, 64, star)]
