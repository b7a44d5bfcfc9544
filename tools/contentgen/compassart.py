"""The compass's art under the file ids the client's compass names: its face
(a bronze bezel round the map disc, a turning layer with a red north mark,
a neutral top layer), the dots and the selection ring of agents, the ping's
marker and ring, the observer's arrow (the player's is the world map's,
worldmapart.py), the flag buttons and flags, the quest
sign and its effect's ring, the cursors of a flag being placed, and the
pattern the minimap shows where it has no map. 32-bit TGA images."""
import math

from tgafmt import tga

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
BEZEL, BEZEL_EDGE = (150, 110, 60, 255), (70, 50, 24, 255)
NORTH = (230, 200, 40, 255)  # gold, dim in blue
DISC_RADIUS, BEZEL_RADIUS = 0.40625, 0.48
PATTERN_A, PATTERN_B = (36, 44, 52, 255), (28, 34, 40, 255)


def _polar(w, h, x, y):
    """Distance from the middle and angle from north (clockwise), in fractions of the side."""
    dx, dy = (x + 0.5) / w - 0.5, 0.5 - (y + 0.5) / h
    return math.hypot(dx, dy), math.atan2(dx, dy)


def bezel(w, h):
    def pixel(x, y):
        r, _ = _polar(w, h, x, y)
        if r < DISC_RADIUS or r > BEZEL_RADIUS:
            return CLEAR
        return BEZEL_EDGE if r < DISC_RADIUS + 0.012 or r > BEZEL_RADIUS - 0.012 else BEZEL
    return pixel


def north_mark(w, h):
    """A red wedge at the top of the rim: the face's turning layer."""
    def pixel(x, y):
        r, a = _polar(w, h, x, y)
        return NORTH if DISC_RADIUS - 0.05 < r < DISC_RADIUS and abs(a) < 0.12 else CLEAR
    return pixel


def neutral(w, h):
    return lambda x, y: (128, 128, 128, 255)


def halves(shape):
    """Two sprites side by side (the left plain, the right the second kind),
    each in the upper half of the texture, as the dots and rings read them."""
    def paint(w, h):
        def pixel(x, y):
            half = w // 2
            if y >= h // 2:
                return CLEAR
            return shape((x % half + 0.5) / half - 0.5, (y + 0.5) / (h // 2) - 0.5, x >= half)
        return pixel
    return paint


def dot(u, v, second):
    if second:
        return WHITE if abs(u) + abs(v) < 0.45 else CLEAR
    return WHITE if math.hypot(u, v) < 0.42 else CLEAR


def ring(u, v, second):
    return WHITE if 0.3 < math.hypot(u, v) < 0.45 else CLEAR


def circle(inner, outer):
    def paint(w, h):
        def pixel(x, y):
            r = math.hypot((x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5)
            return WHITE if inner < r < outer else CLEAR
        return pixel
    return paint


def arrow(w, h):
    """Pointing up (north at v = 0), yellow."""
    def pixel(x, y):
        u, v = (x + 0.5) / w - 0.5, (y + 0.5) / h
        return (250, 220, 60, 255) if v > 0.1 and abs(u) < (v - 0.1) * 0.45 else CLEAR
    return pixel


def sheet(columns, rows, colour_of):
    """A sheet of square cells, each a round button in the cell's colour."""
    def paint(w, h):
        cw, ch = w // columns, h // rows
        def pixel(x, y):
            cell = (y // ch) * columns + x // cw
            r = math.hypot((x % cw + 0.5) / cw - 0.5, (y % ch + 0.5) / ch - 0.5)
            return colour_of(cell) if r < 0.4 else CLEAR
        return pixel
    return paint


def button_colour(cell):
    shades = [(90, 110, 150), (130, 150, 200), (200, 170, 70), (230, 200, 90), (200, 120, 60), (60, 60, 60)]
    return shades[min(cell // 4, 5)] + (255,)


def flag_colour(cell):
    return ((60, 160, 240), (240, 200, 40), (80, 220, 120), (220, 90, 200))[cell % 4] + (255,)


def quest_sign(u, v, second):
    """A gold star in range (left), an arrowhead on the rim (right)."""
    gold = (250, 200, 50, 255)
    if second:
        return gold if v < 0.3 and abs(u) < (0.3 - v) * 0.6 else CLEAR
    r, a = math.hypot(u, v), math.atan2(v, u)
    return gold if r < 0.2 + 0.22 * abs(math.cos(2.5 * a)) else CLEAR


def flag_cursor(colour):
    """A pennant on a pole, the pole's foot at the hot spot's corner."""
    def paint(w, h):
        def pixel(x, y):
            if x < 3 and y < h - 2:
                return (60, 40, 20, 255)
            return colour + (255,) if 3 <= x < 3 + (14 - abs(y - 7)) and y < 14 else CLEAR
        return pixel
    return paint


def refused(w, h):
    """A red ring crossed."""
    def pixel(x, y):
        u, v = (x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5
        r = math.hypot(u, v)
        return (220, 40, 40, 255) if 0.36 < r < 0.46 or (r < 0.4 and abs(u + v) < 0.06) else CLEAR
    return pixel


def pattern(w, h):
    return lambda x, y: PATTERN_A if (x // 8 + y // 8) % 2 else PATTERN_B


ART = [
    (143016, 256, 256, bezel),
    (143015, 256, 256, north_mark),
    (143017, 16, 16, neutral),
    (50465, 64, 64, halves(dot)),
    (50466, 64, 64, halves(ring)),
    (50468, 32, 32, circle(0.3, 0.45)),
    (49225, 128, 128, circle(0.44, 0.5)),
    (158487, 32, 32, arrow),
    (256680, 256, 256, lambda w, h: (lambda x, y: CLEAR)),
    (256681, 256, 512, sheet(4, 8, button_colour)),
    (256682, 128, 64, sheet(4, 2, flag_colour)),
    (9153, 32, 32, pattern),
    (111829, 64, 64, halves(quest_sign)),
    (111831, 64, 64, circle(0.38, 0.48)),
    (265536, 32, 32, flag_cursor((60, 160, 240))),
    (265538, 32, 32, flag_cursor((240, 200, 40))),
    (265540, 32, 32, flag_cursor((80, 220, 120))),
    (265542, 32, 32, flag_cursor((220, 90, 200))),
    (89820, 32, 32, refused),
]


def archive_files():
    """{file id: bytes}: every picture of the table."""
    return {file_id: tga(w, h, painter(w, h)) for file_id, w, h, painter in ART}
