"""Writes a map's bloated path chunk from a description of its planes.

A plane is a list of bands, each a horizontal strip (lower y, upper y) holding
trapezoids left to right: (upper left x, upper right x, lower left x, lower
right x). Trapezoids of touching bands whose edges overlap are neighbours; a
side is a wall unless a link joins it to trapezoids of another plane. The
query graph is built here by its own rule: a Y node per band boundary, X nodes
on the trapezoids' sides, null where nothing is walkable.

Written from the documented layout; shares no code with the client's loader.
"""
import math
import struct

MAGIC = 0xEEFE704C
VERSION = 12
NONE = 0xFFFFFFFF
NO_PORTAL = 0xFFFF
FIRST_Y = 0x40000000
FIRST_SINK = 0x80000000
CLOSED = 4
CELL = 1024.0
FAR_LEFT = -1.0e6   # the x of every Y node's vertex: ties on a boundary go above


def section(tag, content):
    return struct.pack("<BI", tag, len(content)) + content


class Plane:
    def __init__(self, prop=0, bands=()):
        self.prop = prop
        self.bands = []        # (lower y, upper y, [trapezoid])
        self.traps = []        # (ulx, urx, llx, lrx, uy, ly), in id order
        for band in bands:
            self.add_band(*band)

    def add_band(self, lower, upper, traps):
        assert lower < upper
        ids = []
        last = None
        for t in traps:
            if len(t) == 2:
                t = (t[0], t[1], t[0], t[1])
            ulx, urx, llx, lrx = t
            assert ulx <= urx and llx <= lrx
            if last is not None:
                assert ulx >= last[1] and llx >= last[3], "trapezoids of a band overlap"
            last = t
            ids.append(len(self.traps))
            self.traps.append((ulx, urx, llx, lrx, upper, lower))
        self.bands.append((lower, upper, ids))

    def find(self, x, y):
        """The id of the trapezoid holding (x, y) strictly inside its band."""
        for lower, upper, ids in self.bands:
            if lower < y < upper:
                for i in ids:
                    ulx, urx, llx, lrx, uy, ly = self.traps[i]
                    f = (y - ly) / (uy - ly)
                    if llx + f * (ulx - llx) <= x <= lrx + f * (urx - lrx):
                        return i
        raise ValueError("no trapezoid at %r" % ((x, y),))


def overlap(a0, a1, b0, b1):
    return max(a0, b0) < min(a1, b1)


class Link:
    """A passage from the sides of trapezoids of plane a to those of plane b.
    side_a is "left" or "right"; b's trapezoids meet it with the other side."""

    def __init__(self, plane_a, traps_a, side_a, plane_b, traps_b, flags=0):
        self.plane_a, self.traps_a, self.side_a = plane_a, traps_a, side_a
        self.plane_b, self.traps_b = plane_b, traps_b
        self.flags = flags


def neighbours(plane):
    """Upper and lower neighbours of every trapezoid, left to right, at most two."""
    upper = [[] for _ in plane.traps]
    lower = [[] for _ in plane.traps]
    for i, (ulx, urx, _, _, uy, _) in enumerate(plane.traps):
        for j, (_, _, llx, lrx, _, ly) in enumerate(plane.traps):
            if ly == uy and overlap(ulx, urx, llx, lrx):
                upper[i].append(j)
                lower[j].append(i)
    for lst in upper + lower:
        lst.sort(key=lambda k: plane.traps[k][0] + plane.traps[k][2])
        assert len(lst) <= 2, "a trapezoid with more than two neighbours on one edge"
    return upper, lower


class GraphBuilder:
    def __init__(self, plane):
        self.plane = plane
        self.vertices = []
        self.vertex_ids = {}
        self.x_nodes = []      # [start vertex, end vertex, first, second]
        self.y_nodes = []      # [vertex, above, below]
        self.sinks = list(range(len(plane.traps)))

    def vertex(self, x, y):
        key = (float(x), float(y))
        if key not in self.vertex_ids:
            self.vertex_ids[key] = len(self.vertices)
            self.vertices.append(key)
        return self.vertex_ids[key]

    def x_node(self, top, bottom, first, second):
        self.x_nodes.append([self.vertex(*top), self.vertex(*bottom), first, second])
        return len(self.x_nodes) - 1

    def y_node(self, y, above, below):
        self.y_nodes.append([self.vertex(FAR_LEFT, y), above, below])
        return FIRST_Y + len(self.y_nodes) - 1

    def wrap(self, i):
        ulx, urx, llx, lrx, uy, ly = self.plane.traps[i]
        right = self.x_node((urx, uy), (lrx, ly), FIRST_SINK + i, NONE)
        return self.x_node((ulx, uy), (llx, ly), NONE, right)

    def x_tree(self, ids):
        if len(ids) == 1:
            return self.wrap(ids[0])
        mid = len(ids) // 2
        ulx, _, llx, _, uy, ly = self.plane.traps[ids[mid]]
        # Reserve the node first so that the root of a band comes first.
        index = self.x_node((ulx, uy), (llx, ly), NONE, NONE)
        self.x_nodes[index][2] = self.x_tree(ids[:mid])
        self.x_nodes[index][3] = self.x_tree(ids[mid:])
        return index

    def band(self, b):
        lower, upper, ids = b
        inner = self.x_tree(ids) if ids else NONE
        below = self.y_node(lower, inner, NONE)
        return self.y_node(upper, NONE, below)

    def tree(self, bands):
        if not bands:
            return NONE
        if len(bands) == 1:
            return self.band(bands[0])
        mid = len(bands) // 2
        index = self.y_node(bands[mid][0], NONE, NONE)
        slot = index - FIRST_Y
        self.y_nodes[slot][1] = self.tree(bands[mid:])
        self.y_nodes[slot][2] = self.tree(bands[:mid])
        return index

    def build(self):
        bands = sorted(self.plane.bands)
        root = self.tree(bands)
        # The root must be the first node of its kind.
        if root == NONE:
            return 2
        if root >= FIRST_Y:
            self.move_y_root(root - FIRST_Y)
            return 1
        return 0

    def move_y_root(self, slot):
        if slot == 0:
            return
        order = [slot] + [i for i in range(len(self.y_nodes)) if i != slot]
        remap = {old: new for new, old in enumerate(order)}
        self.y_nodes = [self.y_nodes[i] for i in order]

        def fix(ref):
            if ref != NONE and FIRST_Y <= ref < FIRST_SINK:
                return FIRST_Y + remap[ref - FIRST_Y]
            return ref
        for node in self.y_nodes:
            node[1], node[2] = fix(node[1]), fix(node[2])
        for node in self.x_nodes:
            node[2], node[3] = fix(node[2]), fix(node[3])


