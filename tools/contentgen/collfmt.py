"""The map's collision barriers (part "Collision"), written from the
documented format; nothing here is shared with the client."""
from le import u8, u16, u32, i32

SIGNATURE, VERSION = 0xFA9A8550, 0
# A vertex's flags: the stretch to the next vertex blocks the path search from
# its left (bit 0) or its right (bit 1), seen along the barrier; without
# either it is a wall both ways.
BLOCK_LEFT, BLOCK_RIGHT = 0x1, 0x2


def collision_chunk(barriers, total=None):
    """barriers: lists of (x, y, flags) vertices; total, when given, is the
    declared vertex total in place of the true one."""
    count = sum(len(b) for b in barriers) if total is None else total
    out = bytearray(u32(SIGNATURE) + u8(VERSION) + u16(len(barriers)) + u16(count))
    for barrier in barriers:
        out += u8(len(barrier))
        for x, y, flags in barrier:
            out += i32(x) + i32(y) + u8(flags)
    return bytes(out)
