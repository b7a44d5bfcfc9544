"""The mission progress panel's art: the mission bar's 16 x 16 fill (white,
tinted by the record's fill colour; a dark groove right of column 5), its
marker strip at the fill's edge and its border (thirds). The panel item's
plate (143005) is the clear border the tips share, and is not drawn.
32-bit TGA images."""
from levelbarart import fill_image
from tgafmt import tga

MISSION_BAR_FILL, MISSION_BAR_MARKER, MISSION_BAR_BORDER = 198581, 198582, 198583
CLEAR = (0, 0, 0, 0)


def marker(x, y):
    return (255, 255, 255, 200) if x == 5 and 0 < y < 15 else CLEAR


def border(size, width, edge, inside):
    def pixel(x, y):
        return edge if min(x, y, size - 1 - x, size - 1 - y) < width else inside
    return pixel


def archive_files():
    return {
        MISSION_BAR_FILL: fill_image((255, 255, 255, 255), (255, 255, 255, 255), (20, 20, 24, 200), (8, 8, 10, 255)),
        MISSION_BAR_MARKER: tga(16, 16, marker),
        MISSION_BAR_BORDER: tga(16, 16, border(16, 2, (230, 230, 230, 255), CLEAR)),
    }
