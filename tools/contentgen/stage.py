"""The pre-game stage and the character bodies: plain coloured boxes under the
archive file ids the front end loads. The stage carries the anchor attach point
where characters stand; a body carries its head point, where the select cards'
portraits look and the selection marker stands (the marker's box floats above
the point, over the head).
"""
from modelfmt import FVF_NORMAL, FVF_POSITION, FVF_TEX0, model_file
import models

ANCHOR_KEY = 36543           # the stage's anchor attach point
HEAD_KEY = 39456             # a character's head point
ANCHOR = (0.0, -150.0, 0.0)  # where characters stand; z grows downward
BODY_HEIGHT = 72

SCENE, MARKER, VARIANT_A, VARIANT_B = 301007, 301072, 300852, 300851
RENDER_TARGET, ANCHOR_MODEL, SKY, STATIC_1, STATIC_2 = 229360, 164377, 301069, 301016, 301026
BODY_FIRST = 0x3e000     # + race x 2 + sex
LINKED_ITEM = 0x3f000 + ((17 << 11) | 5)  # a type-17 item's model, linked to the body


def _model(boxes, attach_points=(), height=40):
    geosets = []
    for box in boxes:
        vertices, indices = models.box(*box)
        geosets.append({"lods": [indices] * 3, "fvf": FVF_POSITION | FVF_NORMAL | FVF_TEX0, "vertices": vertices,
                        "groups": [1], "bones": [0]})
    return model_file({
        # No texture: the layer shows the diffuse colour.
        "geometry": {"layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}], "geosets": geosets},
        "skeleton": {
            "bounds": [(0, 36, height, 0)],
            "attach_points": list(attach_points),
            # The one bone carries the attach points (their count in bits 8-12 of its flags).
            "bones": [((0, 0, 0), len(attach_points) << 8, ([], [], []))],
            "sequences": [{"id": 0x8985fc38, "start": 0, "end": 2000}],
        },
    })


def archive_files():
    """{file id: {stream: bytes}} for the content archive."""
    ax, ay, _ = ANCHOR
    # Characters face +y, toward the camera, which looks along -y past them:
    # what stands behind the anchor (lower y) is in view.
    files = {
        # A floor with a raised stand where characters stand, and two pillars behind it.
        SCENE: _model([(-400, -400, 0, 400, 400, 20), (ax - 60, ay - 60, -8, ax + 60, ay + 60, 0),
                       (-150, -330, -300, -110, -290, 0), (110, -330, -300, 150, -290, 0)],
                      [(ANCHOR_KEY, 0, ANCHOR)]),
        MARKER: _model([(-10, -10, -24, 10, 10, -20)]),
        VARIANT_A: _model([(-30, -360, -120, 30, -330, 0)]),
        VARIANT_B: _model([(-30, -360, -160, 30, -330, 0)]),
        RENDER_TARGET: _model([(-200, -395, -200, 200, -385, 0)]),
        ANCHOR_MODEL: _model([(-40, -40, -2, 40, 40, 0)]),
        # Far off, under the sky's own view from above the origin.
        SKY: _model([(-3000, -4100, -3000, 3000, -4000, 0)]),
        STATIC_1: _model([(-380, -380, -40, -340, -340, 0)]),
        STATIC_2: _model([(340, -380, -40, 380, -340, 0)]),
        LINKED_ITEM: _model([(-8, -8, -8, 8, 8, 8)]),
    }
    for race in range(3):
        for sex in range(2):
            width = 14 if sex else 16
            files[BODY_FIRST + race * 2 + sex] = _model(
                [(-width, -8, -BODY_HEIGHT + 16, width, 8, 0), (-8, -8, -BODY_HEIGHT, 8, 8, -BODY_HEIGHT + 16)],
                [(HEAD_KEY, 0, (0, 0, -BODY_HEIGHT + 8))], BODY_HEIGHT)
    return {file_id: {2: data} for file_id, data in files.items()}
