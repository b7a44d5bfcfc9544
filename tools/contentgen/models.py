"""The test models: a minimal one (one geoset, one material, one bone, one
sequence) and a rich one (several geosets with levels of detail and transform
groups, layered and binary materials, bones with keys, a particle cloud with
two emitters, a cloth, lightning, a streak, two lights, attach points, sound
events with an ambient sound, colour and scale tracks, a collision layer) with
its collision container. The values the tests check are named here.
"""
from effectfmt import effect_file
from le import f32
from modelfmt import FVF_DIFFUSE, FVF_GROUP, FVF_NORMAL, FVF_POSITION, FVF_TEX0, collision_file, model_file

MARKER = 0x64B0B3FA
LINK_KEY = 0x1001
HAND_KEY = 0x2002
COLOR_HASH = 0xC010
SCALE_HASH = 0x5CA1


def box(x0, y0, z0, x1, y1, z1):
    """24 vertices (4 per face, outward normals, unit uv) and 36 indices, each triangle
    clockwise seen from outside (the side the device draws)."""
    faces = [((0, 0, -1), [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)]),
             ((0, 0, 1), [(x0, y0, z1), (x0, y1, z1), (x1, y1, z1), (x1, y0, z1)]),
             ((0, -1, 0), [(x0, y0, z0), (x0, y0, z1), (x1, y0, z1), (x1, y0, z0)]),
             ((0, 1, 0), [(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)]),
             ((-1, 0, 0), [(x0, y0, z0), (x0, y1, z0), (x0, y1, z1), (x0, y0, z1)]),
             ((1, 0, 0), [(x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0)])]
    vertices, indices = [], []
    for normal, corners in faces:
        base = len(vertices)
        for corner, uv in zip(corners, [(0, 0), (1, 0), (1, 1), (0, 1)]):
            vertices.append({"pos": corner, "normal": normal, "uv": [uv]})
        indices += [base, base + 2, base + 1, base, base + 3, base + 2]
    return vertices, indices


def minimal():
    return model_file(minimal_description())


def minimal_description():
    quad = [{"pos": p} for p in [(-20, -20, 0), (20, -20, 0), (20, 20, 0), (-20, 20, 0)]]
    tri = [0, 1, 2, 0, 2, 3]
    return {
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],  # no texture: the diffuse colour
            "geosets": [{"lods": [tri, tri, tri], "fvf": FVF_POSITION, "vertices": quad, "groups": [1],
                         "bones": [0]}],
        },
        "skeleton": {
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": 1, "start": 0, "end": 100000}],
        },
    }


def impostor(index_count, bounds):
    """One geoset whose three levels hold index_count indices, a skeleton that asks for
    impostors (build flag 0x2) with the given bound records."""
    tri = [{"pos": p} for p in [(-20, 0, 0), (20, 0, 0), (0, 0, -40)]]
    indices = [i % 3 for i in range(index_count)]
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],  # no texture: the diffuse colour
            "geosets": [{"lods": [indices] * 3, "fvf": FVF_POSITION, "vertices": tri, "groups": [1], "bones": [0]}],
        },
        "skeleton": {
            "build_flags": 0x2,
            "bounds": bounds,
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": 1, "start": 0, "end": 100000}],
        },
    })


FIGURE_IMPOSTOR_DISTANCE = 400.0


