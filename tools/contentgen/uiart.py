"""The UI's art under the file ids the client's forms and controls name:
generated pictures (gradients, bevels, simple glyphs) as 32-bit TGA images.
One row of ART a file: its id, its size and the picture's recipe. Adding a
control's art is adding rows; the pictures are made from a few painters.

The palette is slate blue: faces lighter at the top (lit from above), a light
bevel along the top and left edges, a dark one along the bottom and right.
"""
import math

from tgafmt import tga

# Colours (r, g, b).
FACE_TOP, FACE_BOTTOM = (92, 110, 150), (44, 54, 84)
FACE_ON_TOP, FACE_ON_BOTTOM = (40, 50, 80), (80, 98, 140)  # pressed: lit from below
GREY_TOP, GREY_BOTTOM = (78, 80, 86), (52, 54, 58)
LIGHT, DARK = (170, 186, 220), (18, 22, 34)
FIELD, FIELD_EDGE, FIELD_FOCUS = (16, 20, 30), (86, 98, 128), (170, 190, 240)
TRACK, THUMB_TOP, THUMB_BOTTOM = (24, 28, 40), (120, 136, 176), (64, 76, 110)
GOLD_TOP, GOLD_BOTTOM, OUTLINE = (255, 226, 140), (196, 132, 40), (30, 18, 6)
DIALOG_BORDER, DIALOG_TOP, DIALOG_BOTTOM = (0x68, 0x78, 0x90), (38, 46, 64), (24, 30, 44)
CAPTION = (0x30, 0x40, 0x60)
SKY_TOP, SKY_BOTTOM, HILLS = (46, 70, 122), (10, 12, 28), (4, 5, 10)


def _mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def bevel(top, bottom, width=2, alpha=255, light=LIGHT, dark=DARK):
    """A face graded from top to bottom inside a bevel of the width."""
    def paint(w, h):
        def pixel(x, y):
            if x < width or y < width:
                colour = light if x < w - y and y < h - x else dark
            elif x >= w - width or y >= h - width:
                colour = dark
            else:
                colour = _mix(top, bottom, y / max(h - 1, 1))
            return colour + (alpha,)
        return pixel
    return paint


def panel(top, bottom, band=4, caption=False):
    """A dialog's frame or caption: a band of the dialogs' border colour at its
    edges (the width and colour the client's own frame has, so the two read
    alike) round a face graded from top to bottom, lit along its inner top
    edge. A caption has no band along its bottom, where its body joins it."""
    def paint(w, h):
        def pixel(x, y):
            inner_bottom = h if caption else h - band
            if x < band or x >= w - band or y < band or y >= inner_bottom:
                return DIALOG_BORDER + (255,)
            if y == band:
                return _mix(top, LIGHT, 0.25) + (255,)
            return _mix(top, bottom, (y - band) / max(inner_bottom - band - 1, 1)) + (255,)
        return pixel
    return paint


def field(edge):
    """An edit field: a dark inset with a one-texel edge of the colour."""
    def paint(w, h):
        def pixel(x, y):
            inside = 0 < x < w - 1 and 0 < y < h - 1
            return (FIELD if inside else edge) + (255,)
        return pixel
    return paint


