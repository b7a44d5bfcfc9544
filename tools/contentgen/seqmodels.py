"""The sequence test models: a walker (a body and two legs) whose skeleton holds
several sequences with sound and model events and a deformer set, the spark
model its events create, and a lineage skeleton that lends the walker a
sequence of its own tracks. The values the tests check are named here.
"""
import math

from modelfmt import FVF_NORMAL, FVF_POSITION, model_file, path_entry
from models import box

# Sequence ids, in the skeleton's (ascending) order, and their time lines.
IDLE, WALK, WAVE, KICK, BORROWED = 0x10, 0x20, 0x30, 0x40, 0x50
IDLE_RANGE = (0, 100000)
WALK_RANGE = (100000, 200000)        # legs swing a sixth of a turn each way about x
WAVE_RANGE = (200000, 250000)        # loops from 10000 ticks in
WAVE_LOOP = 10000
KICK_RANGE = (250000, 350000)        # a deformer sequence: the left leg kicks a quarter turn
BORROWED_RANGE = (0, 100000)         # on the lineage skeleton's tracks: the body rises 30

# Events: footsteps at these ticks from the walk's start (sound paths 0 and 1),
# and one spark model created at an absolute time of the walk's time line.
STEP_TIMES = (25000, 75000)
WAVE_SOUND_TIME = 5000
SPARK_TIME = 150000
SPARK_KEY = 0x5A4B
SWING = math.radians(60)  # the legs' full swing over half the walk


def quat_x(angle):
    return (math.sin(angle / 2), 0.0, 0.0, math.cos(angle / 2))


HIP_LEFT, HIP_RIGHT = (-12, 0, -50), (12, 0, -50)


def _leg_swing(start, sign):
    """A leg's rotation keys over the walk: back, forward, back."""
    half = SWING / 2
    return [(start, quat_x(-sign * half)), (start + 50000, quat_x(sign * half)), (start + 100000, quat_x(-sign * half))]


def walker_bones():
    """Body (root), left leg (its child), right leg (the left leg's sibling)."""
    body_keys = ([(BORROWED_RANGE[0], (0, 0, 0)), (BORROWED_RANGE[1], (0, 0, 0))], [], [])
    left = ([], _leg_swing(WALK_RANGE[0], 1) + [(KICK_RANGE[0], quat_x(0)), (KICK_RANGE[1], quat_x(math.pi / 2))],
            [])
    right = ([], _leg_swing(WALK_RANGE[0], -1), [])
    return [((0, 0, 0), 0x100, body_keys), (HIP_LEFT, 0, left), (HIP_RIGHT, 1, right)]


def walker():
    body, body_i = box(-20, -10, -100, 20, 10, -50)
    left, left_i = box(-18, -6, -50, -6, 6, 0)
    right, right_i = box(6, -6, -50, 18, 6, 0)
    fvf = FVF_POSITION | FVF_NORMAL
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "geosets": [{"lods": [body_i] * 3, "fvf": fvf, "vertices": body, "groups": [1], "bones": [0]},
                        {"lods": [left_i] * 3, "fvf": fvf, "vertices": left, "groups": [1], "bones": [1]},
                        {"lods": [right_i] * 3, "fvf": fvf, "vertices": right, "groups": [1], "bones": [2]}],
        },
        "skeleton": {
            "bounds": [(0, 36, 100, 0)],
            "attach_points": [(SPARK_KEY, 0, (0, 0, -100))],
            "bones": walker_bones(),
            "actions": [(0, 3), (20000, 4)],
            "sequences": [{"id": IDLE, "start": IDLE_RANGE[0], "end": IDLE_RANGE[1], "value": 0.5},
                          {"id": WALK, "start": WALK_RANGE[0], "end": WALK_RANGE[1], "first": 0, "end_action": 2,
                           "value": 2.5},
                          {"id": WAVE, "start": WAVE_RANGE[0], "end": WAVE_RANGE[1], "loop": WAVE_LOOP},
                          {"id": KICK, "start": KICK_RANGE[0], "end": KICK_RANGE[1]},
                          {"id": BORROWED, "start": BORROWED_RANGE[0], "end": BORROWED_RANGE[1], "lineage": 1}],
            "deformers": [(KICK, 0, [2])],
            "sound_defs": [(1, STEP_TIMES[0], 0, 1.0, (0, 0, 0)), (1, STEP_TIMES[1], 1, 1.0, (0, 0, 0)),
                           (2, WAVE_SOUND_TIME, 0, 0.0, (0, 0, -100))],  # no range given
            "events": [(SPARK_TIME, 0, 0)],
        },
        "sounds": ["step-left.wav", "step-right.wav"],
        "skeleton_names": ["spark.mdl"],
        "lineage": ["walker-lineage.mdl"],
    })


