"""The pre-game stage and the character bodies under the archive file ids the
front end loads: boxes of vertex colours, each face shaded as if lit from above
and in front, so that the stage reads as a grassy floor with a stone stand, two
pillars and a sky behind, and a body as a figure (legs, a tunic with arms and
hands, a head under its hair). The stage carries the anchor attach point where
characters stand; a body carries its head point, where the select cards'
portraits look and the selection marker stands (the marker's box floats above
the point, over the head).
"""
from modelfmt import FVF_DIFFUSE, FVF_POSITION, model_file
import models

ANCHOR_KEY = 36543           # the stage's anchor attach point
HEAD_KEY = 39456             # a character's head point
ANCHOR = (0.0, -150.0, 0.0)  # where characters stand; z grows downward
BODY_HEIGHT = 72

SCENE, MARKER, VARIANT_A, VARIANT_B = 301007, 301072, 300852, 300851
RENDER_TARGET, ANCHOR_MODEL, SKY, STATIC_1, STATIC_2 = 229360, 164377, 301069, 301016, 301026
BODY_FIRST = 0x3e000     # + race x 2 + sex
LINKED_ITEM = 0x3f000 + ((17 << 11) | 5)  # a type-17 item's model, linked to the body


# How much light each face takes, in box()'s face order: -z (the top, z grows
# downward), +z, -y (the back), +y (the front, toward the camera), -x, +x.
FACE_LIGHT = (1.0, 0.45, 0.6, 0.9, 0.7, 0.75)

GRASS, STONE, PILLAR, WOOD, SKY_BLUE = 0x4F7A3A, 0x6E685C, 0x55524C, 0x7A5532, 0x7FA8DA
SKIN, HAIR, TROUSERS, BOOTS = 0xE0B48C, 0x4A3020, 0x4A4034, 0x2A2018
# A tunic's colour for each race and sex.
TUNICS = [0x3A6EA5, 0x9A3A5A, 0x3F8A5A, 0xA0703A, 0x6A4A9A, 0x3A8A8A]


def shade(rgb, light):
    r, g, b = (min(255, round((rgb >> shift & 0xFF) * light)) for shift in (16, 8, 0))
    return 0xFF000000 | r << 16 | g << 8 | b


def _model(boxes, attach_points=(), height=40, sequences=({"id": 0x8985fc38, "start": 0, "end": 2000},)):
    """boxes: (x0, y0, z0, x1, y1, z1, colour), each a geoset; sequences in
    ascending id order, their times in ticks of 1/100000 s."""
    geosets = []
    for *corners, colour in boxes:
        vertices, indices = models.coloured_box(corners, [shade(colour, light) for light in FACE_LIGHT])
        geosets.append({"lods": [indices] * 3, "fvf": FVF_POSITION | FVF_DIFFUSE, "vertices": vertices,
                        "groups": [1], "bones": [0]})
    return model_file({
        # No texture: the layer shows the diffuse colour.
        "geometry": {"layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}], "geosets": geosets},
        "skeleton": {
            "bounds": [(0, 36, height, 0)],
            "attach_points": list(attach_points),
            # The one bone carries the attach points (their count in bits 8-12 of its flags).
            "bones": [((0, 0, 0), len(attach_points) << 8, ([], [], []))],
            "sequences": list(sequences),
        },
    })


def figure(tunic, width):
    """A body standing on its origin, BODY_HEIGHT tall, facing +y: boots and
    legs, a tunic of the colour (width its half breadth) with sleeves and
    hands, a head with its hair."""
    top = -BODY_HEIGHT
    boxes = []
    for side in (-1, 1):
        x0, x1 = sorted((side * 2, side * 7))
        boxes += [(x0, -4, -8, x1, 5, 0, BOOTS), (x0, -4, -30, x1, 4, -8, TROUSERS)]
        a0, a1 = sorted((side * width, side * (width + 4)))
        boxes += [(a0, -3, -55, a1, 3, -42, tunic), (a0, -3, -42, a1, 3, -32, SKIN)]
    boxes += [(-width, -5, -56, width, 5, -28, tunic),
              (-7, -7, top + 3, 7, 7, -56, SKIN), (-8, -8, top, 8, 6, top + 5, HAIR), (-8, -8, top + 5, 8, -4, -60, HAIR)]
    return _model(boxes, [(HEAD_KEY, 0, (0, 0, top + 8))], BODY_HEIGHT)


def archive_files():
    """{file id: {stream: bytes}} for the content archive."""
    ax, ay, _ = ANCHOR
    # Characters face +y, toward the camera, which looks along -y past them:
    # what stands behind the anchor (lower y) is in view.
    files = {
        # A grassy floor with a stone stand where characters stand, and two pillars behind it.
        SCENE: _model([(-400, -400, 0, 400, 400, 20, GRASS), (ax - 60, ay - 60, -8, ax + 60, ay + 60, 0, STONE),
                       (-150, -330, -300, -110, -290, 0, PILLAR), (110, -330, -300, 150, -290, 0, PILLAR)],
                      [(ANCHOR_KEY, 0, ANCHOR)]),
        MARKER: _model([(-10, -10, -24, 10, 10, -20, 0xF0D060)]),
        VARIANT_A: _model([(-30, -360, -120, 30, -330, 0, WOOD)]),
        VARIANT_B: _model([(-30, -360, -160, 30, -330, 0, WOOD)]),
        RENDER_TARGET: _model([(-200, -395, -200, 200, -385, 0, STONE)]),
        ANCHOR_MODEL: _model([(-40, -40, -2, 40, 40, 0, STONE)]),
        # Far off, under the sky's own view from above the origin.
        SKY: _model([(-3000, -4100, -3000, 3000, -4000, 0, SKY_BLUE)]),
        STATIC_1: _model([(-380, -380, -40, -340, -340, 0, WOOD)]),
        STATIC_2: _model([(340, -380, -40, 380, -340, 0, WOOD)]),
        LINKED_ITEM: _model([(-8, -8, -8, 8, 8, 8, 0xC0C0C8)]),
    }
    for race in range(3):
        for sex in range(2):
            files[BODY_FIRST + race * 2 + sex] = figure(TUNICS[race * 2 + sex], 8 if sex else 9)
    return {file_id: {2: data} for file_id, data in files.items()}
