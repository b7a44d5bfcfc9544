"""The combining test models: a skeleton made for pieces (build flag 0x1) with
a lineage skeleton, and geometry files made for it that the client merges into
one model. The values the tests check are named here and worked out in the
comments from the format's rules, not from the client.

Skeleton bones (index: rest, pop count, attach points; parent from the walk):
  0 root   (0, 0, 0)      pop 0, carries LINK_KEY
  1 spine  (0, 0, -50)    pop 0 (child of 0)
  2 armL   (-20, 0, -80)  pop 0 (child of 1)
  3 armR   (20, 0, -80)   pop 1 (child of 1)
  4 unused (20, 0, -90)   pop 0 (child of 3): used by nothing, dropped
  5 head   (0, 0, -100)   pop 2 (child of 1)
  6 hat    (0, 0, -120)   pop 0 (child of 5), carries HAT_KEY on visibility track 1
  7 chin   (0, 0, -110)   pop 1 (child of 5)

Pieces (all P, group, N, one texture set; skin.tga beside them):
  combine-body.mdl   a quad on group {1, 2} with seams (1, 10), (2, 20), (3, 30);
                     a cloud on bone 2 with one emitter placed on bone 2
  combine-arm.mdl    a quad on groups {3, 5, 7} and {3} with seams (1, 10) (welds
                     with the body's: u 0.103 against 0.100) and (2, 20) (does
                     not: 0.105); a triangle on {3}
  combine-cape.mdl   a quad on {7} with seam (3, 30) and a cloth on 7 attached to
                     bone 5, both on visibility track 1 (another combination)
  sub/combine-boot.mdl
                     in a folder of its own: skin.tga there is another texture;
                     two materials whose layers show blit slot 2 through
                     dye-a.tga and dye-b.tga
  combine-lamp.mdl   a geoset and a light: left out
  combine-other.mdl  made for another skeleton: left out
  combine-plain.mdl  an untextured triangle on {1}
  combine-glint.mdl  the same showing a binary material
  combine-fog.mdl    a triangle and 129 particle clouds
"""
from modelfmt import FVF_GROUP, FVF_NORMAL, FVF_POSITION, FVF_TEX0, model_file

SIGNATURE, VIS_SIGNATURE = 0xC0B1, 0xC0B2
LINK_KEY, HAT_KEY = 0x1001, 0x3003
HAT_TRACK = 1
FVF = FVF_POSITION | FVF_GROUP | FVF_NORMAL | FVF_TEX0
USED_TEX_ANIM, UNUSED_TEX_ANIM = 0x7A10, 0x7A11
CLASS_FLAGS = {"body": 0x1, "arm": 0x2, "cape": 0x4, "boot": 0x8, "lamp": 0x10, "other": 0x20, "plain": 0x40,
               "glint": 0x80, "fog": 0x100}

# The skin: a texture on its base, its transform animated (stored layer flag 0x40).
SKIN = {"layers": [{"flags": 0x40 | 0x8 | 0x1, "op": 0, "path": 0, "coord": 0, "hash": USED_TEX_ANIM}]}
UNTEXTURED = {"sort": 2, "layers": [{"flags": 0x10 | 0x8 | 0x2}]}


def _bones():
    still = ([], [], [])
    swing = ([], [(0, (0, 0, 0, 1)), (100000, (0, 0.38268343, 0, 0.92387953))], [])  # to 45 degrees about y
    return [((0, 0, 0), 1 << 8, still), ((0, 0, -50), 0, swing), ((-20, 0, -80), 0, still),
            ((20, 0, -80), 1, still), ((20, 0, -90), 0, still), ((0, 0, -100), 2, still),
            ((0, 0, -120), 1 << 8, still), ((0, 0, -110), 1, still)]


