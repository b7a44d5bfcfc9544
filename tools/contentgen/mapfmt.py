"""Map files, written from the documented format: a chunk container ('ffwk',
type 1 or 3) of map parts, each part a data chunk and an optional
Dependencies chunk. A chunk id is the part id with the stage in bits 28-31;
a Dependencies chunk adds 0x01000000. Nothing here is shared with the
client's loader.
"""
import math
import struct

from le import single

STAGE_RAW, STAGE_STRIP, STAGE_BLOAT = 0, 1, 2
DEPENDENCIES = 0x01000000

# Part ids.
HEADER, TERRAIN, ZONES, PROPS, WATER, MISSION, PATH, ENVIRONMENT, LOCATIONS = 0, 2, 3, 4, 6, 7, 8, 9, 10
PARAMS, COLLISION, LIGHT, SHORE, SIGHT, SOUND, CUBEMAP, VISDATA, OCCLUDERS, PATHENGINE = (
    12, 14, 15, 16, 17, 18, 19, 20, 21, 22)

# The client map's parts in loading order.
CLIENT_PARTS = (HEADER, PARAMS, PROPS, ZONES, COLLISION, CUBEMAP, TERRAIN, MISSION, WATER, PATH, ENVIRONMENT,
                LOCATIONS, LIGHT, SHORE, SIGHT, SOUND, VISDATA, OCCLUDERS, PATHENGINE)
PART_NAMES = {0: "Header", 1: "Editor (old)", 2: "Terrain", 3: "Zones", 4: "Props", 5: "Obsolete (1)", 6: "Water",
              7: "Mission", 8: "Path", 9: "Environment", 10: "Locations", 11: "Obsolete (2)",
              12: "Map Parameters", 13: "Editor", 14: "Collision", 15: "Light", 16: "Shore", 17: "Sight",
              18: "Sound", 19: "CubeMap", 20: "VisData", 21: "Occluders", 22: "PathEngine"}

HEADER_SIGNATURE, HEADER_VERSION = 0x39871124, 3
DEPS_SIGNATURE, DEPS_OLD_SIGNATURE, DEPS_VERSION = 0x29939830, 0x76981124, 1
PARAMS_SIGNATURE, PARAMS_VERSION = 0x5943EEEF, 2
MISSION_SIGNATURE, MISSION_VERSION = 0x40010020, 10
LOCATIONS_SIGNATURE, LOCATIONS_VERSION = 0x090923F8, 0
CHUNK_UNITS = 3072


def chunk_id(part, stage, dependencies=False):
    return part | stage << 28 | (DEPENDENCIES if dependencies else 0)


def container(riff_type, chunks):
    """chunks: (id, bytes) in file order."""
    out = bytearray(b"ffwk" + bytes([riff_type]))
    for cid, data in chunks:
        out += struct.pack("<II", cid, len(data)) + data
    return bytes(out)


def header():
    return struct.pack("<II", HEADER_SIGNATURE, HEADER_VERSION)


def dependencies(names, signature=DEPS_SIGNATURE):
    out = bytearray(struct.pack("<IB", signature, DEPS_VERSION))
    for name in names:
        out += name.encode("utf-16-le") + b"\0\0"
    return bytes(out)


# The string hash, folding a-z to A-Z.
_U = (0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D, 0x726F48ED, 0xCE1C088C,
      0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27, 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F)


def str_hash_i(text):
    h, r, a = 0xE2C15C9D, 0x325D1EAE, 0x2170A28A
    for ch in text:
        c = ord(ch)
        if 97 <= c <= 122:
            c -= 32
        h = (c ^ (h << 3)) & 0xFFFFFFFF
        a = (a + _U[h & 15]) & 0xFFFFFFFF
        r = r ^ ((a + h) & 0xFFFFFFFF)
    return r


def guid_key(file_name):
    return ((str_hash_i(file_name[1:]) * 2) & 0xFFFFFFFF) ^ str_hash_i(file_name)


def centred_rect(chunks_x, chunks_y):
    return (-(chunks_x // 2) * CHUNK_UNITS, -(chunks_y // 2) * CHUNK_UNITS,
            (chunks_x - chunks_x // 2) * CHUNK_UNITS, (chunks_y - chunks_y // 2) * CHUNK_UNITS)


def params(rect, level, guid, file_name):
    """The guid is stored scrambled with the key of the file's name."""
    key = guid_key(file_name)
    return struct.pack("<IB4fI4I", PARAMS_SIGNATURE, PARAMS_VERSION, *rect, level << 24,
                       *(word ^ key for word in guid))


def mission(eye, target, starts0, starts1, starts2=None):
    """starts0 and starts1: (x, y, angle code, value) with whole x and y;
    starts2: (x, y) floats, or None for a chunk without the third list."""
    out = bytearray(struct.pack("<IB6f", MISSION_SIGNATURE, MISSION_VERSION, *eye, *target))
    for starts in (starts0, starts1):
        out += struct.pack("<H", len(starts))
        for x, y, angle, value in starts:
            out += struct.pack("<iibI", x, y, angle, value)
    if starts2 is not None:
        out += struct.pack("<H", len(starts2))
        for x, y in starts2:
            out += struct.pack("<ff", x, y)
    return bytes(out)


def locations_strip(lists):
    """lists: two lists of (x, y, angle code 0..255, value code 0..65535)."""
    out = bytearray(struct.pack("<II", LOCATIONS_SIGNATURE, LOCATIONS_VERSION))
    for tag, entries in enumerate(lists):
        out += bytes([tag]) + struct.pack("<H", len(entries))
        for x, y, angle, value in entries:
            out += struct.pack("<ffBH", x, y, angle, value)
    out += bytes([255])
    return bytes(out)


def location(x, y, angle, value):
    """A stored location as the loaded stage holds it: x, y, value, angle."""
    return (single(x), single(y), single(value * single(65535 / 65536)), single(angle * single(2 * math.pi / 256)))


def locations_bloat(lists):
    out = bytearray(struct.pack("<II", LOCATIONS_SIGNATURE, LOCATIONS_VERSION))
    for tag, entries in enumerate(lists):
        content = struct.pack("<H", len(entries))
        for entry in entries:
            content += struct.pack("<4f", *location(*entry))
        out += bytes([tag]) + struct.pack("<I", len(content)) + content
    out += bytes([255]) + struct.pack("<I", 0)
    return bytes(out)


def path_strip(starts, sequence=77, checksum=0):
    """A stored path chunk: its start points and the checksum it was saved with."""
    out = bytearray(struct.pack("<IBI", 0xEEFE704C, 12, sequence))
    out += bytes([7]) + struct.pack("<H", len(starts))
    for x, y in starts:
        out += struct.pack("<ff", x, y)
    out += bytes([14]) + struct.pack("<IB", checksum, 0)
    out += bytes([255])
    return bytes(out)
