"""The occluders of a map (part "Occluders"), written from the documented
format, the same in every stage: "BCUF", version 1, stripped tagged sections
(a tag byte, no length): section 0 with a u16 count and per occluder a u8
vertex count, its u32 id and the vertices (x, y, z f32); section 255 ends
the chunk. Nothing here is shared with the client's reader.
"""
import struct

MAGIC, VERSION = 0x46554342, 1
TAG_OCCLUDERS, TAG_END = 0, 255


def occluders(records, version=VERSION):
    """records: (id, [(x, y, z), ...])."""
    out = bytearray(struct.pack("<II", MAGIC, version))
    out += bytes([TAG_OCCLUDERS]) + struct.pack("<H", len(records))
    for oid, vertices in records:
        out += struct.pack("<BI", len(vertices), oid)
        for v in vertices:
            out += struct.pack("<3f", *v)
    out += bytes([TAG_END])
    return bytes(out)


def quad(cx, cy, half, z0, z1):
    """An upright square facing y: corners clockwise seen from -y."""
    return [(cx - half, cy, z0), (cx + half, cy, z0), (cx + half, cy, z1), (cx - half, cy, z1)]
