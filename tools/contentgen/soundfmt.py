"""The map's placed sounds ("Sound" part, magic 'dnsm'), written from the
documented format. Version 2 is what the client loads: the chunk keeps its
stored form, section headers being the tag byte alone. Version 1 (records
without a middle radius) exists only in the raw stage, whose section headers
carry a u32 length. Name indices count into the part's Dependencies names;
0xFFFF is none.
"""
from le import i32, u16, u32, u8

MAGIC = 0x6D736E64
NO_NAME = 0xFFFF
TAG_DEFAULTS, TAG_SOURCES, TAG_END = 0, 1, 255


def source(x, y, inner, outer, middle, blended=NO_NAME, selected=NO_NAME):
    """One record of version 2 (24 bytes)."""
    return u16(blended) + u16(selected) + i32(x) + i32(y) + u32(inner) + u32(outer) + u32(middle)


def chunk(sources, default_blended=NO_NAME, default_selected=NO_NAME, version=2):
    """Version 2 in the stored stage; sources are source() records."""
    out = u32(MAGIC) + u32(version)
    out += u8(TAG_DEFAULTS) + u16(default_blended) + u16(default_selected)
    out += u8(TAG_SOURCES) + u16(len(sources)) + b"".join(sources)
    return out + u8(TAG_END)


def _raw_section(tag, payload):
    return u8(tag) + u32(len(payload)) + payload


def chunk_v1_raw(records, default_blended=NO_NAME, default_selected=NO_NAME):
    """Version 1 in the raw stage; records are (x, y, inner, outer, blended, selected)."""
    body = b"".join(u16(b) + u16(s) + i32(x) + i32(y) + u32(i) + u32(o) for x, y, i, o, b, s in records)
    return (u32(MAGIC) + u32(1) + _raw_section(TAG_DEFAULTS, u16(default_blended) + u16(default_selected)) +
            _raw_section(TAG_SOURCES, u16(len(records)) + body) + _raw_section(TAG_END, b""))


def chunk_v2_raw(records, default_blended=NO_NAME, default_selected=NO_NAME):
    """What the upgrade makes of chunk_v1_raw: the middle radius halfway,
    rounded to the nearest (halves to even)."""
    def middle(i, o):
        s = i + o
        return s // 2 + ((s // 2) & 1 if s & 1 else 0)
    body = b"".join(source(x, y, i, o, middle(i, o), b, s) for x, y, i, o, b, s in records)
    return (u32(MAGIC) + u32(2) + _raw_section(TAG_DEFAULTS, u16(default_blended) + u16(default_selected)) +
            _raw_section(TAG_SOURCES, u16(len(records)) + body) + _raw_section(TAG_END, b""))


# The tests' placed sounds.
TEST_NAMES = ["sound/wind.wav", "sound/night.mp3", "sound/river.wav", "sound/bells.wav"]
# x, y, inner, outer, middle, blended, selected
TEST_SOURCES = [(1000, -500, 100, 400, 200, 2, NO_NAME), (-2000, 2000, 50, 300, 150, NO_NAME, 3),
                (0, 0, 0, 10, 5, 2, 3)]  # inner radius 0: left out by the loader
TEST_V1 = [(10, 20, 100, 401, 2, 3), (-5, 7, 3, 6, NO_NAME, 0), (0, 0, 4, 10, 1, 1)]


def test_chunk():
    """The tests' chunk: defaults 0 and 1 and the test sources."""
    return chunk([source(*r) for r in TEST_SOURCES], 0, 1)
