"""Terrain tile texture files in their plain form, written from the documented
layouts: a DDS file of a 256 x 256 DXT3 image with all 9 levels (or another
size or format, for the refusals), and what the stored form must hold of it.
Nothing here is shared with the client's reader or its expansion.

A DXT3 block is 8 bytes of explicit alpha (texel t in the low nibble of byte
t / 2 for even t, the high nibble for odd t), two RGB565 colours and 32 bits
of indices (texel t in bits 2t and 2t + 1), texels row by row.
"""
import struct

from le import u16, u32

SIDE = 256
LEVELS = 9
DXT3 = b"DXT3"
DXT5 = b"DXT5"


def dds(levels, side=SIDE, fourcc=DXT3):
    """A DDS file of the levels (bytes each, largest first)."""
    header = bytearray(128)
    header[0:4] = b"DDS "
    struct.pack_into("<7I", header, 4, 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000, side, side,
                     len(levels[0]), 0, len(levels))
    struct.pack_into("<2I4s", header, 76, 32, 0x4, fourcc)
    struct.pack_into("<I", header, 108, 0x1000 | 0x8 | 0x400000)
    return bytes(header) + b"".join(levels)


def block(alphas, c0, c1, indices):
    """A DXT3 block: 16 alpha nibbles and 16 colour indices, texels row by row."""
    alpha = bytes(alphas[2 * i] | alphas[2 * i + 1] << 4 for i in range(8))
    bits = 0
    for t, index in enumerate(indices):
        bits |= index << (2 * t)
    return alpha + u16(c0) + u16(c1) + u32(bits)


def level_blocks(side):
    return max(1, side // 4)


def scaled(colour, factor):
    """An RGB565 colour with each channel times factor, kept in range."""
    channels = [(colour >> 11, 31), (colour >> 5 & 63, 63), (colour & 31, 31)]
    r, g, b = (min(top, max(0, round(v * factor))) for v, top in channels)
    return r << 11 | g << 5 | b


def painted_levels(rng, c0, c1, alpha, levels=LEVELS, side=SIDE, drift=None, index=None):
    """Every level of one colour pair, the indices at random, the alpha of
    texel (x, y) of a level of side s from alpha(x / s, y / s) (0 .. 15);
    with drift, each block's pair scaled by drift(u, v) at the block's middle;
    with index, each texel's index index(u, v) in place of a random one."""
    out = []
    for level in range(levels):
        s = max(1, side >> level)
        n = level_blocks(s)
        data = bytearray()
        for by in range(n):
            for bx in range(n):
                at = [((4 * bx + t % 4 + 0.5) / max(s, 4), (4 * by + t // 4 + 0.5) / max(s, 4)) for t in range(16)]
                alphas = [alpha(u, v) for u, v in at]
                pair = (c0, c1)
                if drift:
                    f = drift((bx + 0.5) / n, (by + 0.5) / n)
                    pair = (scaled(c0, f), scaled(c1, f))
                indices = [index(u, v) for u, v in at] if index else [rng.randrange(4) for _ in range(16)]
                data += block(alphas, *pair, indices)
        out.append(bytes(data))
    return out


def random_levels(rng, levels=LEVELS, side=SIDE):
    """Random bytes in every level; the last level's block is red and blue
    with its first texel on index 2."""
    out = []
    for level in range(levels):
        n = level_blocks(max(1, side >> level))
        out.append(bytes(rng.randrange(256) for _ in range(16 * n * n)))
    last = bytearray(out[-1])
    last[8:12] = u16(0xF800) + u16(0x001F)
    last[12] = (last[12] & ~3) | 2
    out[-1] = bytes(last)
    return out


def _expand(v, bits):
    return v << (8 - bits) | v >> (2 * bits - 8)


def average_colour(levels):
    """The stored form's colour: the first texel of the 1 x 1 level, through
    the four-colour palette of its endpoints, packed again as RGB565."""
    c0, c1, indices = struct.unpack("<HHI", levels[-1][8:16])

    def channels(c):
        return _expand(c >> 11, 5), _expand(c >> 5 & 63, 6), _expand(c & 31, 5)

    a, b = channels(c0), channels(c1)
    palette = [a, b, tuple((2 * x + y + 1) // 3 for x, y in zip(a, b)),
               tuple((x + 2 * y + 1) // 3 for x, y in zip(a, b))]
    r, g, b = palette[indices & 3]
    return ((r - r // 32 + 4) // 8) << 11 | ((g - g // 64 + 2) // 4) << 5 | ((b - b // 32 + 4) // 8)