def walker_lineage():
    """A skeleton only, of the walker's bones, whose body track lifts the body 30 over its sequence."""
    bones = walker_bones()
    bones[0] = ((0, 0, 0), 0x100, ([(BORROWED_RANGE[0], (0, 0, 0)), (BORROWED_RANGE[1], (0, 0, -30))], [], []))
    return model_file({
        "skeleton": {
            "attach_points": [(SPARK_KEY, 0, (0, 0, -100))],
            "bones": bones,
            "sequences": [{"id": BORROWED, "start": BORROWED_RANGE[0], "end": BORROWED_RANGE[1]}],
        },
    })


def spark():
    """A small quad that links at the walker's spark point by default."""
    quad = [{"pos": p} for p in [(-5, 0, -5), (5, 0, -5), (5, 0, 5), (-5, 0, 5)]]
    tri = [0, 1, 2, 0, 2, 3]
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "geosets": [{"lods": [tri] * 3, "fvf": FVF_POSITION, "vertices": quad, "groups": [1], "bones": [0]}],
        },
        "skeleton": {
            "link_key": SPARK_KEY,
            "bones": [((0, 0, 0), 0, ([(0, (0, 0, 0)), (20000, (0, 0, -5))], [], []))],
            "sequences": [{"id": 1, "start": 0, "end": 20000}],
        },
    })


# The blinker: a visibility track (group bit 3) with keys at 0, 100 and 200 ticks
# that switches geoset 1, light 0 and attach point 0 on between 100 and 200; a
# colour track on geoset 0's material sampled at the sequence's time; a light
# whose colour and intensity are animated.
BLINK_GROUP = 3
BLINK_TIMES = (0, 100, 200)
COLOR_HASH = 0xC011
COLOR_KEYS = [(0, 0xFF0000FF), (100000, 0x80FF0000)]
LIGHT_COLORS = [(0.0, (0, 0, 0)), (1.0, (200, 100, 50))]
LIGHT_INTENSITY = [(0.0, 1.0), (1.0, 3.0)]


def blinker():
    a, a_i = box(-20, -10, -40, 0, 10, 0)
    b, b_i = box(0, -10, -40, 20, 10, 0)
    fvf = FVF_POSITION | FVF_NORMAL
    untextured = [{"flags": 0x10 | 0x8 | 0x2}]
    return model_file({
        "geometry": {
            "layered": [{"flags": 0x10, "anim_hash": COLOR_HASH, "layers": untextured}, {"layers": untextured}],
            "lights": [(0, (255, 0, 0), 1.0, 10.0, 400.0)],
            "light_anims": [{"light": 1, "colors": LIGHT_COLORS, "intensity": LIGHT_INTENSITY}],
            "geosets": [{"mtl": 0, "lods": [a_i] * 3, "fvf": fvf, "vertices": a, "groups": [1], "bones": [0]},
                        {"mtl": 1, "lods": [b_i] * 3, "fvf": fvf, "vertices": b, "groups": [1], "bones": [0]}],
            "vis_lists": [[(0, 1), (1, 0), (3, 0)]],
        },
        "skeleton": {
            "attach_points": [(0x77, 0, (0, 0, -40))],
            "bones": [((0, 0, 0), 0x100, ([], [], []))],
            "sequences": [{"id": 1, "start": 0, "end": 100000}],
            "vis_tracks": [list(BLINK_TIMES)],
            "vis_groups": [BLINK_GROUP],
            "color_tracks": [(COLOR_HASH, COLOR_KEYS)],
        },
    })


# The shimmer: a plate whose binary material's five constants follow a colour,
# a byte, a float and a vec4 track (and one names no track) on the sequence's
# time; a cloth of two locked and two free corners without edges, of weight
# CLOTH_WEIGHT; a streak between attach points 0 and 1 whose edge A moves along
# y, coloured by the colour track on the sequence's time.
SHIMMER_COLOR, SHIMMER_BYTE, SHIMMER_FLOAT, SHIMMER_VEC4 = 0x5C01, 0x5C02, 0x5C03, 0x5C04
SHIMMER_CONSTS = [(0x1 | 0x4, SHIMMER_COLOR, "shimColor"), (0x1 | 0x2 | 0x4, SHIMMER_BYTE, "shimByte"),
                  (0x1 | 0x2, SHIMMER_FLOAT, "shimFloat"), (0x1, SHIMMER_VEC4, "shimVec"),
                  (0x1, 0xDEAD, "shimNone")]
