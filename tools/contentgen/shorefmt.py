"""The shores of a map (part "Shore"), written from the documented format,
the loaded form whatever the map's stage: "ROHS", version 3, the chain
count, the chains (flags with bit 0 a loop, height offset, inner alpha, wave
frequency, the point count, the points as x, y f32 pairs and the index of
the chain's texture among the part's names), then the end section (tag 255,
a u32 length and that many bytes). Nothing here is shared with the
client's reader.
"""
import struct

MAGIC, VERSION = 0x53484F52, 3
FLAG_LOOP = 0x1
TAG_END = 255


def chain(points, texture, loop=False, height_offset=0.0, inner_alpha=1.0, frequency=0.0):
    out = bytearray(struct.pack("<IfffI", FLAG_LOOP if loop else 0, height_offset, inner_alpha, frequency,
                                len(points)))
    for x, y in points:
        out += struct.pack("<ff", x, y)
    out += struct.pack("<I", texture)
    return bytes(out)


def shores(chains, version=VERSION, end_payload=b""):
    out = bytearray(struct.pack("<III", MAGIC, version, len(chains)))
    for c in chains:
        out += c
    out += bytes([TAG_END]) + struct.pack("<I", len(end_payload)) + end_payload
    return bytes(out)
