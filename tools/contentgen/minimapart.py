"""The world map's picture of the generated map, for the compass's minimap: the
map lies at MAP_ORIGIN in world 0's map, one texel a terrain tile (96 units),
texel y growing southward from the map's north edge. The texels it covers are
painted from the map's own data (the ground's tile kinds shaded by height, the
deck, the trees and rocks) into the 512 x 512 chunk images they fall in,
uncompressed TGA that the client converts to DXT1 as it reads them; chunks the
map does not touch are not written, and the client shows its pattern there.

Chunk (column, row) of world 0 is archive file FIRST_CHUNK_FILE_ID + row * 16 +
column (constfmt.py's 'WMCF' table names the first)."""
import struct

import ddsfmt
import mapfmt
import mapprops
import scenery
import worldmap
from tgafmt import tga

WORLD = 0
WORLD_CHUNKS_X = 16  # world 0's chunk columns
CHUNK_TEXELS = 512
TILE = 96
FIRST_CHUNK_FILE_ID = 0x00FD0200
# The map's picture alone, one texel a world-map unit, as a mission's own
# full-map image: DXT1 DDS, one solid block a 4 x 4 texels (their middle's colour).
FULL_MAP_FILE_ID = 0x00FD0300
MAP_CHUNKS = 2  # the generated map is 2 x 2 terrain chunks
MAP_TEXELS = MAP_CHUNKS * mapfmt.CHUNK_UNITS // TILE
# Across a chunk column's edge, so the map's picture is drawn from two chunks.
MAP_ORIGIN = (480, 200)
MAP_RECT = (MAP_ORIGIN[0], MAP_ORIGIN[1], MAP_ORIGIN[0] + MAP_TEXELS, MAP_ORIGIN[1] + MAP_TEXELS)

# The ground's three tile kinds (the terrain's (x // 8 + y // 8) % 3): grass, sand, meadow.
GROUND = [(60, 118, 44), (168, 146, 92), (96, 146, 64)]
DECK, TREE, ROCK = (150, 96, 48), (24, 70, 28), (120, 120, 116)
OUTSIDE = (40, 40, 40)  # chunk texels the map does not cover, never shown


def _world(tx, ty):
    """The world point at the middle of map texel (tx, ty)."""
    return -mapfmt.CHUNK_UNITS + (tx + 0.5) * TILE, mapfmt.CHUNK_UNITS - (ty + 0.5) * TILE


def _within(x, y, points, radius):
    return any((x - p[0]) ** 2 + (y - p[1]) ** 2 < radius * radius for p in points)


def map_picture():
    """The map's texels, rows from its north edge: [[(r, g, b)]]."""
    heights = worldmap._mapgen().heights(MAP_TEXELS)
    low, high = min(map(min, heights)), max(map(max, heights))
    dx, dy = mapprops.DECK_POSITION
    rows = []
    for ty in range(MAP_TEXELS):
        row = []
        for tx in range(MAP_TEXELS):
            x, y = _world(tx, ty)
            if abs(x - dx) < mapprops.DECK_HALF and abs(y - dy) < mapprops.DECK_HALF:
                colour = DECK
            elif _within(x, y, scenery.TREES, scenery.TREE_RADIUS + TILE / 2):
                colour = TREE
            elif _within(x, y, scenery.ROCKS, scenery.ROCK_RADIUS + TILE / 2):
                colour = ROCK
            else:
                # Shaded by block, as the client's DXT1 blocks hold a shade well.
                h = heights[min(ty // 4 * 4 + 2, MAP_TEXELS - 1)][min(tx // 4 * 4 + 2, MAP_TEXELS - 1)]
                light = 0.8 + 0.4 * (h - low) / (high - low)
                colour = tuple(min(255, round(c * light)) for c in GROUND[(tx // 8 + ty // 8) % 3])
            row.append(colour)
        rows.append(row)
    return rows


def _rgb565(colour):
    r, g, b = colour
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def full_map_image():
    picture = map_picture()
    blocks = []
    for by in range(0, MAP_TEXELS, 4):
        for bx in range(0, MAP_TEXELS, 4):
            c = _rgb565(picture[by + 2][bx + 2])
            blocks.append(struct.pack("<HHI", c, c, 0))
    return ddsfmt.dds("DXT1", MAP_TEXELS, MAP_TEXELS, [blocks])


def chunk_file_id(column, row):
    return FIRST_CHUNK_FILE_ID + row * WORLD_CHUNKS_X + column


def archive_files():
    """{file id: bytes}: the chunk images the map touches."""
    picture = map_picture()
    x0, y0, x1, y1 = MAP_RECT
    files = {}
    for row in range(y0 // CHUNK_TEXELS, (y1 - 1) // CHUNK_TEXELS + 1):
        for column in range(x0 // CHUNK_TEXELS, (x1 - 1) // CHUNK_TEXELS + 1):
            left, top = column * CHUNK_TEXELS, row * CHUNK_TEXELS

            def pixel(x, y, left=left, top=top):
                tx, ty = left + x - x0, top + y - y0
                inside = 0 <= tx < MAP_TEXELS and 0 <= ty < MAP_TEXELS
                return (picture[ty][tx] if inside else OUTSIDE) + (255,)
            files[chunk_file_id(column, row)] = tga(CHUNK_TEXELS, CHUNK_TEXELS, pixel)
    files[FULL_MAP_FILE_ID] = full_map_image()
    return files
