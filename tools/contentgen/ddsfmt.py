"""DDS image files of DXT1 or DXT5 blocks with their mip levels, for the
tests of the model system's mip view: a 128-byte header ('DDS ', the 124-byte
surface description with a four-character-code pixel format), then the levels
one after another, each of max(1, w / 4) x max(1, h / 4) blocks.
"""
from le import u32

_CAPS, _HEIGHT, _WIDTH, _PIXELFORMAT, _MIPMAPCOUNT, _LINEARSIZE = 0x1, 0x2, 0x4, 0x1000, 0x20000, 0x80000
_FOURCC = 0x4
_CAPS_COMPLEX, _CAPS_TEXTURE, _CAPS_MIPMAP = 0x8, 0x1000, 0x400000


def dds(fourcc, width, height, levels):
    """levels: one list of blocks (8 bytes for DXT1, 16 for DXT5) per level, from the largest."""
    block_bytes = 8 if fourcc == "DXT1" else 16
    header = (u32(124) + u32(_CAPS | _HEIGHT | _WIDTH | _PIXELFORMAT | _MIPMAPCOUNT | _LINEARSIZE) + u32(height) +
              u32(width) + u32(max(1, width // 4) * max(1, height // 4) * block_bytes) + u32(0) + u32(len(levels)) +
              bytes(44) + u32(32) + u32(_FOURCC) + fourcc.encode("ascii") + bytes(20) +
              u32(_CAPS_COMPLEX | _CAPS_TEXTURE | _CAPS_MIPMAP) + bytes(16))
    assert len(header) == 124
    return b"DDS " + header + b"".join(b"".join(blocks) for blocks in levels)


def level_sizes(width, height):
    """(w, h) of every level down to 1 x 1."""
    sizes = [(width, height)]
    while sizes[-1] != (1, 1):
        w, h = sizes[-1]
        sizes.append((max(1, w // 2), max(1, h // 2)))
    return sizes
