"""The agent views' own art, in an archive of its own (av.dat) under the file
ids the client names: the health bar's atlas, the manual target's pointer, the
two selection rings, the footprint atlases and the blob shadow, uncompressed
32-bit images (bottom-up rows, B G R A); the test body (avmodels.py) as the
composites' body of every race and sex but race 2 (the fighter's) and as the
ground marker; the four map flag models; the dropped items' marker and drop
effect; the characters' link and ghost effects (the groups' own files, the
grounds' kicks, the impacts, an attack's release, the ghosts of ranks, tiers
and interrupts, the splashes and wakes of water, and the effects of each way a
ghost shows); the test gadgets, the test item, the gadgets' missile and an
arrow, and the gadget that shows a team's cape with its cloth and an emblem.

The bar's atlas is 256 x 128 texels in four rows of 32: row 0 the plain
overlay (light grey), row 1 the highlighted one (white), row 2 the bar's fill
(white, tinted by the character's colour), row 3 the empty rest (dark,
translucent).

The footprint atlas is 256 x 128 texels: 4 columns of 64 (u in steps of 0.25)
and 2 rows (v 0..0.5, 0.5..1), the toes toward v = 0. Columns 0-1 are paws,
2-3 soles; row 1 is the same on softer ground, a little deeper. The ground
shows through neutral grey (the prints double the frame's colour), the prints
are darker. The blob is white in the middle fading to black at its rim: how
much the shadow takes from the ground.
"""
import math

from archivefmt import write_archive
import avmodels
from storedmodels import pseudo_path
from tgafmt import tga

BAR_FILE, POINTER_FILE, SELECT_FILE, SELECT_DASHED_FILE = 0x00FFFE01, 0x00FFFE02, 0x00FFFE03, 0x00FFFE04
MARKER_FILE = 0x00FFFE05         # the ground marker: the test body will do
BODY_FIRST, BODIES = 0x3e000, 6  # + race x 2 + sex
FIGHTER_RACE = 2
MODEL_STREAM = 2                 # a model's loaded (bloated) form
ITEM_MARKER_FILE, DROP_EFFECT_FILE = 0x00FFFC01, 0x00FFFC02
# The character views' effects (each id serves one purpose: the table of
# qm/agentview/avfiles.h): an attack's release, the ghosts of ranked and
# tiered sequences and of an interrupt.
RELEASE_FILE = 0x00FFFB01
RANK_FILES = list(range(0x00FFFB20, 0x00FFFB25))
TIER_FILES = list(range(0x00FFFB28, 0x00FFFB34))
INTERRUPT_FILE = 0x00FFFB38
# Entering water of kinds 1 and 2, and wading in water of kinds 1 to 3.
SPLASH_FILES = [0x00FFFB40, 0x00FFFB41]
WAKE_FILES = [0x00FFFB48, 0x00FFFB49, 0x00FFFB4A]
GROUP_FILES = [0x00FFFC20, 0x00FFFC21]  # link groups 2 and 6
SURFACE_FILES = [0x00FFFC30, 0x00FFFC31, 0x00FFFC32, 0x00FFFC33]
IMPACT_FILES = [0x00FFFC38, 0x00FFFC39, 0x00FFFC3A]
EFFECT_LINKED, EFFECT_FREE, EFFECT_TWO_HANDED, EFFECT_BEAM, EFFECT_FACING = range(0x00FFFC40, 0x00FFFC45)
GADGET_FILE, GADGET_PLAIN_FILE, ITEM_FILE, MISSILE_FILE = range(0x00FFFC50, 0x00FFFC54)
# The gadget a team's cape is drawn on, its cloth (blue) and an emblem of
# the same size (a white disk on clear texels).
CAPE_GADGET_FILE, CLOTH_FILE, EMBLEM_FILE = range(0x00FFFC54, 0x00FFFC57)
CLOTH_SIZE, CLOTH_COLOR, EMBLEM_RADIUS = 32, (20, 40, 200, 255), 9
ARROW_FILE = 0x00FFFC57  # a projectile drawn along its flight
GHOST_HALF = 30          # half the side of the rank and interrupt ghosts
ATLAS_W, ATLAS_H, ROW = 256, 128, 32
ROW_COLORS = [(200, 200, 200, 255), (255, 255, 255, 255), (255, 255, 255, 255), (40, 40, 40, 200)]

FOOTPRINT_PLAIN_FILE, FOOTPRINT_SHADED_FILE, BLOB_FILE = 87548, 191423, 9087
FLAG_FILES = [0x00FFFD01, 0x00FFFD02, 0x00FFFD03, 0x00FFFD04]  # flag 0, flags 1 and 4-7, flag 2, flag 3
PRINT_CELL = 64
GREY = 128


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


