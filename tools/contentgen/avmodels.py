"""The agent views' test models: an upright body standing on its origin with
its bound record, action points and sequences, and the same body with the
skeleton flag that makes it pitch along the slope; a missile with the two
trail points of a streak, its flight sequence and three impact sounds; a
character whose sequences are named by animation base ids in stance letters;
a ghost with a sequence of known length and a link key. The values the tests
check are named here.
"""
from modelfmt import FVF_NORMAL, FVF_POSITION, model_file
from models import box

RADIUS, HEIGHT = 30, 80          # bound record 1: (radius, top, bottom) = (30, 80, 0)
PITCH_FLAG = 0x8                 # the skeleton's class flag for pitching along the slope
HEAD_KEY, HAND_KEY = 0xA1, 0xA2  # one head point, two hand points
HEAD = (0, 0, -70)
HANDS = [(25, 0, -40), (-25, 0, -40)]
TWIN = 0x51                      # two sequences carry it
TWIN_EVENT = 7
TWIN_EVENT_TICKS = (40000, 120000)  # one event in each twin, absolute ticks of 10 us
IDLE_VARIANTS = 0x9f04883f


def block_geometry(x0, y0, z0, x1, y1, z1):
    """One geoset of a box on bone 0, at every level of detail."""
    body, body_i = box(x0, y0, z0, x1, y1, z1)
    return {
        "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
        "geosets": [{"lods": [body_i] * 3, "fvf": FVF_POSITION | FVF_NORMAL, "vertices": body, "groups": [1],
                     "bones": [0]}],
    }


def agent(pitch=False):
    points = [(HEAD_KEY, 0, HEAD)] + [(HAND_KEY, 0, hand) for hand in HANDS]
    return model_file({
        "geometry": block_geometry(-20, -20, -HEIGHT, 20, 20, 0),
        "skeleton": {
            "class_flags": PITCH_FLAG if pitch else 0,
            "bounds": [(1, RADIUS, HEIGHT, 0)],
            "attach_points": points,
            "bones": [((0, 0, 0), len(points) << 8, ([], [], []))],
            "actions": [(TWIN_EVENT_TICKS[0], TWIN_EVENT), (TWIN_EVENT_TICKS[1], TWIN_EVENT)],
            "sequences": [{"id": TWIN, "start": 0, "end": 100000, "first": 0, "end_action": 1},
                          {"id": TWIN, "start": 100000, "end": 150000, "first": 1, "end_action": 2},
                          {"id": IDLE_VARIANTS, "start": 0, "end": 200000}],
        },
    })


# The missile: the trail's two points along its body, the flight sequence,
# the impact event's three files and one footstep event's file.
TRAIL_KEY = 0x5D820664
TRAIL = [(0, 0, -10), (0, 0, -50)]
SEQ_FLIGHT = 0xF60D3909
EVENT_IMPACT = 0x300F0AA8
IMPACTS = ["impact-a.wav", "impact-b.wav", "impact-c.wav"]
EVENT_FOOTSTEP_BASE = 0x5F000000  # plus the row's index (the agent views' own keys)
FOOTSTEP_INDEX = 20 * (3 - 1) + 2 * (2 - 1) + 1  # ground 3, footwear 2, foot 1
FOOTSTEP = "step-g3-f2-r.wav"


def missile():
    sounds = IMPACTS + [FOOTSTEP]
    return model_file({
        "geometry": block_geometry(-5, -5, -60, 5, 5, 0),
        "skeleton": {
            "bounds": [(1, 5, 60, 0)],
            "attach_points": [(TRAIL_KEY, 0, p) for p in TRAIL],
            "bones": [((0, 0, 0), len(TRAIL) << 8, ([], [], []))],
            "sequences": [{"id": SEQ_FLIGHT, "start": 0, "end": 100000}],
            "sound_map": [(i, 0, EVENT_IMPACT) for i in range(len(IMPACTS))] +
                         [(len(IMPACTS), 0, EVENT_FOOTSTEP_BASE + FOOTSTEP_INDEX)],
        },
        "sounds": sounds,
    })