def skeleton(loose=False):
    """loose: the root stands at (0, 0, -5) and carries no point, the link point comes last and no bone
    carries it: it hangs on the model itself, at (0, 0, 0), where on the root it would stand at (0, 0, -5).
    No lineage."""
    bones, points = _bones(), [(LINK_KEY, 0, (0, 0, 0)), (HAT_KEY, 6, (0, 0, -10), HAT_TRACK)]
    sequences = [{"id": 1, "start": 0, "end": 100000}, {"id": 2, "start": 0, "end": 100000, "lineage": 1}]
    if loose:
        bones[0] = ((0, 0, -5), 0, bones[0][2])
        points, sequences = points[::-1], sequences[:1]
    return model_file({
        "skeleton": {
            "build_flags": 0x1,
            "model_signature": SIGNATURE,
            "vis_signature": VIS_SIGNATURE,
            "bounds": [(0, 40, 130, 0)],
            "attach_points": points,
            "bones": bones,
            "sequences": sequences,
            "deformers": [(1, 0, [3, 5, 8])],  # bone numbers: armL, unused, chin
            "vis_tracks": [[0, 100000]],
            "vis_rests": [1],  # its one state between the keys differs from rest: on
            "tex_anims": [((0, 0, 0), 0, USED_TEX_ANIM, ([(0, (0, 0, 0)), (100000, (1, 0, 0))], [])),
                          ((0, 0, 0), 0, UNUSED_TEX_ANIM, ([], []))],
        },
        "lineage": [] if loose else ["combine-lineage.mdl"],
    })


def lineage():
    return model_file({
        "skeleton": {
            "model_signature": SIGNATURE,
            "vis_signature": VIS_SIGNATURE,
            "attach_points": [(LINK_KEY, 0, (0, 0, 0)), (HAT_KEY, 6, (0, 0, -10))],  # its bones carry them
            "bones": _bones(),
            "sequences": [{"id": 2, "start": 0, "end": 100000}],
            "deformers": [(2, 0, [2, 8])],  # spine, chin
        },
    })


def _vertex(pos, group, uv):
    return {"pos": pos, "group": group, "normal": (0, -1, 0), "uv": [uv]}


def _quad(x0, z0, x1, z1, group, uvs):
    corners = [(x0, 0, z0), (x1, 0, z0), (x1, 0, z1), (x0, 0, z1)]
    return [_vertex(c, group, uv) for c, uv in zip(corners, uvs)]


def _seams(pairs):
    """[(vertex, a, b)]: the 12-byte seam items, ordered by vertex."""
    return [v.to_bytes(4, "little") + a.to_bytes(4, "little") + b.to_bytes(4, "little") for v, a, b in pairs]


TRI = [0, 1, 2, 0, 2, 3]  # the quads face -y, toward their normals, clockwise from there


def _piece(name, geometry, textures=("skin.tga",), materials=()):
    d = dict({"skel_signature": SIGNATURE, "vis_signature": VIS_SIGNATURE, "class_flags": CLASS_FLAGS[name]},
             **geometry)
    return model_file({"geometry": d, "textures": list(textures), "materials": list(materials)})


def body():
    return _piece("body", {
        "layered": [SKIN, UNTEXTURED],
        "geosets": [{"mtl": 0, "lods": [TRI, TRI, TRI[:3]], "fvf": FVF, "groups": [2], "bones": [1, 2],
                     "vertices": _quad(-20, -90, 20, -50, 0, [(0, 0), (0.1, 0.5), (0.1, 0.6), (0.2, 0.2)]),
                     "items": _seams([(1, 1, 10), (2, 2, 20), (3, 3, 30)])}],
        "clouds": [{"bone": 2, "mtl": 1, "emitters": 1, "lifetime": (0.5, 1.0)}],
        "emitters": [{"place": (0, 0, -10), "bone": 2, "point": 0, "period": 0.1}],
    })


def arm():
    arm_quad = _quad(20, -90, 40, -70, 0, [(0.103, 0.5), (0.105, 0.6), (0.3, 0.3), (0.4, 0.4)])
    arm_quad[1]["group"] = 1
    return _piece("arm", {
        "layered": [SKIN],
        "geosets": [{"mtl": 0, "lods": [TRI] * 3, "fvf": FVF, "groups": [3, 1], "bones": [3, 5, 7, 3],
                     "vertices": arm_quad, "items": _seams([(0, 1, 10), (1, 2, 20)])},
                    {"mtl": 0, "lods": [[0, 2, 1]] * 3, "fvf": FVF, "groups": [1], "bones": [3],
                     "vertices": [_vertex(p, 0, (0.5, 0.5)) for p in [(40, 0, -90), (50, 0, -90), (40, 0, -80)]]}],
    })


def cape():
    return _piece("cape", {
        "layered": [SKIN],
        "geosets": [{"mtl": 0, "lods": [TRI] * 3, "fvf": FVF, "groups": [1], "bones": [7],
                     "vertices": _quad(-10, -110, 10, -60, 0, [(0.2, 0.2), (0.6, 0.6), (0.7, 0.7), (0.8, 0.8)]),
                     "items": _seams([(0, 3, 30)])}],
        "cloths": [{"groups": [1], "bones": [7], "mtl": 0, "flags": 0x1, "sets": 1, "locked": 2, "values": [0, 0],
                    "vertices": [((-10, 5, -110), [(0, 0)]), ((10, 5, -110), [(1, 0)]), ((10, 5, -60), [(1, 1)]),
                                 ((-10, 5, -60), [(0, 1)])],
                    "indices": [0, 1, 2, 0, 2, 3], "attachments": [(5, 2, (0, 0, 0), (0, 0, 0), 5.0)],
                    "render_edges": []}],
        "vis_lists": [[(0, 0), (4, 0)]],
    })