def coloured_box(corners, colours):
    """box() with one vertex colour a face, in its faces' order: -z, +z, -y, +y, -x, +x."""
    vertices, indices = box(*corners)
    for i, v in enumerate(vertices):
        v["diffuse"] = colours[i // 4]
    return vertices, indices


def impostor_figure():
    """A figure that asks for impostors and looks different from every side: a body
    box of six colours (60 wide in x, 30 deep, 80 high) with an arm sticking out on
    its +x side, each a geoset of vertex colours; seen from 400 units on."""
    body = coloured_box((-30, -15, -80, 30, 15, 0),
                        [0xFF00FFFF, 0xFF808080, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFFFFFF00])
    arm = coloured_box((30, -10, -60, 50, 10, -40), [0xFFFF00FF] * 6)
    return model_file({
        "geometry": {
            "layered": [{"layers": [{"flags": 0x10 | 0x8 | 0x2}]}],  # no texture: the diffuse colour
            "geosets": [{"lods": [indices] * 3, "fvf": FVF_POSITION | FVF_DIFFUSE, "vertices": vertices,
                         "groups": [1], "bones": [0]} for vertices, indices in (body, arm)],
        },
        "skeleton": {
            "build_flags": 0x2,
            "impostor_distance": FIGURE_IMPOSTOR_DISTANCE,
            "bounds": [(0, 55, 80, 0)],
            "bones": [((0, 0, 0), 0, ([], [], []))],
            "sequences": [{"id": 1, "start": 0, "end": 100000}],
        },
    })


def rich_geometry():
    box_vertices, box_indices = box(-30, -30, -60, 30, 30, 0)
    pyramid = [{"pos": p, "group": g, "normal": (0, 0, -1), "uv": [(0, 0)]}
               for p, g in [((-20, -20, -60), 0), ((20, -20, -60), 0), ((20, 20, -60), 0), ((-20, 20, -60), 0),
                            ((0, 0, -100), 1)]]
    pyramid_indices = [0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0]
    plate = [{"pos": p, "uv": [uv]} for p, uv in [((40, -10, -20), (0, 0)), ((60, -10, -20), (1, 0)),
                                                   ((60, 10, -20), (1, 1))]]
    cloth_vertices = [((-20, 30, -60), [(0, 0)]), ((20, 30, -60), [(1, 0)]), ((20, 40, -20), [(1, 1)]),
                      ((-20, 40, -20), [(0, 1)])]
    return {
        "class_flags": 0x100,
        "skel_signature": 0x5EED0001,
        "vis_signature": 0x5EED0002,
        "tex_source_flag": 1,
        "layered": [
            {"flags": 0x1, "sort": 1, "layers": [{"flags": 0x8 | 0x1, "op": 0, "path": 0, "source": 0}]},
            {"flags": 0x8, "sort": 0, "anim_hash": COLOR_HASH,
             "layers": [{"flags": 0x8 | 0x1, "op": 4, "path": 0, "source": 0}]},
        ],
        "binary": [{"flags": 0x2, "name": 0, "layers": [{"flags": 0x1, "path": 0, "source": 3}],
                    "consts": [(0x4, COLOR_HASH, "rimColor")], "transforms": [(0, 0x7A01)]}],
        "lights": [(0, (255, 200, 100), 1.5, 10.0, 400.0), (1, (50, 60, 70), 0.5, 0.0, 0.0)],
        "geosets": [
            {"mtl": 0, "lods": [box_indices, box_indices[:24], box_indices[:12]],
             "fvf": FVF_POSITION | FVF_NORMAL | FVF_TEX0, "vertices": box_vertices, "groups": [1], "bones": [0]},
            {"mtl": 0, "flags": 0x1, "lods": [pyramid_indices] * 3,
             "fvf": FVF_POSITION | FVF_GROUP | FVF_NORMAL | FVF_TEX0, "vertices": pyramid, "groups": [1, 2],
             "bones": [0, 0, 1], "items": [bytes(12)]},
            {"mtl": 2, "lods": [[0, 1, 2]] * 3, "fvf": FVF_POSITION | FVF_TEX0, "vertices": plate, "groups": [1],
             "bones": [1]},
        ],
        "cloths": [{"groups": [1], "bones": [0], "mtl": 0, "flags": 0x1, "sets": 1, "vertices": cloth_vertices,
                    "indices": [0, 1, 2, 0, 2, 3], "locked": 2, "values": [0, 0],
                    "attachments": [(0, 2, (0, 0, -30), (0, 0, 0), 5.0)],
                    "render_edges": [(0, 1, 40.0), (1, 2, 41.2), (2, 3, 40.0), (0, 3, 41.2)]}],
        "lightning": [{"flags": 0x4, "mtl": 1, "lifetime": (0.2, 0.5), "flicker": 10.0, "segments": 8,
                       "params": (1.0, 50.0, 2.0, 4.0), "sources": [(0, 0.5, 3.0, 1)], "targets": [(1, 5.0)]}],
        "streaks": [(0, 1)],
        "streak_systems": [(2, 0, 0.5, 0.05, 1.0, COLOR_HASH)],
        "collision": [{"indices": [0, 2, 1, 0, 3, 2],  # facing up (-z)
                       "positions": [(-50, -50, 0), (50, -50, 0), (50, 50, 0), (-50, 50, 0)]}],
        "vis_lists": [[(1, 0)]],
        "clouds": [{"bone": -1, "mtl": 1, "scale_hash": SCALE_HASH, "scale": 2.0, "drag": 0.1,
                    "force": (0, 0, 5), "lifetime": (1.0, 2.0), "emitters": 2, "extras": 1}],
        "emitters": [{"sort": 2, "kind": 0, "period": 0.1}, {"sort": 1, "kind": 3, "period": 0.2}],
        "extras": [(f32(0, 0, -1, 50), f32(0.5), 7)],  # an obstacle plane 50 up, damping 0.5, kind 7 (read as 0)
    }


def rich_skeleton():
    return {
        "build_flags": 0x2,
        "class_flags": 0x8,
        "model_signature": 0x5EED0001,
        "vis_signature": 0x5EED0002,
        "link_key": LINK_KEY,
        "bounds": [(0, 20, 40, 0), (2, 30, 10, 5)],
        "attach_points": [(LINK_KEY, 0, (0, 0, -40)), (MARKER, 1, (0, 0, 0)), (LINK_KEY, 1, (5, 0, 0)),
                          (HAND_KEY, 0, (0, 0, 0))],
        "bones": [((0, 0, 0), 0, ([(0, (0, 0, 0)), (100000, (0, 0, -10))], [], [])),
                  ((0, 0, -20), 0, ([], [(0, (0, 0, 0, 1)), (100000, (0, 0, 0.70710678, 0.70710678))], []))],
        "actions": [(0, 1), (50000, 2)],
        "sequences": [{"id": 0x51, "start": 0, "end": 100000, "first": 0, "end_action": 2},
                      {"id": 0x52, "start": 100000, "end": 200000, "first": 1, "end_action": 2}],
        "sound_defs": [(0, 0, 0, 1.0, (0, 0, 0)), (7, 0, 1, 0.5, (10, 20, -30))],
        "sound_map": [(0, 0, 0x300), (1, 0, 0x100), (0, 0, 0x300)],
        "color_tracks": [(COLOR_HASH, [(0, 0xFF0000FF), (100000, 0x80FF0000)])],
        "scale_tracks": [(SCALE_HASH, [(0.0, 1.0), (1.0, 2.0)])],
        "float_tracks": [(0xF10A, [(0, 0.25), (100000, 0.75)])],
        "byte_tracks": [(0xB17E, [(0, 7), (50000, 9)])],
        "vec4_tracks": [(0x7EC4, [(0, (1, 2, 3, 4)), (100000, (5, 6, 7, 8))])],
        "deformers": [(0x51, 0, [0, 1])],
        "vis_tracks": [[1, 2]],
        "tex_anims": [((0, 0, 0), 0, 0x7A01, ([(0, (0, 0, 0)), (100000, (1, 0, 0))], []))],
        "events": [(0x7FFFFFFF, 1, 0)],
    }


def rich(model_emitters=False):
    """model_emitters: its emitters spawn on the geosets of the model it is linked to (kind 2)."""
    geometry = rich_geometry()
    for emitter in geometry["emitters"] if model_emitters else []:
        emitter["kind"] = 2
    return model_file({
        "geometry": geometry,
        "skeleton": rich_skeleton(),
        "textures": ["rich.dds"],
        "materials": ["rich.amat"],
        "sounds": ["step.wav", "hum.wav"],
        "skeleton_names": ["spark.mdl"],
    })


# The animated model: a textured body on bone 0 and an arm on bone 1 that swings
# about the y axis at the top of the body, a quarter turn over one second of its
# sequence; its texture moves along u on the model clock. Values the tests check.
ARM_SEQUENCE = 0x61
ARM_PIVOT = (0, 0, -60)
ARM_TURN = (0, 0.70710678, 0, 0.70710678)  # a quarter turn about y at 1 s
CHECKER = "checker.tga"


CUBE = "cube.dds"
CUBE_FACES = [0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF]
TEX_PATH_CUBE = 0x80


def animated(slot=None, cube=False, flat_first=False):
    """slot: the blit slot the texture is taken from (file source slot + 1) rather than as the base texture;
    cube: the texture is the cube texture, flagged so in the layer's path byte; flat_first: a first layer
    names the same texture path unflagged, as a flat texture, which the second then adds to."""
    body_vertices, body_indices = box(-30, -30, -60, 30, 30, 0)
    arm_vertices, arm_indices = box(0, -6, -68, 70, 6, -52)
    layer = {"flags": 0x8 | 0x2, "op": 0, "path": TEX_PATH_CUBE if cube else 0, "coord": 0,
             "source": 0 if slot is None else slot + 1}
    layers = [dict(layer, path=0), dict(layer, op=3)] if flat_first else [layer]
    return model_file({
        "geometry": {
            "tex_source_flag": 0 if slot is None else 1,
            "layered": [{"layers": layers}],
            "geosets": [
                {"lods": [body_indices] * 3, "fvf": FVF_POSITION | FVF_NORMAL | FVF_TEX0, "vertices": body_vertices,
                 "groups": [1], "bones": [0]},
                {"lods": [arm_indices] * 3, "fvf": FVF_POSITION | FVF_NORMAL | FVF_TEX0, "vertices": arm_vertices,
                 "groups": [1], "bones": [1]},
            ],
        },
        "skeleton": {
            "bounds": [(0, 36, 72, 0)],
            "bones": [((0, 0, 0), 0, ([], [], [])),
                      (ARM_PIVOT, 0, ([], [(0, (0, 0, 0, 1)), (100000, ARM_TURN)], []))],
            "sequences": [{"id": ARM_SEQUENCE, "start": 0, "end": 100000}],
            "tex_anims": [((0, 0, 0), 0x8000000, 0x7A02, ([(0, (0, 0, 0)), (200000, (1, 0, 0))], []))],
        },
        "textures": [CUBE if cube else CHECKER],
    })


def cube_dds():
    import cubefmt
    return cubefmt.dds(8, CUBE_FACES)


def checker_tga(size=32, cell=8):
    """An uncompressed 32-bit image (bottom-up rows, B G R A): orange and blue cells."""
    out = bytearray(bytes([0, 0, 2]) + bytes(9))
    out[12:16] = bytes([size & 0xFF, size >> 8, size & 0xFF, size >> 8])
    out += bytes([32, 8])
    for y in range(size):
        for x in range(size):
            out += bytes([0x20, 0x90, 0xF0, 255]) if ((x // cell) + (y // cell)) % 2 else bytes([0xE0, 0x60, 0x20, 255])
    return bytes(out)


# The effect file: layers by effect key (stored ops: 12 becomes 6, 13 and above 0;
# stored layer flags 0x2 modulate, 0x8 by the diffuse colour).
GLOW_COLOR = 0xFF00FF00
GLOW_TINT_NAME = "glowTint"
GLOW_TINT = (0.25, 0.5, 0.75, 1.0)


def effects():
    return effect_file({
        "effects": [(5, 0, [(0, 0, 0, 0x2 | 0x8, 0)]),
                    (7, 0x1, [(12, 1, 0, 0x2, 0), (13, 2, 0, 0, -1)]),
                    (0x0507, 0x2, [(0, 0, 0, 0x2, 0)])],
        "textures": [CHECKER],
        "colors": [GLOW_COLOR],
        "material_keys": ["rich.amat"],
        # Effect 5 binds the table's first vector by the first name, and the
        # material's second constant.
        "materials": {5: [("fx\\glow.amat", [(2, 0), (1, 0)], [(0, 3, 0), (1, 4, 1)])], 7: [("", [])],
                      0x0507: [(None, [])]},
        "constant_names": [GLOW_TINT_NAME, "shimByte"],
        "vectors": [GLOW_TINT],
    })


# The mip view's images: a DXT1 and a DXT5 image of 64 x 16 with every level,
# whose colour end points the tests find replaced level by level. DXT1 blocks
# alternate between the two end-point orders (the first above the second, or
# not); DXT5 blocks keep theirs in the second half.
MIP_SIZE = (64, 16)
MIP_ENDPOINTS = [(0x1234, 0x0567), (0x0567, 0x1234)]


def mip_view_dds(fourcc):
    import ddsfmt
    levels = []
    for w, h in ddsfmt.level_sizes(*MIP_SIZE):
        count = max(1, w // 4) * max(1, h // 4)
        blocks = []
        for i in range(count):
            c0, c1 = MIP_ENDPOINTS[i % 2]
            colour = c0.to_bytes(2, "little") + c1.to_bytes(2, "little") + bytes([0x1B, 0xE4, 0x1B, 0xE4])
            blocks.append(colour if fourcc == "DXT1" else bytes([0xFF, 0x00]) + bytes(6) + colour)
        levels.append(blocks)
    return ddsfmt.dds(fourcc, *MIP_SIZE, levels)


def rich_collision():
    return collision_file({
        "geometry_flags": 0x100,
        "skeleton_flags": 0x8,
        "shapes": [bytes(range(16))],
        "cylinders": [(0, 20.0, 40.0, 0.0), (2, 30.0, 10.0, 5.0)],
        "sight": [(0, [(0, 0, 1, 0)]), (3, [(1, 0, 0, 5), (0, 1, 0, 5)])],
    })


# Archive file ids of the test models (streams 2 bloated, 11 collision).
MINIMAL_FILE_ID = 0x10001
RICH_FILE_ID = 0x10002


def archive_files():
    """{file id: {stream: bytes}} for the content archive."""
    return {MINIMAL_FILE_ID: {2: minimal()}, RICH_FILE_ID: {2: rich(), 11: rich_collision()}}
