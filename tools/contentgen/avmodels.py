"""The agent views' test models: an upright body standing on its origin with
its bound record, action points (the head, the hands, the feet and the point
links default to) and sequences, and the same body with the skeleton flag
that makes it pitch along the slope; a missile with the two trail points of a
streak, its flight sequence and three impact sounds; a character whose
sequences are named by animation base ids in stance letters; a ghost with a
sequence of known length and a link key; a fighter whose arm swings in its
attacks and whose body falls in its death, with the sequences of the
character animations it plays and the events that time them; effects of
known length with the link keys and flags that choose how a character shows
them; gadgets with
their idle, state and launch sequences and launch point; a dropped item, the
drop effect that carries it and the marker over it. The values the tests
check are named here.
"""
import math

from modelfmt import FVF_NORMAL, FVF_POSITION, FVF_TEX0, model_file
import models
from models import box

RADIUS, HEIGHT = 30, 80          # bound record 1: (radius, top, bottom) = (30, 80, 0)
PITCH_FLAG = 0x8                 # the skeleton's class flag for pitching along the slope
HEAD_KEY, HAND_KEY = 0xA1, 0xA2  # one head point, two hand points
HEAD = (0, 0, -70)
HANDS = [(25, 0, -40), (-25, 0, -40)]
# The points the agent views name: the right and left hand, the point links
# default to (over the head), the right and left foot.
RIGHT_KEY, LEFT_KEY, DEFAULT_KEY = 0x5f19ea9b, 0x932b878, 0x8ebf
FOOT_RIGHT_KEY, FOOT_LEFT_KEY = 0x5f19f6f2, 0x932a411
OVERHEAD = (0, 0, -90)
FEET = [(10, 0, 0), (-10, 0, 0)]
# The body's material (the geometry's class flag that sounds as leather) and
# its right foot's steps with footwear 2 on grounds 1 and 8 (the agent views'
# own event keys, as the missile's).
GEAR_FLAG = 0x10
BODY_STEPS = {1: "step-g1-f2-r.wav", 8: "step-g8-f2-r.wav"}
TWIN = 0x51                      # two sequences carry it
TWIN_EVENT = 7
TWIN_EVENT_TICKS = (40000, 120000)  # one event in each twin, absolute ticks of 10 us
IDLE_VARIANTS = 0x9f04883f
SPEECH = 0x339ec012              # the lip sync's sequence, 1 s, a deformer over the body's bone
SPEECH_RANGE = (200000, 300000)


def block_geometry(x0, y0, z0, x1, y1, z1):
    """One geoset of a box on bone 0, at every level of detail."""
    body, body_i = box(x0, y0, z0, x1, y1, z1)
    return {
        "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
        "geosets": [{"lods": [body_i] * 3, "fvf": FVF_POSITION | FVF_NORMAL, "vertices": body, "groups": [1],
                     "bones": [0]}],
    }


def agent(pitch=False):
    points = ([(HEAD_KEY, 0, HEAD)] + [(HAND_KEY, 0, hand) for hand in HANDS] +
              [(RIGHT_KEY, 0, HANDS[0]), (LEFT_KEY, 0, HANDS[1]), (DEFAULT_KEY, 0, OVERHEAD),
               (FOOT_RIGHT_KEY, 0, FEET[0]), (FOOT_LEFT_KEY, 0, FEET[1])])
    geometry = block_geometry(-20, -20, -HEIGHT, 20, 20, 0)
    geometry["class_flags"] = GEAR_FLAG
    steps = sorted(BODY_STEPS.items())
    return model_file({
        "geometry": geometry,
        "sounds": [name for _, name in steps],
        "skeleton": {
            "sound_map": [(i, 0, step_event(ground, 2, 1)) for i, (ground, _) in enumerate(steps)],
            "class_flags": PITCH_FLAG if pitch else 0,
            "bounds": [(1, RADIUS, HEIGHT, 0)],
            "attach_points": points,
            "bones": [((0, 0, 0), len(points) << 8, ([], [], []))],
            "actions": [(TWIN_EVENT_TICKS[0], TWIN_EVENT), (TWIN_EVENT_TICKS[1], TWIN_EVENT)],
            "sequences": [{"id": TWIN, "start": 0, "end": 100000, "first": 0, "end_action": 1},
                          {"id": TWIN, "start": 100000, "end": 150000, "first": 1, "end_action": 2},
                          {"id": SPEECH, "start": SPEECH_RANGE[0], "end": SPEECH_RANGE[1]},
                          {"id": IDLE_VARIANTS, "start": 0, "end": 200000}],
            "deformers": [(SPEECH, 0, [1])],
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
FOOTSTEP = "step-g3-f2-r.wav"


def step_event(ground, footwear, foot):
    return EVENT_FOOTSTEP_BASE + 20 * (ground - 1) + 2 * (footwear - 1) + foot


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
                         [(len(IMPACTS), 0, step_event(3, 2, 1))],
        },
        "sounds": sounds,
    })