# The character: base ids in stance letters (sequence id = base x 23 +
# letter - 0x20000000), one of them three times; two special idles.
LETTERS = {"a": 0, "b": 1, "c": 2, "d": 3, "h": 7, "p": 14, "r": 16, "s": 17, "t": 18, "u": 19, "w": 20, "y": 22}
WALK, SWING, CHEER = 0x1001, 0x1002, 0x1003
STANCE_SEQUENCES = [(WALK, "h"), (WALK, "c"), (SWING, "a"), (CHEER, "u"), (CHEER, "u"), (CHEER, "u")]
SPECIAL_IDLES = [0x3036f616, 0x5e4178ff]
NOT_SPECIAL = 0x30000004 + 23  # qualifies by its residue, but is none of the six


def seq_id(base, letter):
    return (base * 23 + LETTERS[letter] - 0x20000000) & 0xFFFFFFFF


def character():
    ids = sorted([seq_id(b, l) for b, l in STANCE_SEQUENCES] + SPECIAL_IDLES + [NOT_SPECIAL])
    return model_file({
        "geometry": block_geometry(-20, -20, -HEIGHT, 20, 20, 0),
        "skeleton": {
            "bounds": [(1, RADIUS, HEIGHT, 0)],
            "attach_points": [(HAND_KEY, 0, HANDS[0]), (HEAD_KEY, 0, HEAD)],
            "bones": [((0, 0, 0), 2 << 8, ([], [], []))],
            "sequences": [{"id": i, "start": 10000 * n, "end": 10000 * (n + 1)} for n, i in enumerate(ids)],
        },
    })


# The ghost: one sequence of 0.4 s, linking at the head.
SEQ_GHOST = 0x6110
GHOST_SECONDS = 0.4


def ghost():
    return model_file({
        "geometry": block_geometry(-10, -10, -10, 10, 10, 10),
        "skeleton": {
            "link_key": HEAD_KEY,
            "bounds": [(1, 10, 20, 0)],
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": SEQ_GHOST, "start": 0, "end": int(GHOST_SECONDS * 100000)}],
        },
    })


# The shadow caster: a thin post with a crossbar at its top, whose bound
# record is wider than its post, so that its blob shows round it and its
# projected shadow has the shape of a T.
CASTER_HEIGHT = 90


def caster():
    post, post_i = box(-4, -4, -CASTER_HEIGHT, 4, 4, 0)
    bar, bar_i = box(-4, -32, -CASTER_HEIGHT, 4, 32, -CASTER_HEIGHT + 10)
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "geosets": [{"lods": [post_i + [i + len(post) for i in bar_i]] * 3, "fvf": FVF_POSITION | FVF_NORMAL,
                         "vertices": post + bar, "groups": [1], "bones": [0]}],
        },
        "skeleton": {
            "bounds": [(0, RADIUS, CASTER_HEIGHT, 0), (1, RADIUS, CASTER_HEIGHT, 0)],
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": TWIN, "start": 0, "end": 100000}],
        },
    })


def files():
    return [("agent.mdl", agent()), ("agent-pitch.mdl", agent(pitch=True)), ("missile.mdl", missile()),
            ("character.mdl", character()), ("ghost.mdl", ghost()), ("caster.mdl", caster())]


# The map flags: a pole with a banner, its height telling the files apart.
FLAG_HEIGHTS = [120, 150, 180, 210]  # flag 0, flags 1 and 4-7, flag 2, flag 3


def flag(height):
    pole, pole_i = box(-2, -2, -height, 2, 2, 0)
    banner, banner_i = box(2, -1, -height, 40, 1, -height + 25)
    indices = pole_i + [i + len(pole) for i in banner_i]
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "geosets": [{"lods": [indices] * 3, "fvf": FVF_POSITION | FVF_NORMAL, "vertices": pole + banner,
                         "groups": [1], "bones": [0]}],
        },
        "skeleton": {
            "bounds": [(1, 20, height, 0)],
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": 0x8000, "start": 0, "end": 100000}],
        },
    })
