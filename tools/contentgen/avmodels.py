"""The agent views' test models: an upright body standing on its origin with
its bound record, action points and sequences, and the same body with the
skeleton flag that makes it pitch along the slope. The values the tests check
are named here.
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


def agent(pitch=False):
    body, body_i = box(-20, -20, -HEIGHT, 20, 20, 0)
    points = [(HEAD_KEY, 0, HEAD)] + [(HAND_KEY, 0, hand) for hand in HANDS]
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "geosets": [{"lods": [body_i] * 3, "fvf": FVF_POSITION | FVF_NORMAL, "vertices": body, "groups": [1],
                         "bones": [0]}],
        },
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


def files():
    return [("agent.mdl", agent()), ("agent-pitch.mdl", agent(pitch=True))]
