"""The agent widgets' art: the status dot's four condition icons and three
combo marks (16 x 16 cells of 32 x 32 images, row by row) and the target
frame's clear button (three 16 x 16 cells of a 64 x 16 image: at rest, under
the mouse, pressed), and the health bar's fill. Plain shapes in distinct colours, so a test can tell
them apart.
"""
from levelbarart import fill_image
from tgafmt import tga

DOT_FILE = 220401
COMBO_FILE = 220402
CLEAR_FILE = 220403
# The health bar's fill (the stat bar's skin 5): red, a light edge, a dark groove.
HEALTH_FILL_FILE = 205431
HEALTH = [(200, 40, 40, 255), (255, 190, 170, 255), (40, 12, 12, 190), (16, 6, 6, 255)]
CELL = 16
CLEAR = (0, 0, 0, 0)
# The condition icons: a filled disc each, in its own colour.
DOT_COLOURS = [(90, 200, 60, 255), (200, 60, 200, 255), (60, 140, 230, 255), (230, 150, 40, 255)]
# The combo marks: one, two and three light bars.
COMBO_COLOUR = (250, 230, 120, 255)
# The clear button: a cross on a dark square, lighter under the mouse, pressed shifted.
BUTTON_BACK = [(40, 36, 32, 230), (70, 64, 56, 240), (24, 22, 20, 240)]
CROSS = (230, 220, 200, 255)


def disc(x, y, colour):
    dx, dy = x - 7.5, y - 7.5
    return colour if dx * dx + dy * dy <= 36 else CLEAR


def dot_pixel(x, y):
    cell = (y // CELL) * 2 + x // CELL
    return disc(x % CELL, y % CELL, DOT_COLOURS[cell])


def combo_pixel(x, y):
    cell = (y // CELL) * 2 + x // CELL
    if cell > 2:
        return CLEAR
    cx, cy = x % CELL, y % CELL
    bars = cell + 1
    for bar in range(bars):
        left = 2 + bar * 4
        if left <= cx < left + 3 and 3 <= cy < 13:
            return COMBO_COLOUR
    return CLEAR


def clear_pixel(x, y):
    cell = x // CELL
    if cell > 2:
        return CLEAR
    cx, cy = x % CELL, y % CELL
    shift = 1 if cell == 2 else 0
    cx, cy = cx - shift, cy - shift
    if 1 <= cx <= 14 and 1 <= cy <= 14 and (abs(cx - cy) <= 1 or abs(cx + cy - 15) <= 1) and 3 <= cx <= 12:
        return CROSS
    return BUTTON_BACK[cell]


def archive_files():
    return {DOT_FILE: tga(32, 32, dot_pixel), COMBO_FILE: tga(32, 32, combo_pixel),
            CLEAR_FILE: tga(64, 16, clear_pixel), HEALTH_FILL_FILE: fill_image(*HEALTH)}
