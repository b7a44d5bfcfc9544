"""The archive container: a 32-byte header, streams at block boundaries, a
directory of {file id, entry index} records and the entry table (MFT) of 24-byte
entries, all little-endian. Written once, clean (no modification flag), with
generation 1: the layout a program reads as a committed archive.

Header: signature '3KW' 0x1A (the first character is '2' plus the product id 1),
header size 32, block size 512, CRC-32 of bytes 0-11, MFT offset (64 bits), MFT
size, flags 0.
Entries: 0 the descriptor ('Mft' 0x1A, generation, 0, entry count, 8 zero bytes);
1 the header, 2 the directory, 3 the MFT itself (its CRC over the table less its own
entry); 4-15 reserved (zero); 16 and up the files' streams: a file's first stream
carries flag 2 and links to its next by entry index.
Entry: offset (64 bits), size, trailer bytes (16 bits), flags (8 bits: 1 used,
2 first stream), stream number (8 bits), next stream's index, CRC-32 of the stored
bytes.
"""
import struct
import zlib

BLOCK = 512
HEADER_BYTES = 32
ENTRY_BYTES = 24
FIRST_FILE = 16
SIGNATURE = b"3KW\x1a"
MFT_SIGNATURE = b"Mft\x1a"
FLAG_USED = 1
FLAG_FIRST_STREAM = 2
GENERATION = 1


def _crc(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def _entry(offset, size, flags, crc, stream=0, next_index=0):
    return struct.pack("<QIHBBII", offset, size, 0, flags, stream, next_index, crc)


def _align(n):
    return (n + BLOCK - 1) // BLOCK * BLOCK


def write_archive(files):
    """files: {file id (1 .. 2^31 - 1): bytes of stream 0, or {stream: bytes}}. Returns the
    archive's bytes."""
    out = bytearray(BLOCK)  # the header's block, filled in last
    file_entries = []
    directory = bytearray()
    for file_id in sorted(files):
        if not 0 < file_id < 1 << 31:
            raise ValueError(f"file id {file_id}")
        streams = files[file_id] if isinstance(files[file_id], dict) else {0: files[file_id]}
        first = FIRST_FILE + len(file_entries)
        for n, stream in enumerate(sorted(streams)):
            data = streams[stream]
            offset = len(out) if data else 0
            out += data
            out += bytes(_align(len(out)) - len(out))
            flags = FLAG_USED | (FLAG_FIRST_STREAM if n == 0 else 0)
            next_index = first + n + 1 if n + 1 < len(streams) else 0
            file_entries.append(_entry(offset, len(data), flags, _crc(data), stream, next_index))
        directory += struct.pack("<II", file_id, first)

    dir_offset = len(out) if directory else 0
    out += directory
    out += bytes(_align(len(out)) - len(out))

    count = FIRST_FILE + len(file_entries)
    mft_offset = len(out)
    mft_size = count * ENTRY_BYTES
    fixed = FLAG_USED | FLAG_FIRST_STREAM
    entries = [
        MFT_SIGNATURE + struct.pack("<III", GENERATION, 0, count) + bytes(8),
        _entry(0, HEADER_BYTES, fixed, 0),
        _entry(dir_offset, len(directory), fixed, _crc(directory)),
        None,  # the MFT's own entry: its CRC leaves it out
    ] + [bytes(ENTRY_BYTES)] * (FIRST_FILE - 4) + file_entries
    rest = b"".join(entries[4:])
    mft_crc = zlib.crc32(rest, zlib.crc32(b"".join(entries[:3]))) & 0xFFFFFFFF
    entries[3] = _entry(mft_offset, mft_size, fixed, mft_crc)
    out += b"".join(entries)

    head = SIGNATURE + struct.pack("<II", HEADER_BYTES, BLOCK)
    header = head + struct.pack("<IQII", _crc(head), mft_offset, mft_size, 0)
    out[0:HEADER_BYTES] = header
    return bytes(out)