def glow(colour, strength):
    """Light at the middle fading to nothing at the edges (the hover's glow)."""
    def paint(w, h):
        def pixel(x, y):
            dx, dy = (x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1
            return colour + (round(max(0.0, 1 - (dx * dx + dy * dy)) * strength),)
        return pixel
    return paint


def frame(edge, inner, width, edge_alpha=255, inner_alpha=0):
    """A border of the width in one colour round an inner colour, each with
    its own alpha: drawn in thirds, the edges keep their width at any size
    and the inner part is stretched (a clear inner leaves what lies under it)."""
    def paint(w, h):
        def pixel(x, y):
            if x < width or y < width or x >= w - width or y >= h - width:
                return edge + (edge_alpha,)
            return inner + (inner_alpha,)
        return pixel
    return paint


def close_boxes(cell):
    """The close box's images side by side, cell x cell each: normal, the
    pointer over it, pressed; a cross on a face."""
    faces = [(FACE_TOP, LIGHT), (_mix(FACE_TOP, LIGHT, 0.4), (255, 255, 255)), (FACE_ON_TOP, LIGHT)]

    def paint(w, h):
        def pixel(x, y):
            n = x // cell
            if n >= len(faces) or y >= cell:
                return (0, 0, 0, 0)
            face, cross = faces[n]
            u, v = x % cell, y
            if u in (0, cell - 1) or v in (0, cell - 1):
                return DARK + (255,)
            if 3 < u < cell - 4 and 3 < v < cell - 4 and (abs(u - v) <= 1 or abs(u + v - (cell - 1)) <= 1):
                return cross + (255,)
            return face + (255,)
        return pixel
    return paint


def cells(cell, painters):
    """Pictures of cell x cell side by side from the left, one painter each."""
    def paint(w, h):
        pixels = [p(cell, cell) for p in painters]

        def pixel(x, y):
            n = x // cell
            if n >= len(pixels) or y >= cell:
                return (0, 0, 0, 0)
            return pixels[n](x % cell, y)
        return pixel
    return paint


def visibility_icons(cell):
    """The visibility selectors' mode icons, cell x cell each, in rows: an eye
    open (shown), its left half lit (one of the two places), its right half
    lit (the other), closed under a bar (hidden); each followed by its lit
    form, drawn while the selector is open."""
    def paint(w, h):
        def pixel(x, y):
            n = (y // cell) * (w // cell) + x // cell
            if n >= 8 or x >= (w // cell) * cell:
                return (0, 0, 0, 0)
            kind, lit = n // 2, n % 2
            u, v = x % cell - (cell - 1) / 2, y % cell - (cell - 1) / 2
            lid = (u / (cell * 0.45)) ** 2 + (v / (cell * 0.28)) ** 2
            if lid > 1:
                return (0, 0, 0, 0)
            light = (255, 236, 170) if lit else LIGHT
            if kind == 3:
                return (light if abs(v) <= 1.5 else DARK) + (255,)
            pupil = u * u + v * v <= (cell * 0.16) ** 2
            half = kind == 0 or (kind == 1 and u < 0) or (kind == 2 and u >= 0)
            if pupil:
                return (DARK if half else _mix(DARK, light, 0.3)) + (255,)
            return (light if half else _mix(DARK, light, 0.35)) + (255,)
        return pixel
    return paint


def check_images(cell, count):
    """A check box's images side by side, cell x cell each: unchecked, pushed,
    checked, pushed and checked, disabled checked, disabled unchecked."""
    states = [(False, False, True), (False, True, True), (True, False, True), (True, True, True),
              (True, False, False), (False, False, False)][:count]

    def paint(w, h):
        def pixel(x, y):
            n = x // cell
            if n >= len(states) or y >= cell:
                return (0, 0, 0, 0)
            checked, pushed, enabled = states[n]
            u, v = x % cell, y
            if u in (2, cell - 3) and 2 <= v <= cell - 3 or v in (2, cell - 3) and 2 <= u <= cell - 3:
                edge = FIELD_FOCUS if pushed else FIELD_EDGE if enabled else GREY_TOP
                return edge + (255,)
            if not (2 < u < cell - 3 and 2 < v < cell - 3):
                return (0, 0, 0, 0)
            # The tick: down from the left to the lowest point, then up to the right.
            low = (cell * 2 // 5, cell * 3 // 4)
            if u <= low[0]:
                on = abs(v - (low[1] - (low[0] - u))) <= 1
            else:
                on = abs(v - (low[1] - (u - low[0]) * 3 // 2)) <= 1
            if checked and on:
                return ((255, 230, 150) if enabled else GREY_TOP) + (255,)
            return FIELD + (255,)
        return pixel
    return paint


# Cursors: glyphs of rows, "#" the outline, "o" the fill, from the hot spot at
# the upper left (the text cursor's hot spot is 8 across, the sizing arrows'
# at their middle).
POINTER = [
    "#", "##", "#o#", "#oo#", "#ooo#", "#oooo#", "#ooooo#", "#oooooo#", "#ooooooo#", "#oooooooo#",
    "#ooooo####", "#oo#oo#", "#o# #oo#", "##  #oo#", "#    #oo#", "     #oo#", "      ##",
]
TEXT = ["## ##", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "## ##"]
SIZE_ROW = ["  #          #", " ##          ##", "#o############o#", " ##          ##", "  #          #"]


def glyph(rows, left=0, top=0, rotate=False):
    """Rows placed at (left, top); rotated a quarter turn when asked."""
    def paint(w, h):
        def pixel(x, y):
            u, v = (y - top, x - left) if rotate else (x - left, y - top)
            c = rows[v][u] if 0 <= v < len(rows) and 0 <= u < len(rows[v]) else " "
            return {"#": (0, 0, 0, 255), "o": (255, 255, 255, 255)}.get(c, (0, 0, 0, 0))
        return pixel
    return paint


def diagonal(falling):
    """A sizing arrow along a diagonal, falling to the right or rising."""
    def paint(w, h):
        def pixel(x, y):
            d = (x - y) if falling else (x + y - (w - 1))
            if abs(d) <= 1 and 4 <= x < w - 4:
                return (255, 255, 255, 255) if d == 0 else (0, 0, 0, 255)
            return (0, 0, 0, 0)
        return pixel
    return paint


# The product's name in letters of 5 x 7 cells, for the logo.
LETTERS = {
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
}
PRODUCT_NAME = "QUILLMOOR"


def logo(cell):
    """The name in golden letters of cells of the size, outlined, centred."""
    def paint(w, h):
        widths = [len(LETTERS[c][0]) for c in PRODUCT_NAME]
        total = (sum(widths) + len(widths) - 1) * cell
        left, top = (w - total) // 2, (h - 7 * cell) // 2
        starts, x = [], left
        for n in widths:
            starts.append(x)
            x += (n + 1) * cell

        def filled(x, y):
            row = (y - top) // cell if y >= top else -1
            for letter, start in zip(PRODUCT_NAME, starts):
                col = (x - start) // cell if x >= start else -1
                rows = LETTERS[letter]
                if 0 <= row < 7 and 0 <= col < len(rows[0]):
                    return rows[row][col] == "#"
            return False

        def pixel(x, y):
            if filled(x, y):
                return _mix(GOLD_TOP, GOLD_BOTTOM, max(0, y - top) / (7 * cell)) + (255,)
            edge = 3
            if any(filled(x + dx, y + dy) for dx, dy in ((edge, 0), (-edge, 0), (0, edge), (0, -edge))):
                return OUTLINE + (255,)
            return (0, 0, 0, 0)
        return pixel
    return paint


def backdrop(w, h):
    """Dusk over dark hills; the lower part stays dark, where the loading
    screen puts its lines."""
    def pixel(x, y):
        t = y / (h - 1)
        u = x / w * 2 * math.pi
        ridge = 0.66 + 0.04 * math.sin(3 * u) + 0.02 * math.sin(7 * u + 1)
        if t > ridge:
            return HILLS + (255,)
        return _mix(SKY_TOP, SKY_BOTTOM, min(1.0, t / 0.7)) + (255,)
    return pixel


def item_kinds(cell):
    """Item-kind icons, cell x cell each, four to a row: a ring in a colour of
    its own on a dark disc, so that each slot's icon tells itself apart."""
    colours = [(200, 200, 200), (230, 80, 60), (80, 170, 230), (120, 210, 90),
               (230, 200, 60), (190, 110, 220), (240, 150, 60), (90, 220, 200)]

    def paint(w, h):
        def pixel(x, y):
            n = (y // cell) * (w // cell) + x // cell
            u, v = x % cell - (cell - 1) / 2, y % cell - (cell - 1) / 2
            r = math.hypot(u, v)
            if r > cell / 2 - 1:
                return (0, 0, 0, 0)
            if r > cell / 2 - 6:
                return colours[n % len(colours)] + (255,)
            return (24, 26, 34, 230)
        return pixel
    return paint


# (file id, width, height, painter of (w, h) -> pixel(x, y)).
ART = [
    # Dialogs: the frame of one without a caption, the bodies under a caption
    # (fixed, resizing both ways, up and down, sideways, over a background),
    # and the caption (one colour, where the road test reads it).
    (134710, 128, 128, panel(DIALOG_TOP, DIALOG_BOTTOM)),
    (134712, 128, 128, panel(DIALOG_TOP, DIALOG_BOTTOM)),
    (134711, 128, 128, panel(DIALOG_TOP, DIALOG_BOTTOM)),
    (293021, 128, 128, panel(DIALOG_TOP, DIALOG_BOTTOM)),
    (293020, 128, 128, panel(DIALOG_TOP, DIALOG_BOTTOM)),
    (158484, 128, 128, panel(DIALOG_TOP, DIALOG_BOTTOM)),
    (134731, 128, 32, panel(CAPTION, CAPTION, caption=True)),
    # Buttons: faces (plain, pressed, wide, wide pressed, disabled) and the hover's glow.
    (134705, 32, 32, bevel(FACE_TOP, FACE_BOTTOM)),
    (134704, 32, 32, bevel(FACE_ON_TOP, FACE_ON_BOTTOM, light=DARK, dark=LIGHT)),
    (134702, 32, 32, bevel(FACE_TOP, FACE_BOTTOM)),
    (195338, 32, 32, bevel(FACE_ON_TOP, FACE_ON_BOTTOM, light=DARK, dark=LIGHT)),
    (134703, 32, 32, bevel(GREY_TOP, GREY_BOTTOM)),
    (134700, 32, 32, glow((255, 255, 255), 60)),
    # Check boxes: the box's six images, and the row's faces (plain, on,
    # disabled), which cover the whole row: a faint shade, the tick alone
    # telling the state, so a row never reads as a bar.
    (134699, 128, 32, check_images(21, 6)),
    (134709, 32, 32, bevel(FIELD, FIELD, width=1, alpha=60, light=FIELD, dark=FIELD)),
    (134708, 32, 32, bevel(FIELD, FIELD, width=1, alpha=60, light=FIELD, dark=FIELD)),
    (134707, 32, 32, bevel(FIELD, FIELD, width=1, alpha=40, light=FIELD, dark=FIELD)),
    # Edit fields, unfocused and focused.
    (134716, 32, 16, field(FIELD_EDGE)),
    (134717, 32, 16, field(FIELD_FOCUS)),
    # Drop lists: closed, open, disabled, and the open list's panel.
    (134713, 128, 32, bevel(FACE_TOP, FACE_BOTTOM)),
    (134715, 128, 32, bevel(FACE_ON_TOP, FACE_ON_BOTTOM, light=DARK, dark=LIGHT)),
    (300838, 128, 32, bevel(GREY_TOP, GREY_BOTTOM)),
    (134714, 32, 32, bevel(FIELD, FIELD, width=1, light=FIELD_EDGE, dark=FIELD_EDGE)),
    # Tip panels and the open lists of drop menus: a dark panel under a
    # light edge; over a panel colour of its own, the edge alone.
    (143005, 32, 32, frame(FIELD_EDGE, DIALOG_BOTTOM, 2, inner_alpha=250)),
    (284000, 32, 32, frame(FIELD_EDGE, DIALOG_BOTTOM, 2)),
    # The close box of dialogs and tips: normal, under the pointer, pressed.
    (134733, 64, 16, close_boxes(16)),
    # Rows under the pointer, selected, and both: an edge alone, light blue
    # for the pointer, gold for the selection; the row's icons and lettering
    # inside keep their own colours.
    (122679, 16, 16, frame(FIELD_FOCUS, FIELD_FOCUS, 2, edge_alpha=200)),
    (122681, 16, 16, frame(GOLD_BOTTOM, GOLD_BOTTOM, 2, edge_alpha=230)),
    (122683, 16, 16, frame(GOLD_TOP, GOLD_BOTTOM, 2, edge_alpha=255)),
    # A panel inside a window: the dialogs' border round a darker face.
    (164437, 128, 128, frame(DIALOG_BORDER, FIELD, 2, inner_alpha=200)),
    # The equipment visibility selectors: the mode icons, the face's two
    # backgrounds (closed, open); their highlight is the unlock filters' glow.
    (157730, 128, 64, visibility_icons(24)),
    (157732, 64, 32, cells(24, [frame(FIELD_EDGE, FACE_BOTTOM, 1), frame(FIELD_FOCUS, FACE_ON_BOTTOM, 1)])),
    # Scroll bars: thumbs and tracks, vertical and horizontal.
    (134725, 16, 16, bevel(THUMB_TOP, THUMB_BOTTOM, width=1)),
    (134726, 16, 16, bevel(THUMB_TOP, THUMB_BOTTOM, width=1)),
    (134727, 16, 16, bevel(TRACK, TRACK, width=1, light=DARK, dark=FIELD_EDGE)),
    (134728, 16, 16, bevel(TRACK, TRACK, width=1, light=DARK, dark=FIELD_EDGE)),
    # The slider's track (a border of thirds) and knob.
    (134729, 32, 16, bevel(TRACK, TRACK, width=1, light=DARK, dark=FIELD_EDGE)),
    (134730, 32, 32, bevel(THUMB_TOP, THUMB_BOTTOM, width=1)),
    # The logo, in the sizes of the login screen's three layouts.
    (134737, 512, 128, logo(8)),
    (164309, 512, 256, logo(10)),
    (199311, 512, 256, logo(10)),
    # The login screen's bottom bar.
    (164426, 256, 64, bevel((28, 32, 46), (10, 12, 18), width=1, alpha=220, light=(70, 80, 110), dark=(8, 10, 14))),
    # Cursors: the pointer, the text cursor and the four sizing arrows.
    (8957, 32, 32, glyph(POINTER)),
    (134682, 32, 32, glyph(TEXT, left=6)),
    (134688, 32, 32, glyph(SIZE_ROW, left=8, top=14)),
    (134690, 32, 32, glyph(SIZE_ROW, left=14, top=8, rotate=True)),
    (134692, 32, 32, diagonal(True)),
    (134694, 32, 32, diagonal(False)),
    # Character creation's download list: the item kinds of the equipment slots.
    (122641, 128, 64, item_kinds(32)),
    # The loading screen's backdrop of the first region (the stand-ins' missions').
    (134761, 1024, 512, backdrop),
]


def archive_files():
    """{file id: bytes}: every picture of the table."""
    files = {}
    for file_id, width, height, painter in ART:
        if file_id in files:
            raise ValueError("art %d has two rows" % file_id)
        files[file_id] = tga(width, height, painter(width, height))
    return files
