"""The item unlock page's filter buttons: a sheet of 24 pictures of 32 x 32
(each of the twelve item types a picture and its pushed picture, side by side
in filter order), the tick drawn while a filter is checked and the glow drawn
under the mouse. 32-bit TGA images."""
import colorsys
import math

from tgafmt import tga

CLEAR = (0, 0, 0, 0)
CELL = 32
FILTERS = 12
# The backgrounds' sheet, the tick and the glow.
BACKGROUNDS, CHECK, HIGHLIGHT = 152635, 152641, 152636


def background(w, h):
    """Cell 2t is filter t's picture, 2t + 1 the same pushed (darker, moved down a pixel)."""
    per_row = w // CELL

    def pixel(x, y):
        i = (y // CELL) * per_row + x // CELL
        if i >= 2 * FILTERS:
            return CLEAR
        kind, pushed = divmod(i, 2)
        cx, cy = x % CELL, y % CELL - pushed
        edge = min(cx, cy, CELL - 1 - cx, CELL - 1 - cy)
        if edge < 0:
            return (20, 18, 16, 255)
        if edge < 2:
            return (150, 120, 70, 255) if not pushed else (90, 70, 40, 255)
        r, g, b = colorsys.hsv_to_rgb(kind / FILTERS, 0.65, 0.85 if not pushed else 0.55)
        u, v = (cx - 15.5) / 16, (cy - 15.5) / 16
        # A gem of the type's hue on a dark plate, a different cut for every third type.
        shape = [abs(u) + abs(v) < 0.6, math.hypot(u, v) < 0.5, max(abs(u), abs(v)) < 0.42][kind % 3]
        if shape:
            shade = 1 - 0.5 * math.hypot(u + 0.2, v + 0.2)
            return (int(255 * r * shade), int(255 * g * shade), int(255 * b * shade), 255)
        return (40, 36, 32, 255) if not pushed else (28, 25, 22, 255)
    return pixel


def check(w, h):
    """A green tick in the lower right corner."""
    def pixel(x, y):
        on_short = 18 <= x <= 23 and abs((y - 22) - (x - 18)) <= 1
        on_long = 23 <= x <= 30 and abs((y - 27) + (x - 23) * 1.2) <= 1.2
        return (70, 230, 80, 255) if on_short or on_long else CLEAR
    return pixel


def highlight(w, h):
    """A pale glow along the edge."""
    def pixel(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        return (255, 240, 190, 200 - 60 * edge) if edge < 3 else CLEAR
    return pixel


ART = [(BACKGROUNDS, 256, 128, background), (CHECK, 32, 32, check), (HIGHLIGHT, 32, 32, highlight)]


def archive_files():
    """{file id: bytes}: the three pictures."""
    return {file_id: tga(w, h, painter(w, h)) for file_id, w, h, painter in ART}
