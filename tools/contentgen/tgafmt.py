"""Uncompressed 32-bit TGA images (bottom-up rows, B G R A), the form the
client's UI and view art takes.
"""


def tga(width, height, pixel):
    """pixel(x, y) with y from the top: (r, g, b, a)."""
    out = bytearray(bytes([0, 0, 2]) + bytes(9))
    out[12:16] = bytes([width & 0xFF, width >> 8, height & 0xFF, height >> 8])
    out += bytes([32, 8])
    for row in range(height):
        y = height - 1 - row
        for x in range(width):
            r, g, b, a = pixel(x, y)
            out += bytes([b, g, r, a])
    return bytes(out)
