"""The world map's marker art: the icons the stand-in's markers name (a
red-roofed house, a purple standing stone and an orange beacon, 32 x 32 each, a
cell of the marker layer's pages) and the highlight drawn under the marker
the agent view is focused on (a gold ring). 32-bit TGA."""
import math

from tgafmt import tga

HOUSE_FILE_ID = 310501
STONE_FILE_ID = 310502
BEACON_FILE_ID = 310503
HIGHLIGHT_FILE_ID = 191421
CLEAR = (0, 0, 0, 0)
ROOF, WALL = (210, 40, 30, 255), (240, 230, 200, 255)
STONE, EDGE = (230, 60, 230, 255), (70, 20, 70, 255)
FLAME, POST = (240, 140, 20, 255), (90, 40, 10, 255)
GOLD = (250, 210, 60, 255)


def house(x, y):
    if 4 <= y < 15 and abs(x - 15.5) <= (y - 3) * 1.2:
        return ROOF
    return WALL if 15 <= y < 28 and 7 <= x < 25 else CLEAR


def stone(x, y):
    if not (6 <= x < 26 and 3 <= y < 29):
        return CLEAR
    return EDGE if x in (6, 25) or y in (3, 28) else STONE


def beacon(x, y):
    if math.hypot(x - 15.5, y - 12) < 10:
        return FLAME
    return POST if 13 <= x < 19 and 20 <= y < 30 else CLEAR


def ring(w, h):
    def pixel(x, y):
        r = math.hypot((x + 0.5) / w - 0.5, (y + 0.5) / h - 0.5)
        return GOLD if 0.38 < r < 0.48 else CLEAR
    return pixel


def archive_files():
    """{file id: bytes}."""
    return {
        HOUSE_FILE_ID: tga(32, 32, house),
        STONE_FILE_ID: tga(32, 32, stone),
        BEACON_FILE_ID: tga(32, 32, beacon),
        HIGHLIGHT_FILE_ID: tga(64, 64, ring(64, 64)),
    }
