"""The scenery of the world a player enters (mapgen --scenery): trees, a
trunk under a crown, and rocks about the deck, each a prop standing on the
ground where it is placed. They stand beside and behind the deck, north of
the figures, so that the camera, which looks north at the player from behind,
sees the player and the figures before them, and none stands on the road
from the player to the deck.

Each face of a box is shaded as if lit from above and in front (the models
carry no normals). The crowns are a blue-green that none of the ground's
textures has, so that a picture tells a tree from the grass.
"""
from mapprops import solid
from stage import FACE_LIGHT, shade

TREE_MODEL, ROCK_MODEL = "tree.mdl", "rock.mdl"
TRUNK, CROWN, ROCK = 0x6B5A48, 0x2A6E6A, 0x8C8C94
TRUNK_HALF, TRUNK_TOP = 12, -130
CROWN_HALF, CROWN_MIDDLE, CROWN_TOP = 60, -230, -300
TREE_RADIUS, ROCK_RADIUS = 65.0, 42.0
SINK = 20  # below the ground's level, where a slope would leave a corner hanging

# x, y, heading (a byte of a turn), scale code (128: about 1).
TREES = [(2000.0, -850.0, 10, 128), (2800.0, -800.0, 200, 118), (2250.0, -450.0, 40, 150),
         (2650.0, -350.0, 90, 140)]
ROCKS = [(2120.0, -1250.0, 0, 128), (2760.0, -1200.0, 64, 110), (1850.0, -1050.0, 20, 150)]


def _faces(colour):
    return [shade(colour, light) for light in FACE_LIGHT]


def tree_model():
    """A trunk under a crown of two tiers, the upper one narrower."""
    t, c, upper = TRUNK_HALF, CROWN_HALF, CROWN_HALF * 3 // 5
    return solid([((-t, -t, TRUNK_TOP, t, t, SINK), _faces(TRUNK)),
                  ((-c, -c, CROWN_MIDDLE, c, c, TRUNK_TOP + 30), _faces(CROWN)),
                  ((-upper, -upper, CROWN_TOP, upper, upper, CROWN_MIDDLE), _faces(CROWN))],
                 {"cylinders": [(0, TREE_RADIUS, -CROWN_TOP, 0.0)]})


def rock_model():
    """A low wide stone with a smaller one leaning on it."""
    return solid([((-38, -28, -30, 38, 28, SINK), _faces(ROCK)), ((-15, -22, -50, 21, 16, -30), _faces(ROCK))],
                 {"cylinders": [(0, ROCK_RADIUS, 50.0, 0.0)]})


def models():
    """[(file name, model bytes)]."""
    return [(TREE_MODEL, tree_model()), (ROCK_MODEL, rock_model())]


def placements():
    """[(model file name, collision radius, x, y, heading, scale code)]."""
    return ([(TREE_MODEL, TREE_RADIUS) + t for t in TREES] + [(ROCK_MODEL, ROCK_RADIUS) + r for r in ROCKS])
