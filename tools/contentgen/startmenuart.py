"""The start menu's item icons: 72 images of 24 x 24 on a 256 x 256 page, ten
to a row from the upper left, 18 groups of four states each (normal,
highlighted, pushed, pushed and highlighted). An icon is a rounded square
in its group's colour with a dark rim and a light diamond in its middle;
highlighted it is lighter, pushed darker.
"""
import colorsys

from tgafmt import tga

ICONS_FILE = 0x10234A4
PAGE, SIZE, PER_ROW, GROUPS, STATES = 256, 24, 10, 18, 4
RIM = (16, 12, 8, 255)
CLEAR = (0, 0, 0, 0)


def group_colour(group, state):
    """The fill of a group's state: its hue, lighter when highlighted, darker pushed."""
    value = 0.8 * (1.2 if state & 1 else 1.0) * (0.6 if state & 2 else 1.0)
    r, g, b = colorsys.hsv_to_rgb(group / GROUPS, 0.85, min(value, 1.0))
    return (round(r * 255), round(g * 255), round(b * 255), 255)


def pixel(x, y):
    index = y // SIZE * PER_ROW + x // SIZE
    if x >= PER_ROW * SIZE or index >= GROUPS * STATES:
        return CLEAR
    px, py = x % SIZE, y % SIZE
    edge = min(px, py, SIZE - 1 - px, SIZE - 1 - py)
    corner = min(px, SIZE - 1 - px) + min(py, SIZE - 1 - py)
    if edge < 1 or corner < 4:
        return CLEAR
    if edge < 2 or corner < 5:
        return RIM
    if abs(px - 11.5) + abs(py - 11.5) < 5:
        return (240, 236, 220, 255)
    return group_colour(index // STATES, index % STATES)


def archive_files():
    return {ICONS_FILE: tga(PAGE, PAGE, pixel)}
