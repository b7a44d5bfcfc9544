"""Little-endian fields, the one way every writer here packs numbers."""
import struct


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def i32(v):
    return struct.pack("<i", v)


def f32(*values):
    return struct.pack("<%df" % len(values), *values)


def single(v):
    """v rounded to single precision, as the client holds it."""
    return struct.unpack("<f", struct.pack("<f", v))[0]
