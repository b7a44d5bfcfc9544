"""The map's props chunk (magic 0x39583392) in its stripped stage and, with
the collision outlines computed here, its bloated stage.

Stripped: u32 magic, byte version; then sections, each a tag byte: 0
placements (u16 count; per prop u16 name index, f32 x, y, z, bytes angle a, b,
c, scale code, flags, outline count K, then K pairs of i16 offsets from x, y),
4 ids (u16 count, pairs of u16 id and u16 prop index), 6 textures (optional:
byte 0, u16 count, pairs of u16 prop index and u16 name index), 255 end.

Bloated: u32 magic, byte 17; sections of a tag byte and a u32 length: 0
placements (u16 count; 48-byte records: u16 name index, position, up, forward
(3 f32 each), f32 scale, f32 radius, byte flags, byte K; then K pairs of f32),
1 collision points (u32 count, 24-byte records: f32 x, y, z, u32 plane, u32
flags, u16 portal, u16 plane beyond), 2 pathable list (u32 count, u16 prop
index per plane), 3 portal points (u32 count, f32 x, y pairs), 4 ids, 6
textures, 255 end.

A model's collision points (plane, flags, portal, target, x, y, z) are placed
by the prop's position, heading and scale, x and y rounded to whole units,
points on straight runs left out; planes and portals are numbered over the map.

Written from the documented format only; it shares nothing with the client's
reader, which it exists to test.
"""
import math
import struct

from le import f32, single, u8, u16, u32

MAGIC = 0x39583392
LAST, PORTAL, SEED = 0x2, 0x4, 0x1


class Prop:
    def __init__(self, name, pos, angles=(0, 0, 0), scale_code=128, flags=0, outline=()):
        self.name, self.pos, self.angles, self.scale_code = name, pos, angles, scale_code
        self.flags, self.outline = flags, list(outline)


def strip_chunk(props, ids=(), textures=None, version=17):
    out = bytearray(u32(MAGIC) + u8(version) + u8(0) + u16(len(props)))
    for p in props:
        out += u16(p.name) + f32(*p.pos) + bytes(p.angles) + u8(p.scale_code) + u8(p.flags) + u8(len(p.outline))
        out += b"".join(struct.pack("<hh", dx, dy) for dx, dy in p.outline)
    out += u8(4) + u16(len(ids)) + b"".join(u16(i) + u16(p) for i, p in ids)
    if textures is not None:
        out += u8(6) + u8(0) + u16(len(textures)) + b"".join(u16(p) + u16(n) for p, n in textures)
    return bytes(out + u8(255))


def shape_bytes(p):
    """A model's collision point (plane, flags, portal, target, x, y, z) as its collision data holds it."""
    return struct.pack("<BBBBfff", *p)


def orientation(angles):
    rx, ry, rz = (single(a * math.pi / 128) for a in angles)
    forward = (math.sin(rz) * math.cos(ry) - math.cos(rz) * math.sin(rx) * math.sin(ry), math.cos(rz) * math.cos(rx),
               -math.sin(rz) * math.sin(ry) - math.cos(rz) * math.sin(rx) * math.cos(ry))
    up = (-math.sin(ry) * math.cos(rx), -math.sin(rx), -math.cos(ry) * math.cos(rx))
    return tuple(single(v) for v in forward), tuple(single(v) for v in up)


def scale_of(code):
    return code * 255 / 32768 + 1 / 128


def _straighten(points):
    out, i = [], 0
    while i < len(points):
        start = points[i]
        out.append(start)
        i += 1
        if start[1] & (SEED | LAST):
            continue
        while i + 1 < len(points):
            p, nxt = points[i], points[i + 1]
            if p[0] != start[0] or p[2] != start[2] or p[1] != start[1] or p[1] & LAST:
                break
            lx, ly = nxt[4] - start[4], nxt[5] - start[5]
            length = math.hypot(lx, ly)
            if length == 0 or abs(((p[4] - start[4]) * ly - (p[5] - start[5]) * lx) / length) >= 2.0:
                break
            i += 1
    return out


def bloat_chunk(props, models, ids=(), textures=None):
    """models: {name index: (points [(plane, flags, portal, target, x, y, z)], radius)}; names
    without an entry have no collision data. Returns the bloated chunk and the records it holds."""
    ground, planes, pathable = [], [], []
    plane_base = portal_base = 0
    body = bytearray(u16(len(props)))
    for index, p in enumerate(props):
        forward, up = orientation(p.angles)
        scale = single(scale_of(p.scale_code))
        points, radius = models.get(p.name, ([], 0.0))
        outline = [(single(p.pos[0] + dx), single(p.pos[1] + dy)) for dx, dy in p.outline]
        for k, (x, y) in enumerate(outline):
            ground.append([x, y, 0.0, 0, LAST if k == len(outline) - 1 else 0, 0, 0])
        if points and not p.flags & 0x1:
            previous = None
            top_plane = top_portal = 0
            for plane, flags, portal, target, x, y, z in _straighten(points):
                wx = float(math.floor(p.pos[0] + scale * (forward[1] * x + forward[0] * y) + 0.5))
                wy = float(math.floor(p.pos[1] + scale * (forward[1] * y - forward[0] * x) + 0.5))
                wz = single(p.pos[2] + scale * z)
                record = [wx, wy, wz, plane + plane_base if plane else 0, flags | (PORTAL if portal else 0),
                          portal + portal_base if portal else 0, target + plane_base if target else 0]
                if previous and not previous[4] & LAST and previous[:4] == record[:4]:
                    continue
                top_plane, top_portal = max(top_plane, plane), max(top_portal, portal)
                (planes if record[3] else ground).append(record)
                previous = record
            portal_base += top_portal
            if top_plane:
                pathable += [0] * (plane_base + top_plane + 1 - len(pathable))
                for k in range(1, top_plane + 1):
                    pathable[plane_base + k] = index
                plane_base += top_plane
        body += (u16(p.name) + f32(*p.pos) + f32(*up) + f32(*forward) + f32(scale) + f32(scale * radius) +
                 u8(p.flags) + u8(len(p.outline)) + b"".join(f32(x, y) for x, y in outline))
    records = ground + planes
    portals = []
    for k in range(len(ground) - 1):
        if ground[k][4] & PORTAL:
            portals += [(ground[k][0], ground[k][1]), (ground[k + 1][0], ground[k + 1][1])]
    out = bytearray(u32(MAGIC) + u8(17))

    def section(tag, data):
        out.extend(u8(tag) + u32(len(data)) + data)

    section(0, body)
    section(1, u32(len(records)) + b"".join(f32(r[0], r[1], r[2]) + u32(r[3]) + u32(r[4]) + u16(r[5]) + u16(r[6])
                                           for r in records))
    section(2, u32(len(pathable)) + b"".join(u16(v) for v in pathable))
    section(3, u32(len(portals)) + b"".join(f32(x, y) for x, y in portals))
    section(4, u16(len(ids)) + b"".join(u16(i) + u16(p) for i, p in ids))
    if textures is not None:
        section(6, u8(0) + u16(len(textures)) + b"".join(u16(p) + u16(n) for p, n in textures))
    section(255, b"")
    return bytes(out), records, pathable, portals
