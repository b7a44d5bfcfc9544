"""Small models for merged drawing (the ground cover's cluster models): one
upright textured quad, drawn blended by its texture's alpha without culling,
and the variants the model system must refuse or warn about; and the plain
images they name.
"""
from modelfmt import FVF_NORMAL, FVF_POSITION, FVF_TEX0, model_file


def tga(width, height, colour):
    """An uncompressed 32-bit image (bottom-up rows, B G R A): the colour in a lighter frame."""
    out = bytearray(bytes([0, 0, 2]) + bytes(9))
    out += bytes([width & 0xFF, width >> 8, height & 0xFF, height >> 8, 32, 8])
    for y in range(height):
        for x in range(width):
            edge = x in (0, width - 1) or y in (0, height - 1)
            out += bytes(min(255, c + 60) if edge else c for c in colour) + bytes([255])
    return bytes(out)


def quad_model(texture, geosets=1, culling=False, layer_flags=0x20, op=4):
    """A quad 32 wide and 48 tall (a second one beside it for geosets=2). The layered
    material's flag 0x1 turns culling off; its layer cuts out by alpha (0x20) and
    blends by it (op 4)."""
    def quad(dx):
        return [{"pos": (x + dx, 0, z), "normal": (0, -1, 0), "uv": [uv]}
                for (x, z), uv in [((-16, 0), (0, 1)), ((-16, -48), (0, 0)), ((16, 0), (1, 1)), ((16, -48), (1, 0))]]
    return model_file({
        "geometry": {
            "layered": [{"flags": 0 if culling else 0x1, "layers": [{"flags": layer_flags, "op": op, "path": 0}]}],
            "geosets": [{"lods": [[0, 1, 2, 2, 1, 3]] * 3, "fvf": FVF_POSITION | FVF_NORMAL | FVF_TEX0,
                         "vertices": quad(40 * i), "groups": [1], "bones": [0]} for i in range(geosets)],
        },
        "skeleton": {"bones": [((0, 0, 0), 0, ([], [], []))], "sequences": [{"id": 1, "start": 0, "end": 100000}]},
        "textures": [texture],
    })