# An arrow: long along the model's forward axis (+y), which a projectile
# turns along its flight.
def arrow():
    return model_file({
        "geometry": block_geometry(-3, -30, -3, 3, 30, 3),
        "skeleton": {
            "bounds": [(1, 30, 6, 0)],
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": SEQ_FLIGHT, "start": 0, "end": 100000}],
        },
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


# The fighter: the character animations' base ids in the unarmed stance
# ("u"), each with its length in seconds and its events (key: seconds in);
# explicit sequences by their whole id. Bone 0 is the body (it falls a
# quarter turn about x in the dying), bone 1 the right arm (it swings up a
# third of a turn and back in the attacks, its hit at the top).
FIGHTER_SEQUENCES = [
    # (base id or None, whole id or None, seconds, {event: seconds}, animation)
    (0x33e46f23, None, 1.0, {}, None),                  # row 2, the idle
    (0x3712868a, None, 0.5, {}, None),                  # rows 3 and 35, the combat idle and the wind-up
    (0x37128598, None, 0.5, {}, None),                  # row 7, the combat fidget
    (0x33e46e31, None, 0.6, {}, None),                  # row 6, the fidget
    (0x365be353, None, 1.0, {2: 0.25, 6: 0.75}, None),  # row 17, the walk, with its footsteps
    (0x365bea51, None, 0.8, {2: 0.2, 6: 0.6}, None),    # row 24, the run
    (0x365bd0e4, None, 0.8, {}, None),                  # row 21, the run in combat
    (0x337428c9, None, 1.0, {}, None),                  # row 18, walking back
    (0x337c96c1, None, 1.0, {1: 0.3}, "swing"),         # row 41, the first attack
    (0x3001dcfe, None, 0.8, {1: 0.2, 21: 0.5}, "swing"),  # row 42, the next attack
    (0x3011e7b1, None, 1.0, {1: 0.3}, "swing"),         # row 43, the attack's variant
    (0x34d2901f, None, 1.0, {1: 0.6}, "swing"),         # row 44, the attack in the attack stance
    (0x30321b82, None, 0.5, {}, None),                  # row 36, a cast's start
    (0x3158bd67, None, 0.5, {}, None),                  # row 37, a cast's start at another
    (0x37306e37, None, 0.5, {1: 0.25}, None),           # row 52, a quick cast
    (0x305009be, None, 1.0, {1: 0.4}, None),            # row 50, a cast
    (0x30398267, None, 2.0, {1: 0.5}, None),            # row 48, a long cast
    (0x338019b5, None, 0.3, {}, None),                  # row 53, the hit reaction
    (0x3001eff5, None, 0.5, {}, None),                  # row 56, going down
    (0x33e47bf0, None, 1.0, {}, None),                  # row 57, lying
    (0x33d7112b, None, 0.5, {}, None),                  # rows 58 and 34, getting up
    (0x30213bc4, None, 1.0, {}, "fall"),                # rows 62 and 61, dying and dead
    (0x3aaa0001, None, 1.0, {1: 0.3}, "swing"),         # the test skill's attack
    (0x3aaa0002, None, 1.0, {1: 0.0}, None),            # a skill's attack that connects at its start
    (None, 0xb0c99972, 1.0, {}, None),                  # status sequence 1
    (None, 0x6e000001, 0.8, {}, None),                  # an emote
    (None, 0x43394f1d, 1.0, {}, None),                  # the dance
    (None, 0x31939cbb, 1.0, {}, None),                  # the other dance
]
FIGHTER_SHOULDER = (20, 0, -60)
FIGHTER_SWING = -2 * math.pi / 3  # about x: the arm comes up in front
FIGHTER_FALL = math.pi / 2
FIGHTER_GAP = 1000  # ticks between sequences on the time line


def _quat_x(angle):
    return (math.sin(angle / 2), 0.0, 0.0, math.cos(angle / 2))


def fighter_sequences():
    """(sequence id, start tick, end tick, events, animation), ascending by id."""
    rows = []
    for base, whole, seconds, events, animation in FIGHTER_SEQUENCES:
        rows.append((whole if whole is not None else seq_id(base, "u"), seconds, events, animation))
    rows.sort()
    out, tick = [], 0
    for sid, seconds, events, animation in rows:
        end = tick + round(seconds * 100000)
        out.append((sid, tick, end, events, animation))
        tick = end + FIGHTER_GAP
    return out


def fighter():
    body, body_i = box(-15, -10, -70, 15, 10, 0)
    arm, arm_i = box(15, -5, -62, 25, 5, -20)
    head, head_i = box(-8, -8, -86, 8, 8, -70)
    fvf = FVF_POSITION | FVF_NORMAL
    sequences = fighter_sequences()
    actions, body_keys, arm_keys, defs = [], [], [], []
    for sid, start, end, events, animation in sequences:
        first = len(actions)
        # An event's time is its seconds into the sequence, as the views read it.
        actions += [(round(at * 100000), key) for key, at in sorted(events.items(), key=lambda e: e[1])]
        defs.append({"id": sid, "start": start, "end": end, "first": first, "end_action": len(actions)})
        if animation == "swing":
            hit = start + round(events[1] * 100000)
            arm_keys += [(start, _quat_x(0)), (hit, _quat_x(FIGHTER_SWING)), (end, _quat_x(0))]
        else:
            arm_keys += [(start, _quat_x(0)), (end, _quat_x(0))]
        if animation == "fall":
            body_keys += [(start, _quat_x(0)), (end, _quat_x(FIGHTER_FALL))]
        else:
            body_keys += [(start, _quat_x(0)), (end, _quat_x(0))]
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "geosets": [{"lods": [body_i] * 3, "fvf": fvf, "vertices": body, "groups": [1], "bones": [0]},
                        {"lods": [head_i] * 3, "fvf": fvf, "vertices": head, "groups": [1], "bones": [0]},
                        {"lods": [arm_i] * 3, "fvf": fvf, "vertices": arm, "groups": [1], "bones": [1]}],
        },
        "skeleton": {
            "bounds": [(1, RADIUS, HEIGHT, 0)],
            "attach_points": [(HEAD_KEY, 0, HEAD), (HAND_KEY, 1, (20, 0, -20))],
            "bones": [((0, 0, 0), 1 << 8, ([], body_keys, [])),
                      (FIGHTER_SHOULDER, 1 << 8, ([], arm_keys, []))],
            "actions": actions,
            "sequences": defs,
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


# Effects: one sequence of EFFECT_SECONDS (id 0), and the link key and the
# flags that decide how a character shows it.
EFFECT_SECONDS = 0.5
TWO_HANDED_KEY = 0x1d0cf4fe  # linked to both hands
BEAM_FLAG = 0x200            # the geometry's: aimed at its source
FACES_FLAG = 0x20            # the skeleton's: faces its source
FOLLOWS_FLAG = 0x10          # the skeleton's: follows its agent


def effect(link_key=0, geometry_flags=0, skeleton_flags=0, seq_id=0, points=(), half=5):
    geometry = block_geometry(-half, -half, -2 * half, half, half, 0)
    geometry["class_flags"] = geometry_flags
    return model_file({
        "geometry": geometry,
        "skeleton": {
            "class_flags": skeleton_flags,
            "link_key": link_key,
            "bounds": [(1, half, 2 * half, 0)],
            "attach_points": list(points),
            "bones": [((0, 0, 0), len(points) << 8, ([], [], []))],
            "sequences": [{"id": seq_id, "start": 0, "end": int(EFFECT_SECONDS * 100000)}],
        },
    })


# The wake on the water round a wading character: its moving and resting
# sequences, each putting the wake's point at its own place (the moving one
# 50 ahead), so that a test tells by the point which one plays.
SEQ_WAKE_MOVING, SEQ_WAKE_RESTING = 0x58ef8db8, 0xc45a93e0
WAKE_KEY = 0xA3
WAKE_MOVING_AHEAD = 50


def wake():
    resting, moving = (0, 100000), (200000, 300000)
    ahead = (WAKE_MOVING_AHEAD, 0, 0)
    keys = [(resting[0], (0, 0, 0)), (resting[1], (0, 0, 0)), (moving[0], ahead), (moving[1], ahead)]
    return model_file({
        "geometry": block_geometry(-20, -20, -2, 20, 20, 0),
        "skeleton": {
            "bounds": [(1, 20, 2, 0)],
            "attach_points": [(WAKE_KEY, 0, (0, 0, 0))],
            "bones": [((0, 0, 0), 1 << 8, (keys, [], []))],
            "sequences": [{"id": SEQ_WAKE_MOVING, "start": moving[0], "end": moving[1]},
                          {"id": SEQ_WAKE_RESTING, "start": resting[0], "end": resting[1]}],
        },
    })


# The gadget: its sequences (sorted by id, as the model system keeps them)
# with their moments, event 1, at known times (each sequence starts the
# timeline, so its event times are its own), and the point its projectiles
# leave from.
SEQ_GADGET_STATE, SEQ_GADGET_IDLE, SEQ_GADGET_LAUNCH = 0x35e6ae29, 0x36f05e31, 0x6ebf21c4
GADGET_STATE_MOMENT, GADGET_LAUNCH_MOMENT = 0.3, 0.25
GADGET_LAUNCH_KEY = 0x884e
GADGET_LAUNCH_POINT = (0, 0, -50)
GADGET_RADIUS, GADGET_HEIGHT = 40, 60


def gadget(launch=True):
    actions = [(30000, 1), (25000, 1)] if launch else []
    sequences = [{"id": SEQ_GADGET_STATE, "start": 0, "end": 100000, "first": 0, "end_action": 1 if launch else 0},
                 {"id": SEQ_GADGET_IDLE, "start": 200000, "end": 300000}]
    if launch:
        sequences.append({"id": SEQ_GADGET_LAUNCH, "start": 0, "end": 100000, "first": 1, "end_action": 2})
    return model_file({
        "geometry": block_geometry(-30, -30, -GADGET_HEIGHT, 30, 30, 0),
        "skeleton": {
            "bounds": [(1, GADGET_RADIUS, GADGET_HEIGHT, 0)],
            "attach_points": [(GADGET_LAUNCH_KEY, 0, GADGET_LAUNCH_POINT)],
            "bones": [((0, 0, 0), 1 << 8, ([], [], []))],
            "actions": actions,
            "sequences": sequences,
        },
    })


# A gadget whose banner takes its texture from slot 2, the one a team's cape
# is drawn on: the banner faces -y, the texture's file named by the caller.
CAPE_SLOT = 2
CAPE_BANNER = (-30, -2, -90, 30, 2, -30)


def cape_gadget(cloth_path):
    banner, banner_i = box(*CAPE_BANNER)
    post, post_i = box(-3, -3, -30, 3, 3, 0)
    fvf = FVF_POSITION | FVF_NORMAL | FVF_TEX0
    return model_file({
        "geometry": {
            "tex_source_flag": 1,
            "layered": [{"layers": [{"flags": 0x8 | 0x2, "op": 0, "path": 0, "coord": 0, "source": CAPE_SLOT + 1}]},
                        {"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],
            "geosets": [{"mtl": 0, "lods": [banner_i] * 3, "fvf": fvf, "vertices": banner, "groups": [1], "bones": [0]},
                        {"mtl": 1, "lods": [post_i] * 3, "fvf": fvf, "vertices": post, "groups": [1], "bones": [0]}],
        },
        "skeleton": {
            "bounds": [(1, GADGET_RADIUS, GADGET_HEIGHT, 0)],
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": SEQ_GADGET_IDLE, "start": 0, "end": 100000}],
        },
        "textures": [cloth_path],
    })


# The dropped item with its sequence; the drop effect, its sequence id 0 of
# DROP_SECONDS and the point that carries the item; the marker.
SEQ_ITEM = 0x303e5306
DROP_SECONDS = 0.6
ITEM_RADIUS, ITEM_HEIGHT = 10, 8


def item():
    return model_file({
        "geometry": block_geometry(-8, -8, -ITEM_HEIGHT, 8, 8, 0),
        "skeleton": {
            "bounds": [(1, ITEM_RADIUS, ITEM_HEIGHT, 0)],
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": SEQ_ITEM, "start": 0, "end": 100000}],
        },
    })


def drop_effect():
    return model_file({
        "geometry": block_geometry(-4, -4, -4, 4, 4, 0),
        "skeleton": {
            "bounds": [(1, 4, 4, 0)],
            "attach_points": [(DEFAULT_KEY, 0, (0, 0, -40))],
            "bones": [((0, 0, 0), 1 << 8, ([], [], []))],
            "sequences": [{"id": 0, "start": 0, "end": int(DROP_SECONDS * 100000)}],
        },
    })


def files():
    return [("agent.mdl", agent()), ("agent-pitch.mdl", agent(pitch=True)), ("missile.mdl", missile()),
            ("character.mdl", character()), ("ghost.mdl", ghost()), ("caster.mdl", caster()),
            ("fighter.mdl", fighter()), ("cube-slotted.mdl", models.animated(slot=0, cube=True)),
            (models.CUBE, models.cube_dds())]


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
