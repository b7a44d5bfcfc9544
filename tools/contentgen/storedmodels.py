"""The stored test models and the bloated forms the client is to make of them
(storedfmt.py), with the archive files of a lineage:

  stored-minimal  the minimal model: bloats byte for byte into stored-minimal.mdl and .col
  stored-rich     the rich model's parts (without cloths and rotation keys), a
                  0x400 section and stored sound records: bloats byte for byte
                  into stored-rich.mdl and stored-rich.col
  stored-wide     the same with 21-byte sound records and two sequences of one id
  stored-ui       the rich model in a container of type 5 with its two UI images:
                  bloats into stored-ui.mdl and .col, the images into streams 1
                  and 12 as stored-ui.ui1 and stored-ui.ui2
  stored-anim     the same with rotation keys, reduction errors, a grid that reduces well
                  and a cloth: loads and builds
  a lineage       a model (LINEAGE_MODEL_ID, stream 0 only) whose list names an
                  animation file with a list of its own, a file named twice, a file
                  whose bone count differs and a missing file; its bloated form
                  holds the merged sequences (stored-lineage.mdl)
  a cycle         two files that name each other
  a chain         40 files, each naming the next, and a list of 260 files
The values the tests check are named here.
"""
import models
import storedfmt
from modelfmt import FVF_NORMAL, FVF_POSITION, FVF_TEX0

# Archive file ids (stream 0 the stored form; lineage files also stream 2).
RICH_ID = 0x10201
ANIM_ID = 0x10202
LINEAGE_MODEL_ID = 0x10210
LINEAGE_CHILD_ID = 0x10211
LINEAGE_GRANDCHILD_ID = 0x10212
LINEAGE_BONES_ID = 0x10213
LINEAGE_MISSING_ID = 0x10214
CYCLE_A_ID = 0x10220
CYCLE_B_ID = 0x10221
CHAIN_FIRST_ID = 0x10300  # each file of the chain names the next
CHAIN_LENGTH = 40
WIDE_LIST_ID = 0x10600  # names the files after it
WIDE_LIST_LENGTH = 260

SOUND_MISSING_SEQUENCE = 0x99
ROTATION_ANGLES = (32768, 49151, 32768)  # a quarter turn about one axis
LOD_ERRORS = (2.0, 40.0)


