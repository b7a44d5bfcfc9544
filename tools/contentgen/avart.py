"""The agent views' own art, in an archive of its own (av.dat) under the file
ids the client names: the health bar's atlas, the manual target's pointer and
the two selection rings, uncompressed 32-bit images (bottom-up rows, B G R A);
and the test body (avmodels.py) as the composites' body of every race and sex
but race 2 (the fighter's) and as the ground marker; the dropped items' marker
and drop effect; the characters' link and ghost effects (the groups' own files,
the grounds' kicks, the impacts and the effects of each way a ghost shows); the
test gadgets, the test item and the gadgets' missile.

The atlas is 256 x 128 texels in four rows of 32: row 0 the plain overlay
(light grey), row 1 the highlighted one (white), row 2 the bar's fill (white,
tinted by the character's colour), row 3 the empty rest (dark, translucent).
"""
from archivefmt import write_archive
import avmodels

BAR_FILE, POINTER_FILE, SELECT_FILE, SELECT_DASHED_FILE = 0x00FFFE01, 0x00FFFE02, 0x00FFFE03, 0x00FFFE04
MARKER_FILE = 0x00FFFE05         # the ground marker: the test body will do
BODY_FIRST, BODIES = 0x3e000, 6  # + race x 2 + sex
FIGHTER_RACE = 2
MODEL_STREAM = 2                 # a model's loaded (bloated) form
ITEM_MARKER_FILE, DROP_EFFECT_FILE = 0x00FFFC01, 0x00FFFC02
GROUP_FILES = [0x00FFFC20, 0x00FFFC21]  # link groups 2 and 6
SURFACE_FILES = [0x00FFFC30, 0x00FFFC31, 0x00FFFC32, 0x00FFFC33]
IMPACT_FILES = [0x00FFFC38, 0x00FFFC39, 0x00FFFC3A]
EFFECT_LINKED, EFFECT_FREE, EFFECT_TWO_HANDED, EFFECT_BEAM, EFFECT_FACING = range(0x00FFFC40, 0x00FFFC45)
GADGET_FILE, GADGET_PLAIN_FILE, ITEM_FILE, MISSILE_FILE = range(0x00FFFC50, 0x00FFFC54)
ATLAS_W, ATLAS_H, ROW = 256, 128, 32
ROW_COLORS = [(200, 200, 200, 255), (255, 255, 255, 255), (255, 255, 255, 255), (40, 40, 40, 200)]


def tga(width, height, pixel):
    """pixel(x, y) with y from the top: (r, g, b, a)."""
    out = bytearray(bytes([0, 0, 2]) + bytes(9))
    out[12:16] = bytes([width & 0xFF, width >> 8, height & 0xFF, height >> 8])
    out += bytes([32, 8])
    for row in range(height):
        y = height - 1 - row
        for x in range(width):
            r, g, b, a = pixel(x, y)
            out += bytes([b, g, r, a])
    return bytes(out)


def bar_atlas():
    return tga(ATLAS_W, ATLAS_H, lambda x, y: ROW_COLORS[min(y // ROW, 3)])


def pointer():
    """A white downward triangle on clear texels."""
    size = 16

    def pixel(x, y):
        inside = abs(x - (size - 1) / 2) <= (size - 1 - y) / 2
        return (255, 255, 255, 255) if inside else (0, 0, 0, 0)

    return tga(size, size, pixel)


def ring(dashed):
    size = 64

    def pixel(x, y):
        dx, dy = x - (size - 1) / 2, y - (size - 1) / 2
        r = (dx * dx + dy * dy) ** 0.5
        on = size / 2 - 6 <= r <= size / 2 - 1
        if dashed and on:
            on = (int((x + y) / 6) % 2) == 0
        return (255, 255, 255, 255) if on else (0, 0, 0, 0)

    return tga(size, size, pixel)


def archive():
    files = {BAR_FILE: bar_atlas(), POINTER_FILE: pointer(), SELECT_FILE: ring(False), SELECT_DASHED_FILE: ring(True)}
    body = avmodels.agent()
    fighter = avmodels.fighter()
    for i in range(BODIES):
        files[BODY_FIRST + i] = {MODEL_STREAM: fighter if i // 2 == FIGHTER_RACE else body}
    files[MARKER_FILE] = {MODEL_STREAM: body}
    models = {ITEM_MARKER_FILE: avmodels.effect(), DROP_EFFECT_FILE: avmodels.drop_effect(),
              EFFECT_LINKED: avmodels.effect(link_key=avmodels.HEAD_KEY), EFFECT_FREE: avmodels.effect(),
              EFFECT_TWO_HANDED: avmodels.effect(link_key=avmodels.TWO_HANDED_KEY),
              EFFECT_BEAM: avmodels.effect(link_key=avmodels.HEAD_KEY, geometry_flags=avmodels.BEAM_FLAG),
              EFFECT_FACING: avmodels.effect(skeleton_flags=avmodels.FACES_FLAG | avmodels.FOLLOWS_FLAG),
              GADGET_FILE: avmodels.gadget(), GADGET_PLAIN_FILE: avmodels.gadget(launch=False),
              ITEM_FILE: avmodels.item(), MISSILE_FILE: avmodels.missile()}
    models.update({f: avmodels.effect(link_key=avmodels.HEAD_KEY) for f in GROUP_FILES})
    models.update({f: avmodels.effect() for f in SURFACE_FILES + IMPACT_FILES})
    for file_id, data in models.items():
        files[file_id] = {MODEL_STREAM: data}
    return write_archive(files)
