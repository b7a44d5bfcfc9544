"""The floating numbers' digit sheets: five 128 x 128 textures of 4 x 4 cells
of 32 pixels, cells 0 to 9 the digits, 10 the minus sign, 11 the plus sign,
each glyph a thick block figure in the sheet's colour with a black outline
on a clear ground, so that a number reads over any scene.
"""
from avart import tga

# Sheet file ids with their colours: positive numbers, kind 2, hits from no
# one, hits, any other kind.
SHEETS = {
    265565: (64, 255, 64),    # healing: green
    265566: (255, 255, 64),   # kind 2: yellow
    265567: (255, 128, 128),  # hits without a source: pink
    265568: (255, 48, 48),    # hits: red
    265569: (255, 255, 255),  # others: white
}
SIZE, CELL = 128, 32

# 3 x 5 figures, top row first.
FIGURES = [
    "###|#.#|#.#|#.#|###", ".#.|##.|.#.|.#.|###", "###|..#|###|#..|###", "###|..#|###|..#|###",
    "#.#|#.#|###|..#|..#", "###|#..|###|..#|###", "###|#..|###|#.#|###", "###|..#|.#.|.#.|.#.",
    "###|#.#|###|#.#|###", "###|#.#|###|..#|###", "...|...|###|...|...", "...|.#.|###|.#.|...",
]
SCALE = 5               # pixels per figure dot
LEFT, TOP = 8, 4        # the figure's place in its cell


def _dot(glyph, x, y):
    """Whether cell pixel (x, y) from the top lies on a dot of the figure."""
    fx, fy = (x - LEFT) // SCALE, (y - TOP) // SCALE
    if x < LEFT or y < TOP or fx > 2 or fy > 4:
        return False
    return FIGURES[glyph].split("|")[fy][fx] == "#"


def sheet(colour):
    def pixel(x, y):
        glyph = (y // CELL) * 4 + x // CELL
        if glyph >= len(FIGURES):
            return (0, 0, 0, 0)
        cx, cy = x % CELL, y % CELL
        if _dot(glyph, cx, cy):
            return colour + (255,)
        if any(_dot(glyph, cx + dx, cy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            return (0, 0, 0, 255)
        return (0, 0, 0, 0)
    return tga(SIZE, SIZE, pixel)


def archive_files():
    return {file_id: sheet(colour) for file_id, colour in SHEETS.items()}
