"""String files: the records of consecutive string ids, one after another without
gaps, all little-endian. A record: u16 byte count (with this 6-byte header),
u16 base, u8 bits per character (1-16), u8 reserved (0), then the payload.

The payload packs characters as indexes of `bits` bits, least significant bit
first: 0 ends the string, 1-31 stand for the fixed alphabet below, and i >= 32 for
the character base + i - 32. A payload of 16-bit indexes with base 0 and an even
byte count is the UTF-16 text itself; this writer packs every string as tightly as
its characters allow instead, and writes a 6-byte record for an empty one.

Written from the documented format only; it shares nothing with the client.
"""
import struct

ALPHABET = "0123456strnum()[]<>%#/:-'\" ,.!\n"
assert len(ALPHABET) == 31


def record(text):
    """One string's record."""
    if not text:
        return struct.pack("<HHBB", 6, 0, 1, 0)
    others = [ord(c) for c in text if c not in ALPHABET]
    base = min(others) if others else 0
    top = 32 + (max(others) - base if others else 0)
    bits = max(top.bit_length(), 5)
    if bits > 16:
        raise ValueError("a string's characters span more than 16 bits of indexes")
    indexes = [ALPHABET.index(c) + 1 if c in ALPHABET else ord(c) - base + 32 for c in text] + [0]
    value = 0
    for n, index in enumerate(indexes):
        value |= index << (n * bits)
    payload = value.to_bytes((len(indexes) * bits + 7) // 8, "little")
    size = 6 + len(payload)
    if size > 0xFFFF:
        raise ValueError("a string too long for its record")
    return struct.pack("<HHBB", size, base & 0xFFFF, bits, 0) + payload


def string_file(texts):
    """A file of consecutive strings, from the texts in id order."""
    return b"".join(record(t) for t in texts)
