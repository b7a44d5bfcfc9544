"""The world map's art under the file ids the client's map view names: the
explored mask, whose alpha the chunk images' alpha is combined with; the view
samples it on its diagonal at each corner's explored share (0 none of the four
cells around the corner explored, 1 all), so its alpha rises from the top-left
to the bottom-right. 32-bit TGA."""
from tgafmt import tga

EXPLORED_MASK_FILE_ID = 52024
SIDE = 64


def explored_mask(x, y):
    share = (x + y) / (2 * (SIDE - 1))
    return (255, 255, 255, round(255 * share))


def archive_files():
    """{file id: bytes}."""
    return {EXPLORED_MASK_FILE_ID: tga(SIDE, SIDE, explored_mask)}
