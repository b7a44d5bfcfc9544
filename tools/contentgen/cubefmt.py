"""The cube maps of a map (part "CubeMap"), written from the documented
format, the same in every stage: "CUBE", version 2, stripped tagged sections:
section 0 with a u16 count and per probe the image's byte length, the probe
position (x, y, z f32), its flags and the image, a DDS file of a cube
texture; section 255 ends the chunk. Also the DDS files: 32-bit ARGB faces
+X, -X, +Y, -Y, +Z, -Z, each with its mip chain. Nothing here is shared with
the client's readers.
"""
import struct

MAGIC, VERSION = 0x45425543, 2
TAG_PROBES, TAG_END = 0, 255

DDSD_CAPS, DDSD_HEIGHT, DDSD_WIDTH, DDSD_PIXELFORMAT, DDSD_MIPMAPCOUNT = 0x1, 0x2, 0x4, 0x1000, 0x20000
DDPF_ALPHAPIXELS, DDPF_RGB = 0x1, 0x40
DDSCAPS_COMPLEX, DDSCAPS_TEXTURE, DDSCAPS_MIPMAP = 0x8, 0x1000, 0x400000
DDSCAPS2_CUBEMAP, DDSCAPS2_ALLFACES = 0x200, 0xFC00


def dds(side, faces, cube=True):
    """faces: one 0xAARRGGBB colour a face (6 for a cube, 1 for a plain
    texture); every level of a face is that colour."""
    levels = side.bit_length()
    flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT
    header = struct.pack("<4sII", b"DDS ", 124, flags)
    header += struct.pack("<IIIII", side, side, side * 4, 0, levels) + bytes(44)
    header += struct.pack("<8I", 32, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    caps2 = DDSCAPS2_CUBEMAP | DDSCAPS2_ALLFACES if cube else 0
    header += struct.pack("<5I", DDSCAPS_TEXTURE | DDSCAPS_COMPLEX | DDSCAPS_MIPMAP, caps2, 0, 0, 0)
    body = bytearray()
    for colour in faces:
        for level in range(levels):
            s = side >> level
            body += struct.pack("<I", colour) * (s * s)
    return header + bytes(body)


def cube_chunk(probes, version=VERSION):
    """probes: ((x, y, z), flags, image bytes)."""
    out = bytearray(struct.pack("<II", MAGIC, version))
    out += bytes([TAG_PROBES]) + struct.pack("<H", len(probes))
    for position, flags, image in probes:
        out += struct.pack("<I3fI", len(image), *position, flags) + image
    out += bytes([TAG_END])
    return bytes(out)
