"""The speech bubble's art: a 64 x 64 texture drawn in parts around the
line. A 4-pixel light rim round a dark, mostly opaque body (the line is
white); the lowest 10 pixels hold the lower rim and under it the tail, 8
pixels wide in the middle, narrowing to a point.
"""
from avart import tga

BUBBLE_FILE = 144538
SIZE, RIM, STRIP = 64, 4, 10
TAIL_X0, TAIL_X1 = 28, 36
BODY = (24, 28, 40, 220)
EDGE = (220, 220, 200, 255)
CLEAR = (0, 0, 0, 0)


def pixel(x, y):
    """Pixel (x, y) from the upper-left corner."""
    rim_bottom = SIZE - STRIP          # the lower rim starts the strip
    tail_top = rim_bottom + RIM        # and the tail hangs below it
    centre = (TAIL_X0 + TAIL_X1) / 2
    if y >= tail_top:
        # The tail: its half-width shrinks row by row to the point.
        half = (TAIL_X1 - TAIL_X0) / 2 * (1 - (y - tail_top) / (SIZE - tail_top))
        off = abs(x + 0.5 - centre)
        if off <= half:
            return EDGE if off > half - 1.5 else BODY
        return CLEAR
    if x < RIM or x >= SIZE - RIM or y < RIM or y >= rim_bottom:
        # The rim, open where the tail joins the body.
        if y >= rim_bottom and TAIL_X0 + 1 <= x < TAIL_X1 - 1:
            return BODY
        inner = x in (RIM - 1, SIZE - RIM) or y in (RIM - 1, rim_bottom)
        return EDGE if inner else (0, 0, 0, 120)
    return BODY


def archive_files():
    return {BUBBLE_FILE: tga(SIZE, SIZE, pixel)}
