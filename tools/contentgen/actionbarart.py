"""The action bar's art: the casting and loading bar's four 256 x 16 fill
images (halted red, loading blue, ended green, running amber), each its fill
colour left of column 180, a light edge to column 186 and a dark, half-clear
groove after it; the 32 x 32 border drawn round the bar (a dark rim on
clear) and its two pulses (a light and a golden glow on clear). Beside it
the skill progress widget's three 16 x 16 flashes over the skill's icon (a
white, a gold and a red rim on clear).
"""
from tgafmt import tga

FILL_FILES = [205419, 205420, 205421, 205422]
FILLS = [(200, 60, 40, 255), (60, 110, 220, 255), (60, 180, 80, 255), (230, 180, 50, 255)]
FILL_WIDTH, FILL_HEIGHT, FILL_COLUMN, EDGE_COLUMN = 256, 16, 180, 186
GROOVE = (20, 16, 24, 190)
BORDER_FILE, PULSE_FILES = 205424, [205423, 205425]
BORDER = (70, 60, 45, 255)
PULSES = [(255, 250, 230, 200), (255, 210, 90, 200)]
CLEAR = (0, 0, 0, 0)
FRAME_SIZE = 32
FLASH_FILES = [155927, 155929, 155931]
FLASHES = [(255, 255, 255, 255), (255, 215, 80, 255), (230, 60, 40, 255)]
FLASH_SIZE = 16


def fill_image(fill):
    edge = tuple(min(255, c + 60) for c in fill[:3]) + (255,)

    def pixel(x, y):
        if y in (0, FILL_HEIGHT - 1):
            return GROOVE
        if x < FILL_COLUMN:
            return fill
        return edge if x < EDGE_COLUMN else GROOVE
    return tga(FILL_WIDTH, FILL_HEIGHT, pixel)


def ring(colour, width, size=FRAME_SIZE):
    def pixel(x, y):
        inside = min(x, y, size - 1 - x, size - 1 - y)
        return colour if inside < width else CLEAR
    return tga(size, size, pixel)


def archive_files():
    files = {file_id: fill_image(fill) for file_id, fill in zip(FILL_FILES, FILLS)}
    files[BORDER_FILE] = ring(BORDER, 2)
    files.update({file_id: ring(colour, 3) for file_id, colour in zip(PULSE_FILES, PULSES)})
    files.update({file_id: ring(colour, 2, FLASH_SIZE) for file_id, colour in zip(FLASH_FILES, FLASHES)})
    return files