def obstacle_grid(rect, placements):
    """Section 13 content: placements (x, y, r) in 1024-unit cells over rect."""
    x0, y0, x1, y1 = rect
    cols = math.ceil((x1 - x0) / CELL)
    rows = math.ceil((y1 - y0) / CELL)
    cells = [[] for _ in range(cols * rows)]
    for x, y, r in placements:
        if r == 0:
            continue
        assert r > 0
        max_x, min_x = min(x + r + 100, x1), max(x - r - 100, x0)
        max_y, min_y = min(y + r + 100, y1), max(y - r - 100, y0)
        # Wholly outside the map: nothing to store.
        if max_x <= min_x or max_y <= min_y:
            continue
        for row in range(math.floor((y1 - max_y) / CELL), math.ceil((y1 - min_y) / CELL)):
            for col in range(math.floor((min_x - x0) / CELL), math.ceil((max_x - x0) / CELL)):
                cells[row * cols + col].append((x, y, r))
    head = struct.pack("<HHH", cols, rows, sum(len(c) for c in cells))
    table = b""
    entries = b""
    first = 0
    for c in cells:
        assert len(c) <= 255
        table += struct.pack("<BH", len(c), first)
        for x, y, r in c:
            entries += struct.pack("<fff", x, y, r)
        first += len(c)
    assert first <= 0xFFFF
    return head + table + entries


def plane_sections(plane_index, plane, upper, lower, portals, portal_traps, port_of):
    g = GraphBuilder(plane)
    root_type = g.build()
    seeds = [((t[0] + t[1]) / 2, (t[4] + t[5]) / 2) for t in plane.traps[:1]]
    traps = b""
    for i, (ulx, urx, llx, lrx, uy, ly) in enumerate(plane.traps):
        up = upper[i] + [NONE] * (2 - len(upper[i]))
        lo = lower[i] + [NONE] * (2 - len(lower[i]))
        left = port_of.get((i, "left"), NO_PORTAL)
        right = port_of.get((i, "right"), NO_PORTAL)
        traps += struct.pack("<IIIIHHffffff", up[0], up[1], lo[0], lo[1], left, right, uy, ly, ulx, urx, llx, lrx)
    out = section(0, struct.pack("<8I", len(seeds), len(g.vertices), len(plane.traps), len(g.x_nodes),
                                 len(g.y_nodes), len(g.sinks), len(portals), len(portal_traps)))
    out += section(11, b"".join(struct.pack("<ff", *s) for s in seeds))
    out += section(1, b"".join(struct.pack("<ff", *v) for v in g.vertices))
    out += section(2, traps)
    out += section(3, bytes([root_type]))
    out += section(4, b"".join(struct.pack("<4I", *n) for n in g.x_nodes))
    out += section(5, b"".join(struct.pack("<3I", *n) for n in g.y_nodes))
    out += section(6, b"".join(struct.pack("<I", s) for s in g.sinks))
    out += section(10, b"".join(struct.pack("<I", t) for t in portal_traps))
    out += section(9, b"".join(struct.pack("<HHHHB", *p) for p in portals))
    return out


def bloat_chunk(planes, links, rect, placements=(), starts=(), sequence=1, checksum=0, mismatch=0):
    """The bloated path chunk of the planes (plane 0 the ground) and links."""
    portals = [[] for _ in planes]          # (count, first, other plane, link id, flags)
    portal_traps = [[] for _ in planes]
    port_of = [dict() for _ in planes]
    for link_id, link in enumerate(links):
        other_side = "right" if link.side_a == "left" else "left"
        for plane, traps, side, other in ((link.plane_a, link.traps_a, link.side_a, link.plane_b),
                                          (link.plane_b, link.traps_b, other_side, link.plane_a)):
            index = len(portals[plane])
            portals[plane].append((len(traps), len(portal_traps[plane]), other, link_id, link.flags))
            portal_traps[plane].extend(traps)
            for t in traps:
                assert (t, side) not in port_of[plane]
                port_of[plane][(t, side)] = index
    body = struct.pack("<I", len(planes))
    for i, plane in enumerate(planes):
        upper, lower = neighbours(plane)
        body += plane_sections(i, plane, upper, lower, portals[i], portal_traps[i], port_of[i])
    out = struct.pack("<III", MAGIC, VERSION, sequence)
    out += section(7, struct.pack("<H", len(starts)) + b"".join(struct.pack("<ff", *s) for s in starts))
    out += section(8, body)
    out += section(12, struct.pack("<H", len(planes)) + b"".join(struct.pack("<H", p.prop) for p in planes))
    out += section(13, obstacle_grid(rect, placements))
    out += section(14, struct.pack("<IB", checksum, mismatch))
    out += section(255, b"")
    return out