def _inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def _print_depth(column, x, y):
    """0 outside the print, 1 inside, in a cell's own texels (toes at y = 0)."""
    if column >= 2:  # a sole: the ball and the heel
        ball = _inside_ellipse(x, y, 32, 20, 13, 17)
        heel = _inside_ellipse(x, y, 32, 50, 10, 10)
        return 1 if ball or heel else 0
    pad = _inside_ellipse(x, y, 32, 40, 12, 10)
    toes = any(_inside_ellipse(x, y, 32 + dx, 18, 5, 6) for dx in (-14, -5, 5, 14))
    return 1 if pad or toes else 0


def footprint_atlas():
    def pixel(x, y):
        column, row = x // PRINT_CELL, y // PRINT_CELL
        depth = _print_depth(column, x % PRINT_CELL, y % PRINT_CELL)
        level = GREY - depth * (55 if row == 0 else 75)
        return (level, level, level, 255)

    return tga(ATLAS_W, ATLAS_H, pixel)


def blob():
    size = 64

    def pixel(x, y):
        r = math.hypot(x - (size - 1) / 2, y - (size - 1) / 2) / (size / 2)
        level = round(255 * max(0.0, 1 - r * r) ** 2)
        return (level, level, level, 255)

    return tga(size, size, pixel)


def cloth():
    return tga(CLOTH_SIZE, CLOTH_SIZE, lambda x, y: CLOTH_COLOR)


def emblem():
    def pixel(x, y):
        inside = math.hypot(x - (CLOTH_SIZE - 1) / 2, y - (CLOTH_SIZE - 1) / 2) <= EMBLEM_RADIUS
        return (255, 255, 255, 255) if inside else (0, 0, 0, 0)

    return tga(CLOTH_SIZE, CLOTH_SIZE, pixel)


def archive():
    files = {BAR_FILE: bar_atlas(), POINTER_FILE: pointer(), SELECT_FILE: ring(False), SELECT_DASHED_FILE: ring(True)}
    body = avmodels.agent()
    fighter = avmodels.fighter()
    for i in range(BODIES):
        files[BODY_FIRST + i] = {MODEL_STREAM: fighter if i // 2 == FIGHTER_RACE else body}
    files[MARKER_FILE] = {MODEL_STREAM: body}
    atlas = footprint_atlas()
    files.update({FOOTPRINT_PLAIN_FILE: atlas, FOOTPRINT_SHADED_FILE: atlas, BLOB_FILE: blob()})
    files.update({CLOTH_FILE: cloth(), EMBLEM_FILE: emblem()})
    for file_id, height in zip(FLAG_FILES, avmodels.FLAG_HEIGHTS):
        files[file_id] = {MODEL_STREAM: avmodels.flag(height)}
    models = {ITEM_MARKER_FILE: avmodels.effect(), DROP_EFFECT_FILE: avmodels.drop_effect(),
              EFFECT_LINKED: avmodels.effect(link_key=avmodels.HEAD_KEY), EFFECT_FREE: avmodels.effect(),
              EFFECT_TWO_HANDED: avmodels.effect(link_key=avmodels.TWO_HANDED_KEY),
              EFFECT_BEAM: avmodels.effect(link_key=avmodels.HEAD_KEY, geometry_flags=avmodels.BEAM_FLAG),
              EFFECT_FACING: avmodels.effect(skeleton_flags=avmodels.FACES_FLAG | avmodels.FOLLOWS_FLAG),
              GADGET_FILE: avmodels.gadget(), GADGET_PLAIN_FILE: avmodels.gadget(launch=False),
              ITEM_FILE: avmodels.item(), MISSILE_FILE: avmodels.missile(),
              CAPE_GADGET_FILE: avmodels.cape_gadget(pseudo_path(CLOTH_FILE)), ARROW_FILE: avmodels.arrow()}
    models.update({f: avmodels.effect(link_key=avmodels.HEAD_KEY) for f in GROUP_FILES})
    models.update({f: avmodels.effect() for f in [RELEASE_FILE] + TIER_FILES})
    # The ghosts of ranks and interrupts stand round a character, larger than its body.
    models.update({f: avmodels.effect(half=GHOST_HALF) for f in [INTERRUPT_FILE] + RANK_FILES})
    models.update({f: avmodels.effect() for f in SPLASH_FILES})
    models.update({f: avmodels.wake() for f in WAKE_FILES})
    models.update({f: avmodels.effect() for f in SURFACE_FILES + IMPACT_FILES})
    for file_id, data in models.items():
        files[file_id] = {MODEL_STREAM: data}
    return write_archive(files)
