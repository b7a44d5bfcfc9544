"""The visibility heights of a map (part "VisData"), written from the
documented format: "VISD", version 0, the cell margin, the block's byte count
and the block: one i32 offset per terrain chunk (row by row, rows from the
map's northern edge; -1 for none), then the records, each base and scale
(f32) and a byte stream over the chunk's 16 x 16 cells. Nothing here is
shared with the client's reader.
"""
import struct

VERSION = 0
CELLS = 256
NO_RECORD = -1


def stream(cells):
    """cells: 256 bytes (0 leaves a cell alone). A run of equal bytes is the
    byte twice and a count of further cells (up to 255); the pair closes, so
    a longer run starts a new pair."""
    assert len(cells) == CELLS
    out = bytearray()
    i = 0
    while i < CELLS:
        b = cells[i]
        run = 1
        while i + run < CELLS and cells[i + run] == b and run < 2 + 255:
            run += 1
        if run == 1:
            out.append(b)
        else:
            out += bytes([b, b, run - 2])
        i += run
    return bytes(out)


def record(base, scale, data):
    return struct.pack("<ff", base, scale) + data


def block(chunks_x, chunks_y, records):
    """records: {(cx, cy): record bytes}; the offsets point after the table."""
    table = bytearray()
    body = bytearray()
    start = 4 * chunks_x * chunks_y
    for cy in range(chunks_y):
        for cx in range(chunks_x):
            data = records.get((cx, cy))
            if data is None:
                table += struct.pack("<i", NO_RECORD)
            else:
                table += struct.pack("<i", start + len(body))
                body += data
    return bytes(table + body)


def visdata(margin, data):
    return b"VISD" + struct.pack("<IfI", VERSION, margin, len(data)) + data
