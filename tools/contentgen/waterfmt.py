"""The water of a map (part "Water"), written from the documented format:
a u32 version (1) and a byte of reflect quality (0 low, else high); the
part's Dependencies chunk names the 32 noise textures. Nothing here is
shared with the client's reader.
"""
import struct

VERSION = 1
NOISE_LAYERS = 32


def water(quality, version=VERSION):
    return struct.pack("<IB", version, quality)


def noise_names(prefix="water/noise"):
    return ["%s%02d.dds" % (prefix, i) for i in range(NOISE_LAYERS)]