def pseudo_path(file_id):
    """The archive's two-character name of a file id."""
    return chr((file_id - 1) % 65280 + 0x100) + chr((file_id - 1) // 65280 + 0x100)


def _rich_geometry():
    g = dict(models.rich_geometry())
    del g["cloths"]
    geosets = [dict(s) for s in g["geosets"]]
    geosets[1]["stored_flags"] = 0x20 | 0x2  # kept in the head; no level 1 of its own
    for s in geosets:
        s["lods"] = [s["lods"][0]] * 3
    g["geosets"] = geosets
    g["meshes"] = [{"word": 7, "indices": [0, 1, 2], "positions": [(0, 0, 0), (10, 0, 0), (0, 10, 0)]}]
    return g


def _rich_skeleton():
    s = dict(models.rich_skeleton())
    s["bones"] = [((0, 0, 0), 0, ([(0, (0, 0, 0)), (100000, (0, 0, -10))], [], [])),
                  ((0, 0, -20), 0, ([], [], [(0, (1, 1, 1)), (50000, (2, 2, 2))]))]
    del s["sound_defs"]
    s["sounds"] = [(0, 0x52, 0, 0, 1.0, (0, 0, 0)), (500, 0x51, 0, 1, 0.5, (10, 20, -30)),
                   (0, storedfmt.SOUND_WITHOUT_SEQUENCE, 0, 1, 0.25, (1, 2, 3)),
                   (7, SOUND_MISSING_SEQUENCE, 0, 0, 1.0, (0, 0, 0)), (9, 0x51, 1, 0, 1.0, (0, 0, 0))]
    s["tex_anim_word"] = 3
    return s


def rich_description():
    return {"geometry": _rich_geometry(), "skeleton": _rich_skeleton(), "textures": ["rich.dds"],
            "materials": ["rich.amat"], "sounds": ["step.wav", "hum.wav"], "skeleton_names": ["spark.mdl"],
            "chunk_3006": bytes(range(8)), "shapes": [bytes(range(16))],
            "sight": [(0, [(0, 0, 1, 0)]), (3, [(1, 0, 0, 5), (0, 1, 0, 5)])]}


def _grid(n=5, step=10.0):
    """A flat n x n grid of vertices facing up, two triangles a cell: reduction takes it down readily."""
    vertices = [{"pos": (x * step, y * step, -5), "normal": (0, 0, -1), "uv": [(x / (n - 1), y / (n - 1))]}
                for y in range(n) for x in range(n)]
    indices = []
    for y in range(n - 1):
        for x in range(n - 1):
            a = y * n + x
            indices += [a, a + n, a + 1, a + 1, a + n, a + n + 1]
    return {"mtl": 0, "lods": [indices] * 3, "fvf": FVF_POSITION | FVF_NORMAL | FVF_TEX0, "vertices": vertices,
            "groups": [1], "bones": [0]}


def wide_description():
    """The rich model with its sound records stored 21 bytes long and a second sequence 0x52: offset 1 from
    0x52 binds to it, offset 2 is past it."""
    d = rich_description()
    skeleton = dict(d["skeleton"], wide_sounds=True)
    skeleton["sequences"] = skeleton["sequences"] + [{"id": 0x52, "start": 200000, "end": 300000, "first": 1,
                                                      "end_action": 2}]
    skeleton["sounds"] = skeleton["sounds"] + [(3, 0x52, 1, 1, 0.75, (4, 5, 6)), (4, 0x52, 2, 0, 1.0, (0, 0, 0))]
    d["skeleton"] = skeleton
    return d


UI_CONTAINER_TYPE = 5
UI_IMAGES = (b"ui image of the rich model", bytes(range(40)))


def ui_description():
    """The rich model with its UI images, for a container of type 5."""
    return dict(rich_description(), ui_images=[(storedfmt.UI_IMAGE, UI_IMAGES[0]),
                                               (storedfmt.UI_IMAGE2, UI_IMAGES[1])])


def anim_description():
    d = rich_description()
    cloth = dict(models.rich_geometry()["cloths"][0], bend=1, soft_locks=[(2, 255), (3, 0)])
    d["geometry"] = dict(d["geometry"], lod_errors=LOD_ERRORS, geosets=d["geometry"]["geosets"] + [_grid()],
                         stored_cloths=(1, storedfmt.stored_cloth(cloth)))
    skeleton = dict(d["skeleton"])
    bones = list(skeleton["bones"])
    bones[1] = ((0, 0, -20), 0, ([], [(0, (32768, 32768, 32768)), (100000, ROTATION_ANGLES)], []))
    skeleton["bones"] = bones
    d["skeleton"] = skeleton
    return d


# The lineage: every file has the rich skeleton's signatures and two bones.

def _anim_skeleton(sequences, actions):
    return {"model_signature": 0x5EED0001, "vis_signature": 0x5EED0002,
            "bones": [((0, 0, 0), 0, ([], [], [])), ((0, 0, -20), 0, ([], [], []))],
            "sequences": sequences, "actions": actions}


def _lineage_files():
    """{file id: (description, lineage names)}."""
    model = rich_description()
    model["lineage"] = [pseudo_path(i) for i in (LINEAGE_CHILD_ID, LINEAGE_GRANDCHILD_ID, LINEAGE_BONES_ID,
                                                 LINEAGE_MISSING_ID)]
    child = {"skeleton": _anim_skeleton([{"id": 0x51, "start": 0, "end": 10, "first": 0, "end_action": 1},
                                         {"id": 0x60, "start": 0, "end": 20, "first": 1, "end_action": 3}],
                                        [(0, 9), (100, 10), (200, 11)]),
             "lineage": [pseudo_path(LINEAGE_GRANDCHILD_ID)]}
    grandchild = {"skeleton": _anim_skeleton([{"id": 0x70, "start": 5, "end": 50, "first": 0, "end_action": 1}],
                                             [(300, 12)])}
    bones = {"skeleton": dict(_anim_skeleton([{"id": 0x80, "start": 0, "end": 1}], []),
                              bones=[((0, 0, 0), 0, ([], [], []))])}
    return {LINEAGE_MODEL_ID: model, LINEAGE_CHILD_ID: child, LINEAGE_GRANDCHILD_ID: grandchild,
            LINEAGE_BONES_ID: bones}


def lineage_bloated():
    """The model's bloated form: its sequences merged with the child's and the grandchild's (the bones file
    differs, the second naming of the grandchild is refused, the missing file is missing)."""
    files = _lineage_files()
    own = files[LINEAGE_MODEL_ID]
    order = [own["skeleton"], files[LINEAGE_CHILD_ID]["skeleton"], files[LINEAGE_GRANDCHILD_ID]["skeleton"]]
    sequences, actions = storedfmt.merge_lineage(order)
    merged = dict(own["skeleton"], sequences=sequences, actions=actions)
    description = dict(own, skeleton=merged)
    out = storedfmt.bloated_file(description, lineage_names=[pseudo_path(LINEAGE_CHILD_ID),
                                                             pseudo_path(LINEAGE_GRANDCHILD_ID)])
    return out


def archive_files():
    """{file id: {stream: bytes}}: the stored models, the lineage and the cycle."""
    files = {RICH_ID: {0: storedfmt.stored_file(rich_description())},
             ANIM_ID: {0: storedfmt.stored_file(anim_description())}}
    for file_id, d in _lineage_files().items():
        files[file_id] = {0: storedfmt.stored_file(d)}
        if file_id != LINEAGE_MODEL_ID:
            files[file_id][2] = storedfmt.bloated_file(d)
    for file_id, other in [(CYCLE_A_ID, CYCLE_B_ID), (CYCLE_B_ID, CYCLE_A_ID)]:
        d = {"skeleton": _anim_skeleton([{"id": 0x51 + file_id - CYCLE_A_ID, "start": 0, "end": 1}], []),
             "lineage": [pseudo_path(other)]}
        files[file_id] = {0: storedfmt.stored_file(d), 2: storedfmt.bloated_file(d)}
    # A chain deeper than the lineage goes, and a list longer than it holds.
    for n in range(CHAIN_LENGTH):
        d = {"skeleton": _anim_skeleton([{"id": 0x100 + n, "start": 0, "end": 1}], []),
             "lineage": [pseudo_path(CHAIN_FIRST_ID + n + 1)] if n + 1 < CHAIN_LENGTH else []}
        files[CHAIN_FIRST_ID + n] = {0: storedfmt.stored_file(d), 2: storedfmt.bloated_file(d)}
    for n in range(WIDE_LIST_LENGTH + 1):
        d = {"skeleton": _anim_skeleton([{"id": 0x100 + n, "start": 0, "end": 1}], [])}
        if n == 0:
            d["lineage"] = [pseudo_path(WIDE_LIST_ID + k) for k in range(1, WIDE_LIST_LENGTH + 1)]
        files[WIDE_LIST_ID + n] = {0: storedfmt.stored_file(d), 2: storedfmt.bloated_file(d)}
    return files


def disk_files():
    """(name, bytes) of the files modelgen writes."""
    rich = rich_description()
    return [("stored-rich.stored", storedfmt.stored_file(rich)), ("stored-rich.mdl", storedfmt.bloated_file(rich)),
            ("stored-rich.col", storedfmt.bloated_collision(rich)),
            ("stored-minimal.stored", storedfmt.stored_file(models.minimal_description())),
            ("stored-minimal.mdl", storedfmt.bloated_file(models.minimal_description())),
            ("stored-minimal.col", storedfmt.bloated_collision(models.minimal_description())),
            ("stored-wide.stored", storedfmt.stored_file(wide_description())),
            ("stored-wide.mdl", storedfmt.bloated_file(wide_description())),
            ("stored-wide.col", storedfmt.bloated_collision(wide_description())),
            ("stored-ui.stored", storedfmt.stored_file(ui_description(), UI_CONTAINER_TYPE)),
            ("stored-ui.mdl", storedfmt.bloated_file(ui_description(), UI_CONTAINER_TYPE)),
            ("stored-ui.col", storedfmt.bloated_collision(ui_description())),
            ("stored-ui.ui1", UI_IMAGES[0]), ("stored-ui.ui2", UI_IMAGES[1]),
            ("stored-lineage.mdl", lineage_bloated())]