def boot():
    def dyed(sort, path):
        return {"sort": sort, "layers": [{"flags": 0x8 | 0x1, "op": 0, "path": path, "coord": 0, "source": 3}]}
    plain = {"layers": [dict(SKIN["layers"][0], source=0)]}
    return _piece("boot", {
        "tex_source_flag": 1,
        "layered": [plain, dyed(1, 1), dyed(3, 2)],
        "geosets": [{"mtl": m, "lods": [[0, 2, 1]] * 3, "fvf": FVF, "groups": [1], "bones": [2],
                     "vertices": [_vertex(p, 0, (0, 0)) for p in [(-30, 0, -90), (-20, 0, -90), (-30, 0, -80)]]}
                    for m in range(3)],
    }, textures=("skin.tga", "dye-a.tga", "dye-b.tga"))


def plain(binary=False):
    """binary: its triangle shows a binary material of one layer."""
    return _piece("glint" if binary else "plain", {
        "layered": [UNTEXTURED],
        "binary": [{"name": 0, "layers": [{"flags": 0x1, "path": 0}], "consts": [], "transforms": []}] if binary else [],
        "geosets": [{"mtl": 1 if binary else 0, "lods": [[0, 2, 1]] * 3, "fvf": FVF, "groups": [1], "bones": [1],
                     "vertices": [_vertex(p, 0, (0, 0)) for p in [(0, 0, -60), (10, 0, -60), (0, 0, -50)]]}],
    }, materials=["glint.amat"] if binary else [])


def fog():
    """129 clouds, the last with an emitter: two of it pass the 256 a combined model can hold, and the
    second's emitter would name cloud 257."""
    return _piece("fog", {
        "layered": [UNTEXTURED],
        "geosets": [{"mtl": 0, "lods": [[0, 2, 1]] * 3, "fvf": FVF, "groups": [1], "bones": [1],
                     "vertices": [_vertex(p, 0, (0, 0)) for p in [(0, 0, -60), (10, 0, -60), (0, 0, -50)]]}],
        "clouds": [{"bone": -1, "mtl": 0, "emitters": 0 if i < 128 else 1, "lifetime": (0.5, 1.0)}
                   for i in range(129)],
        "emitters": [{"bone": 2, "period": 0.1}],
    })


def lamp():
    return _piece("lamp", {
        "layered": [SKIN],
        "lights": [(0, (255, 255, 255), 1.0, 10.0, 100.0)],
        "geosets": [{"mtl": 0, "lods": [[0, 2, 1]] * 3, "fvf": FVF, "groups": [1], "bones": [1],
                     "vertices": [_vertex(p, 0, (0, 0)) for p in [(0, 0, 0), (1, 0, 0), (0, 0, 1)]]}],
    })


def other():
    return _piece("other", {
        "skel_signature": 0xBAD,
        "layered": [SKIN],
        "geosets": [{"mtl": 0, "lods": [[0, 2, 1]] * 3, "fvf": FVF, "groups": [1], "bones": [1],
                     "vertices": [_vertex(p, 0, (0, 0)) for p in [(0, 0, 0), (1, 0, 0), (0, 0, 1)]]}],
    })


def files(texture):
    """(name, bytes) of every combining test file, with the texture as the skins and dyes; names with a folder
    use '/'."""
    return [("skin.tga", texture), ("sub/skin.tga", texture), ("sub/dye-a.tga", texture), ("sub/dye-b.tga", texture),
            ("combine-skel.mdl", skeleton()), ("combine-skel-loose.mdl", skeleton(loose=True)),
            ("combine-lineage.mdl", lineage()), ("combine-body.mdl", body()),
            ("combine-arm.mdl", arm()), ("combine-cape.mdl", cape()), ("sub/combine-boot.mdl", boot()),
            ("combine-lamp.mdl", lamp()), ("combine-other.mdl", other()), ("combine-plain.mdl", plain()),
            ("combine-glint.mdl", plain(binary=True)), ("combine-fog.mdl", fog())]
