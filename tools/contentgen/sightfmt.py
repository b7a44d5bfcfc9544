"""The map's sight chunk (magic "THGS", version 2) in its stripped and bloated
stages, with a k-d tree of its own over the placements' boxes in the map plane.

Bloated: u32 magic, u32 version, then sections (byte tag, u32 length):
0 nodes (u32 back, u32 front, f32 split, u32 n, n u32 placement indices; the
root at 0, child offsets 0 for none), 1 placements (u32 model offset, three
rows of four f32 mapping world to model space, u32 sight id), 2 models (u32
solid count, the solids' offsets, each solid u32 flags, u32 plane count and its
planes nx, ny, nz, d; inside where n.q + d <= 0), 255 end.

Written from the documented format only; it shares nothing with the client's
reader, which it exists to test.
"""
import struct

from le import u32, f32

MAGIC = 0x53474854
VERSION = 2
NO_ID = 0xFFFFFFFF


def section(tag, body):
    return struct.pack("<BI", tag, len(body)) + bytes(body)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def placement_rows(position, forward, up, scale):
    """Model space to world space: three rows of four."""
    c = cross(forward, up)
    return [[-scale * a[0], scale * a[1], -scale * a[2], position[i]] for i, a in enumerate((c, forward, up))]


def invert(m):
    a = [row[:3] for row in m]
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    if det <= 1e-8:
        return [row[:] for row in m]
    cof = [[0.0] * 3 for _ in range(3)]
    for r in range(3):
        for c in range(3):
            rows = [i for i in range(3) if i != r]
            cols = [j for j in range(3) if j != c]
            minor = a[rows[0]][cols[0]] * a[rows[1]][cols[1]] - a[rows[0]][cols[1]] * a[rows[1]][cols[0]]
            cof[r][c] = (-1) ** (r + c) * minor
    inv = [[cof[c][r] / det for c in range(3)] for r in range(3)]
    return [inv[r] + [-sum(inv[r][k] * m[k][3] for k in range(3))] for r in range(3)]


def corners(planes):
    """Where three planes meet inside all the others."""
    out = []
    n = len(planes)
    for i in range(n):
        for j in range(i + 1, n):
            for k in range(j + 1, n):
                p = [planes[i], planes[j], planes[k]]
                det = (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                       p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                       p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]))
                if abs(det) < 0.01:
                    continue
                rhs = [-q[3] for q in p]
                point = []
                for axis in range(3):
                    m = [[rhs[r] if c == axis else p[r][c] for c in range(3)] for r in range(3)]
                    point.append((m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                                  m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                                  m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) / det)
                if all(q[0] * point[0] + q[1] * point[1] + q[2] * point[2] + q[3] <= 0.01 for q in planes):
                    out.append(point)
    return out


class _Node:
    def __init__(self, bounds, split):
        self.bounds, self.split, self.children, self.items = bounds, split, None, []


def _area(r):
    return (r[2] - r[0]) * (r[3] - r[1])


def _insert(node, axis, item, box, depth):
    if _area(box) <= 0.25 * _area(node.bounds) and depth < 40 and (node.children or len(node.items) >= 5):
        if not node.children:
            other = axis ^ 1
            back, front = list(node.bounds), list(node.bounds)
            back[axis + 2] = node.split
            front[axis] = node.split
            mid = (node.bounds[other] + node.bounds[other + 2]) / 2
            node.children = (_Node(back, mid), _Node(front, mid))
            held, node.items = node.items, []
            for held_item, held_box in held:
                _distribute(node, axis, held_item, held_box, depth)
        _distribute(node, axis, item, box, depth)
    else:
        node.items.append((item, box))


def _distribute(node, axis, item, box, depth):
    if node.split <= box[axis]:
        _insert(node.children[1], axis ^ 1, item, box, depth + 1)
        return
    _insert(node.children[0], axis ^ 1, item, box, depth + 1)
    if node.split < box[axis + 2]:
        _insert(node.children[1], axis ^ 1, item, box, depth + 1)


def _preorder(root):
    stack = [root]
    while stack:
        node = stack.pop()
        yield node
        if node.children:
            stack.append(node.children[0])
            stack.append(node.children[1])


def bloat_chunk(rect, models, placements):
    """rect (x0, y0, x1, y1); models {name: [(flags, [(nx, ny, nz, d)])]}; placements
    [(name, position, forward, up, scale, sight_id)]. Returns the chunk's bytes."""
    root = _Node(list(rect), (rect[0] + rect[2]) / 2)
    for index, (name, position, forward, up, scale, _) in enumerate(placements):
        solids = models.get(name)
        if not solids:
            continue
        points = [c for _, planes in solids for c in corners(planes)]
        if not points or any(not corners(planes) for _, planes in solids):
            continue
        rows = placement_rows(position, forward, up, scale)
        world = [[sum(rows[r][k] * p[k] for k in range(3)) + rows[r][3] for r in range(2)] for p in points]
        box = [min(w[0] for w in world), min(w[1] for w in world), max(w[0] for w in world),
               max(w[1] for w in world)]
        _insert(root, 0, index, box, 0)
    model_bytes, model_at = bytearray(), {}
    place_bytes, place_at = bytearray(), {}
    for node in _preorder(root):
        for index, _ in node.items:
            name = placements[index][0]
            if name in model_at:
                continue
            model_at[name] = len(model_bytes)
            solids = models[name]
            slots = len(model_bytes) + 4
            model_bytes += u32(len(solids)) + bytes(4 * len(solids))
            for s, (flags, planes) in enumerate(solids):
                model_bytes[slots + 4 * s:slots + 4 * s + 4] = u32(len(model_bytes))
                model_bytes += u32(flags) + u32(len(planes)) + b"".join(f32(*p) for p in planes)
    for node in _preorder(root):
        for index, _ in node.items:
            if index in place_at:
                continue
            place_at[index] = len(place_bytes) // 56
            name, position, forward, up, scale, sight_id = placements[index]
            rows = invert(placement_rows(position, forward, up, scale))
            place_bytes += u32(model_at[name]) + b"".join(f32(*row) for row in rows) + u32(sight_id)
    node_bytes, node_at = bytearray(), {}
    for node in _preorder(root):
        node_at[id(node)] = len(node_bytes)
        node_bytes += (u32(0) + u32(0) + f32(node.split) + u32(len(node.items)) +
                       b"".join(u32(place_at[i]) for i, _ in node.items))
    for node in _preorder(root):
        if node.children:
            at = node_at[id(node)]
            node_bytes[at:at + 8] = u32(node_at[id(node.children[0])]) + u32(node_at[id(node.children[1])])
    return (u32(MAGIC) + u32(VERSION) + section(0, node_bytes) + section(1, place_bytes) +
            section(2, model_bytes) + section(255, b""))


def strip_chunk():
    return u32(MAGIC) + u32(VERSION) + bytes([255])