CLOTH_WEIGHT = 2.0
CLOTH_RIGIDNESS = 1
STREAK_POINTS = ((0, 0, -40), (10, 0, -40))
STREAK_DIRECTION = (0, 10, 0)


def shimmer():
    plate = [{"pos": p} for p in [(-20, 0, -20), (20, 0, -20), (20, 0, 20), (-20, 0, 20)]]
    tri = [0, 1, 2, 0, 2, 3]
    cloth = {"groups": [1], "bones": [0], "mtl": 0, "flags": 0, "sets": 1, "locked": 2, "values": [0, 0],
             "vertices": [((-20, 10, -40), [(0, 0)]), ((20, 10, -40), [(1, 0)]), ((20, 10, 0), [(1, 1)]),
                          ((-20, 10, 0), [(0, 1)])],
             "indices": [0, 1, 2, 0, 2, 3], "attachments": [], "render_edges": [],
             "weight": CLOTH_WEIGHT, "rigidness": CLOTH_RIGIDNESS}
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "binary": [{"name": 0, "layers": [{"flags": 0x1, "path": 0}], "consts": SHIMMER_CONSTS,
                        "transforms": []}],
            "geosets": [{"mtl": 1, "lods": [tri] * 3, "fvf": FVF_POSITION, "vertices": plate, "groups": [1],
                         "bones": [0]}],
            "cloths": [cloth],
            "streaks": [(0, 0)],
            "streak_systems": [(0x8 | 2, 0, 0.5, 0.05, 1.0, SHIMMER_COLOR, (0, 1),
                                (STREAK_DIRECTION, (0, 0, 0)))],
        },
        "skeleton": {
            "attach_points": [(0xA1, 0, STREAK_POINTS[0]), (0xA2, 0, STREAK_POINTS[1])],
            "bones": [((0, 0, 0), 2 << 8, ([], [], []))],
            "sequences": [{"id": 1, "start": 0, "end": 100000}],
            "color_tracks": [(SHIMMER_COLOR, COLOR_KEYS)],
            "byte_tracks": [(SHIMMER_BYTE, [(0, 7), (50000, 9)])],
            "float_tracks": [(SHIMMER_FLOAT, [(0, 0.25), (100000, 0.75)])],
            "vec4_tracks": [(SHIMMER_VEC4, [(0, (1, 2, 3, 4)), (100000, (5, 6, 7, 8))])],
        },
        "textures": ["checker.tga"],
        "materials": ["rich.amat"],
    })


# Paths: a model of one collision layer whose file holds its collision data:
# a main path of one segment, another path of two, a lone point, one sight
# plane.
PATHS = [(0, 0, (0, 0, 0)), (0x2, 0, (100, 0, 0)),
         (0, 1, (0, 0, -10)), (0, 1, (0, 100, -10)), (0x2, 1, (50, 100, -10)),
         (0x1, 0, (30, 30, -5))]


def paths():
    quad = [{"pos": p} for p in [(-20, -20, 0), (20, -20, 0), (20, 20, 0), (-20, 20, 0)]]
    tri = [0, 1, 2, 0, 2, 3]
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "geosets": [{"lods": [tri] * 3, "fvf": FVF_POSITION, "vertices": quad, "groups": [1], "bones": [0]}],
            "collision": [{"indices": [0, 2, 1], "positions": [(-50, -50, 0), (50, -50, 0), (50, 50, 0)]}],
        },
        "skeleton": {
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": 1, "start": 0, "end": 100000}],
        },
        "collision": {"shapes": [path_entry(*e) for e in PATHS], "sight": [(0, [(0, 0, 1, 0)])]},
    })


def files():
    """(name, bytes) of every sequence test file."""
    return [("walker.mdl", walker()), ("walker-lineage.mdl", walker_lineage()), ("spark.mdl", spark()),
            ("blinker.mdl", blinker()), ("shimmer.mdl", shimmer()), ("paths.mdl", paths())]
