"""The ground-cover "Zones" map chunk, written from the documented format in
its stored and bloated stages, with coverage masks worked out here by exact
geometry (nothing is shared with the client's loader or its BSP).

A definition: {id, name, layers: [Layer]}; a zone: Zone. Zone outlines go
clockwise (x east, y north): the inside lies to the right of each edge.
Masks are of 192-unit cells, 0 outside, 1 boundary, 3 inside, two bits a
cell with the first cell of a byte in its two highest bits.
"""
import math
import struct
from fractions import Fraction

from le import f32, single, u8, u16, u32

MAGIC, VERSION = 0x59220320, 10
DEFS, TEXTURES, ZONES, MASKS, END = 1, 2, 3, 4, 255
MASK_CELL = 192
MAX_VERTICES = 100
HEIGHT_STEP = 0.762939453125


class Layer:
    """models: [(weight, flags, name)] with cumulative weights."""

    def __init__(self, spacing, models, fade=1, radius=0.0, density=1.0, scale=0.0, pattern=0):
        self.fade, self.spacing, self.radius, self.density, self.scale, self.pattern = (
            fade, spacing, radius, density, scale, pattern)
        self.models = models


class Zone:
    def __init__(self, definition, seed, quantised, vertices):
        self.definition, self.seed, self.quantised = definition, seed, quantised
        self.vertices = [(single(x), single(y)) for x, y in vertices]

    def height(self):
        """The stored height as the bloat expands it, in single precision step by step."""
        return single(single(self.quantised * HEIGHT_STEP) - 25000.0)


def model_names(definitions):
    """The part's file-name list: every model of every definition in order."""
    return [name for d in definitions for layer in d["layers"] for _, _, name in layer.models]


def size_code(width, height):
    """The code c with width 8 << ((c + 1) >> 1) and height 8 << (c >> 1)."""
    for c in range(16):
        if (8 << ((c + 1) >> 1), 8 << (c >> 1)) == (width, height):
            return c
    raise ValueError((width, height))


def _definition_body(d):
    layers = d["layers"]
    out = b"".join(u32(x.fade) for x in layers)
    for field in ("spacing", "radius", "density", "scale"):
        out += b"".join(f32(getattr(x, field)) for x in layers)
    out += bytes(x.pattern for x in layers)
    out += b"".join(u32(len(x.models)) for x in layers)
    out += b"".join(f32(w) for x in layers for w, _, _ in x.models)
    out += b"".join(u32(flags) for x in layers for _, flags, _ in x.models)
    return u32(len(layers)) + u32(sum(len(x.models) for x in layers)) + out


def texture_list(entries):
    """entries: [(index into the model-name list, width, height)]."""
    out = u8(len(entries)) + b"".join(u32(i) for i, _, _ in entries)
    codes = [size_code(w, h) for _, w, h in entries]
    codes += [0] * (len(codes) % 2)
    out += bytes(codes[i] | codes[i + 1] << 4 for i in range(0, len(codes), 2))
    return out


def _section(tag, data):
    return u8(tag) + u32(len(data)) + data


def stored_chunk(definitions, textures, zones):
    out = bytearray(u32(MAGIC) + u8(VERSION))
    out += u8(DEFS) + u32(len(definitions))
    for d in definitions:
        out += u32(d["id"]) + d.get("name", "").encode("utf-16-le") + u16(0) + _definition_body(d)
    out += _section(TEXTURES, texture_list(textures))
    out += u8(ZONES) + u32(len(zones))
    for z in zones:
        out += u32(z.definition) + u8(z.seed) + u16(z.quantised) + u32(len(z.vertices))
        out += b"".join(f32(x, y) for x, y in z.vertices)
    out += _section(END, b"")
    return bytes(out)


# Masks: a cell's edges against the outline, exactly.

def _cross(ax, ay, bx, by):
    return ax * by - ay * bx


def _crosses(p, q, a, b):
    """Whether segments p-q and a-b cross at a point inside both."""
    d1 = _cross(q[0] - p[0], q[1] - p[1], a[0] - p[0], a[1] - p[1])
    d2 = _cross(q[0] - p[0], q[1] - p[1], b[0] - p[0], b[1] - p[1])
    d3 = _cross(b[0] - a[0], b[1] - a[1], p[0] - a[0], p[1] - a[1])
    d4 = _cross(b[0] - a[0], b[1] - a[1], q[0] - a[0], q[1] - a[1])
    return d1 * d2 < 0 and d3 * d4 < 0


