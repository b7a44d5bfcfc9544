"""The store's art: the plain backdrop, the panel borders of its pages and of the full cart
(128 x 128, drawn as borders of thirds), the top bar, the tab buttons' faces
(four 32 x 32 cells: normal, mouse over, pressed, highlight) and the small
icon of the store's shared material.
"""
from tgafmt import tga

PANEL_FILE = 200552
CART_PANEL_FILE = 200554
TOP_BAR_FILE = 200563
TAB_FILES = (200541, 200542, 200543, 200544, 200547)
ICON_FILE = 200559
# Where the store's 3D backdrop is not drawn yet: a plain dark field behind its pages.
BACKDROP_FILE = 200565

CLEAR = (0, 0, 0, 0)


def panel(edge, fill, width):
    def pixel(x, y):
        border = min(x, y, 127 - x, 127 - y)
        if border < width:
            return edge
        return fill
    return pixel


def bar(x, y):
    return (200, 160, 60, 255) if y in (0, 7) else (60, 40, 20, 230)


FACES = [((40, 50, 80, 255), (90, 100, 140, 255)), ((60, 75, 120, 255), (150, 160, 210, 255)),
         ((25, 30, 50, 255), (200, 160, 60, 255)), (CLEAR, (250, 210, 80, 255))]


def tab(x, y):
    fill, edge = FACES[x // 32]
    cx, cy = x % 32, y
    return edge if min(cx, cy, 31 - cx, 31 - cy) < 2 else fill


def icon(x, y):
    return (230, 200, 90, 255) if 3 <= x <= 12 and 3 <= y <= 12 else CLEAR


def archive_files():
    files = {
        PANEL_FILE: tga(128, 128, panel((120, 110, 90, 255), (16, 18, 28, 235), 6)),
        CART_PANEL_FILE: tga(128, 128, panel((200, 160, 60, 255), (20, 22, 34, 245), 6)),
        TOP_BAR_FILE: tga(256, 8, bar),
        ICON_FILE: tga(16, 16, icon),
        BACKDROP_FILE: tga(8, 8, lambda x, y: (14, 16, 26, 255)),
    }
    for file_id in TAB_FILES:
        files[file_id] = tga(128, 32, tab)
    return files
