"""The UI's test models: a character standing on its origin whose right arm takes
a pose of its own in each of its sequences (an idle, the plain stance and three
weapon stances), and the same character with only the idle and the plain stance,
and with the idle alone. The values the tests check are named here.
"""
import math

from modelfmt import FVF_NORMAL, FVF_POSITION, model_file
from models import box

# Sequence ids; the skeleton keeps them in ascending order, so their indices are
# idle 0, plain 1, bow 2, sword 3, unarmed 4 in the full character.
IDLE = 0x10
PLAIN = 0x33E46F23
BOW, SWORD, UNARMED = 0x8985FC26, 0x8985FC36, 0x8985FC38  # the stance letters b, s, u
SEQUENCE_TICKS = 100000

SHOULDER = (22, 0, -86)
# The arm hangs along +z from the shoulder; each pose turns it. The model
# system turns a bone's points by the key's angle the other way round from the
# right-hand rule, so the angles below carry the opposite sign.
ARM_DOWN = (0.0, 0.0, 0.0, 1.0)


def quat(axis, angle):
    s = math.sin(angle / 2)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(angle / 2))


POSES = {
    IDLE: ARM_DOWN,
    PLAIN: quat((0, 1, 0), math.radians(-45)),   # half raised to the side
    BOW: quat((1, 0, 0), math.radians(90)),      # straight ahead, toward +y
    SWORD: quat((0, 1, 0), math.radians(-90)),   # out to the side, along +x
    UNARMED: ARM_DOWN,
}


def character(stances):
    """The body and its arm under a skeleton of the idle and the given stances, in id order."""
    ids = sorted([IDLE] + list(stances))
    body, body_i = box(-18, -10, -92, 18, 10, 0)
    arm, arm_i = box(18, -5, -90, 26, 5, -40)
    fvf = FVF_POSITION | FVF_NORMAL
    rotations = []
    for n, seq_id in enumerate(ids):
        start = n * SEQUENCE_TICKS
        rotations += [(start, POSES[seq_id]), (start + SEQUENCE_TICKS - 1, POSES[seq_id])]
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "geosets": [{"lods": [body_i] * 3, "fvf": fvf, "vertices": body, "groups": [1], "bones": [0]},
                        {"lods": [arm_i] * 3, "fvf": fvf, "vertices": arm, "groups": [1], "bones": [1]}],
        },
        "skeleton": {
            "bounds": [(1, 30, 92, 0)],
            "bones": [((0, 0, 0), 0, ([], [], [])), (SHOULDER, 0, ([], rotations, []))],
            "sequences": [{"id": seq_id, "start": n * SEQUENCE_TICKS, "end": (n + 1) * SEQUENCE_TICKS}
                          for n, seq_id in enumerate(ids)],
        },
    })


def files():
    return [("stance.mdl", character([PLAIN, BOW, SWORD, UNARMED])), ("plain.mdl", character([PLAIN])),
            ("bare.mdl", character([]))]