def inside(outline, p):
    """Even-odd rule; the outlines here never pass through the points asked."""
    result = False
    n = len(outline)
    for i in range(n):
        (ax, ay), (bx, by) = outline[i], outline[(i + 1) % n]
        if (ay > p[1]) != (by > p[1]):
            x = ax + (p[1] - ay) * (bx - ax) / (by - ay)
            if x > p[0]:
                result = not result
    return result


def _exact(outline):
    return [(Fraction(x), Fraction(y)) for x, y in outline]


def cell_value(outline, cx, cy):
    x0, y0 = cx * MASK_CELL, cy * MASK_CELL
    x1, y1 = x0 + MASK_CELL, y0 + MASK_CELL
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    n = len(outline)
    for i in range(4):
        p, q = corners[i], corners[(i + 1) % 4]
        for k in range(n):
            if _crosses(p, q, outline[k], outline[(k + 1) % n]):
                return 1
    if all(inside(outline, ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)) for p, q in zip(corners, corners[1:] + corners[:1])):
        return 3
    return 1 if inside(outline, (x0, y0)) else 0


def mask(outline, map_rect):
    """(rectangle x0, y0, x1, y1 in cells, the mask bytes)."""
    xs, ys = [x for x, _ in outline], [y for _, y in outline]

    def clamp(v, lo, hi):
        return min(max(v, lo), hi)
    left, right = clamp(min(xs), map_rect[0], map_rect[2]), clamp(max(xs), map_rect[0], map_rect[2])
    bottom, top = clamp(min(ys), map_rect[1], map_rect[3]), clamp(max(ys), map_rect[1], map_rect[3])
    x0, y0 = math.floor(left / MASK_CELL), math.floor(bottom / MASK_CELL)
    x1, y1 = max(math.ceil(right / MASK_CELL), x0), max(math.ceil(top / MASK_CELL), y0)
    x1 += (4 - (x1 - x0) % 4) % 4
    exact = _exact(outline)
    values = [cell_value(exact, x, y) for y in range(y0, y1) for x in range(x0, x1)]
    data = bytearray(len(values) // 4)
    for m, v in enumerate(values):
        data[m // 4] |= v << (6 - 2 * (m % 4))
    return (x0, y0, x1, y1), bytes(data)


def bloated_chunk(definitions, textures, zones, map_rect):
    """The bloated chunk and, per zone, its mask rectangle and bytes (None for a
    zone too large to load, whose record points at the end of the masks)."""
    out = bytearray(u32(MAGIC) + u32(VERSION))
    out += _section(DEFS, u32(len(definitions)) + b"".join(u32(d["id"]) + _definition_body(d) for d in definitions))
    out += _section(TEXTURES, texture_list(textures))
    masks, placed = bytearray(), []
    for z in zones:
        if len(z.vertices) <= MAX_VERTICES:
            rect, data = mask(z.vertices, map_rect)
            placed.append((rect, len(masks), data))
            masks += data
        else:
            placed.append(None)
    records = bytearray(u32(len(zones)))
    for z, m in zip(zones, placed):
        rect, offset = (m[0], m[1]) if m else ((0, 0, 0, 0), len(masks))
        records += u32(z.definition) + u8(z.seed) + f32(z.height()) + u32(len(z.vertices))
        records += b"".join(f32(x, y) for x, y in z.vertices)
        records += u32(offset) + struct.pack("<4i", *rect)
    out += _section(ZONES, bytes(records))
    out += _section(MASKS, bytes(masks))
    out += _section(END, b"")
    return bytes(out), [(m[0], m[2]) if m else None for m in placed]


def map_part(map_rect, definitions, zones):
    """A map's Zones part: (stored chunk, bloated chunk, model names, per zone its
    mask rectangle and bytes or None)."""
    bloated, masks = bloated_chunk(definitions, [], zones, map_rect)
    return stored_chunk(definitions, [], zones), bloated, model_names(definitions), masks
