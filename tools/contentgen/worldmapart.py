"""The world map's art under the file ids the client's map view names: the
explored mask, whose alpha the chunk images' alpha is combined with; the view
samples it on its diagonal at each corner's explored share (0 none of the four
cells around the corner explored, 1 all), so its alpha rises from the top-left
to the bottom-right; and the player's arrow in the world map window, a gold
arrowhead pointing up (north) on a clear ground. 32-bit TGA."""
from tgafmt import tga

EXPLORED_MASK_FILE_ID = 52024
ARROW_FILE_ID = 23867
SIDE = 64
ARROW_GOLD = (250, 214, 70)


def explored_mask(x, y):
    share = (x + y) / (2 * (SIDE - 1))
    return (255, 255, 255, round(255 * share))


def arrow(x, y):
    """Tip at the top middle, the base's corners low, a notch up its middle."""
    cx, tip, base = (SIDE - 1) / 2, 4, SIDE - 10
    if y < tip or y > base:
        return (0, 0, 0, 0)
    half = (y - tip) / (base - tip) * (SIDE / 2 - 8)
    notch = max(0.0, (y - (base - 14)) / 14 * (SIDE / 2 - 12))
    inside = abs(x - cx) <= half and abs(x - cx) >= notch
    return ARROW_GOLD + (255,) if inside else (0, 0, 0, 0)


def archive_files():
    """{file id: bytes}."""
    return {EXPLORED_MASK_FILE_ID: tga(SIDE, SIDE, explored_mask), ARROW_FILE_ID: tga(SIDE, SIDE, arrow)}
