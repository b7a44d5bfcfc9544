"""The world map's art under the file ids the client's map view names: the
explored mask, whose alpha the chunk images' alpha is combined with; the view
samples it on its diagonal at each corner's explored share (0 none of the four
cells around the corner explored, 1 all), so its alpha rises from the top-left
to the bottom-right; and the player's arrow in the world map window, a gold
arrowhead pointing up (north) on a clear ground; the paper the view lays
over the map (taken away from it: near black with a faint grain); and the
trail's dot. The quest markers' sheet is the compass's. 32-bit TGA."""
from tgafmt import tga

EXPLORED_MASK_FILE_ID = 52024
ARROW_FILE_ID = 23867
PAPER_FILE_ID = 72168
TRAIL_DOT_FILE_ID = 66630
TRAIL_BROWN = (120, 60, 20)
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


def paper(x, y):
    """What the paper takes away from the map under it (the view keeps
    1 - texel of each channel): a faint grain of two crossing waves, a little
    more of the blue, so the map reads warm."""
    grain = ((x * 7 + y * 13) % 17 + (x * 11 + y * 5) % 23) / 38
    level = round(23 * grain)
    return (level, level + 4, level + 12, 255)


def trail_dot(x, y):
    r = ((x - (SIDE - 1) / 2) ** 2 + (y - (SIDE - 1) / 2) ** 2) ** 0.5
    return TRAIL_BROWN + (255,) if r <= SIDE / 2 - 8 else (0, 0, 0, 0)


def archive_files():
    """{file id: bytes}."""
    return {EXPLORED_MASK_FILE_ID: tga(SIDE, SIDE, explored_mask), ARROW_FILE_ID: tga(SIDE, SIDE, arrow),
            PAPER_FILE_ID: tga(SIDE, SIDE, paper), TRAIL_DOT_FILE_ID: tga(SIDE, SIDE, trail_dot)}
