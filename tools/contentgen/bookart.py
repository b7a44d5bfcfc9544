"""The books: the book art (half-page backgrounds, the emblem of a missing page,
the parchment, the corner, the close and contents buttons), the pictures of
the pages, the icons of the stand-in's book and page items, and the constant
tables' rows of the books, their pages and the credits (their texts are
windowtexts/books.py).

Book 0 is a page-turning book of four pages (page items of values 9001-9004,
the second and fourth with pictures, all removable); book 1 a single text
page (value 9101); book 2 a page-turning book of twelve pages for the
riffle; book 3 a page collection of seven pages (values 9301-9307); book 4
an opening book of two pages with pictures (values 9401-9402). The credits hold records of chapters 2, 3 and 4.
"""
import constfmt
from itemart import icon
from tgafmt import tga

TEXT_NONE = constfmt.TEXT_NONE

# The art, each of a colour of its own that the tests look for.
LEFT_COLOUR = (232, 214, 170)
LEFT_BLANK_COLOUR = (222, 200, 150)
RIGHT_COLOUR = (240, 226, 186)
EMBLEM_COLOUR = (150, 40, 40)
PARCHMENT_COLOUR = (214, 190, 120)
CLOSE_COLOUR = (170, 40, 40)
CONTENTS_COLOUR = (40, 90, 170)
PICTURE_COLOURS = [(40, 140, 150), (130, 60, 150)]
ALBUM_COLOUR = (70, 50, 40)
OPENING_COLOUR = (200, 222, 236)
SPINE_COLOUR = (60, 30, 20)
CIPHER_COLOUR = (20, 70, 60)
SLOT_COLOUR = (110, 90, 70)
PICTURE_FIRST = 0x00FB0001


def _page(colour, edge):
    def pixel(x, y):
        if x < 3 or x >= edge:
            return (120, 90, 50, 255)
        return colour + (255,)
    return pixel


def _solid(colour, w, h):
    def pixel(x, y):
        return colour + (255,) if x < w and y < h else (0, 0, 0, 0)
    return pixel


def _button(colour):
    # Three 64 x 36 faces from the top: normal, lit, pushed.
    def pixel(x, y):
        face = y // 36
        if face > 2:
            return (0, 0, 0, 0)
        if x < 3 or x >= 61 or y % 36 < 3 or y % 36 >= 33:
            return (30, 20, 10, 255)
        k = (0, 40, -30)[face]
        return tuple(max(0, min(255, c + k)) for c in colour) + (255,)
    return pixel


ART = [
    (329742, 256, 512, _page(LEFT_COLOUR, 256)),
    (329744, 256, 512, _page(LEFT_BLANK_COLOUR, 256)),
    (329746, 256, 512, _page(RIGHT_COLOUR, 253)),
    (329765, 128, 128, _solid(EMBLEM_COLOUR, 101, 103)),
    (329768, 512, 512, _solid(PARCHMENT_COLOUR, 400, 500)),
    (332766, 128, 512, _solid((0, 0, 0), 128, 512)),
    (332768, 128, 512, _solid((0, 0, 0), 128, 512)),
    (332770, 64, 64, _solid((120, 90, 50), 64, 64)),
    (332772, 64, 128, _button(CLOSE_COLOUR)),
    (332774, 64, 128, _button(CONTENTS_COLOUR)),
    (332773, 256, 512, _solid(ALBUM_COLOUR, 256, 256)),
    (332775, 64, 64, _page(SLOT_COLOUR, 61)),
    (332762, 256, 512, _page(OPENING_COLOUR, 253)),
    (329763, 128, 512, _solid(SPINE_COLOUR, 128, 450)),
    (335309, 64, 64, _solid(CIPHER_COLOUR, 64, 64)),
]

# The stand-in's items' icons (model files whose picture stream is the icon).
ITEM_ICON_FIRST = 480101
# Books 0, 1, 2, a page, the book whose page mask is broken, book 3 and its page, book 4 and its page.
ITEM_ICON_COLOURS = [(110, 60, 30), (240, 240, 120), (60, 60, 60), (30, 110, 60), (200, 120, 200), (180, 30, 90),
                     (90, 180, 210), (230, 130, 20), (20, 200, 120)]

TEXT_FIRST = 97200
T = lambda n: TEXT_FIRST + n  # noqa: E731

# Pages: (item value, flags, icon file, present title, absent title, body, fourth).
REMOVABLE, SMALL = 0x4, 0x2
BOOK0_PAGES = [
    (9001, REMOVABLE, 0, T(10), T(11), T(12), TEXT_NONE),
    (9002, REMOVABLE, PICTURE_FIRST, T(13), T(14), T(15), TEXT_NONE),
    (9003, REMOVABLE, 0, T(16), T(17), T(18), TEXT_NONE),
    (9004, REMOVABLE | SMALL, PICTURE_FIRST + 1, T(19), T(20), T(21), TEXT_NONE),
]
BOOK1_PAGES = [(9101, 0, 0, T(30), TEXT_NONE, T(31), TEXT_NONE)]
BOOK2_PAGES = [(9200 + n, REMOVABLE, 0, T(40 + n), TEXT_NONE, T(60), TEXT_NONE) for n in range(12)]
BOOK3_PAGES = [(9301 + n, REMOVABLE | SMALL, PICTURE_FIRST + n % 2, T(40 + n), TEXT_NONE, TEXT_NONE, TEXT_NONE)
               for n in range(7)]
BOOK4_PAGES = [(9401, REMOVABLE, PICTURE_FIRST, T(130), TEXT_NONE, T(131), T(132)),
               (9402, REMOVABLE, PICTURE_FIRST + 1, T(133), TEXT_NONE, T(134), T(135))]


def const_chunks():
    """The constant tables' chunks of the books, their pages and the credits."""
    pages, books = [], []
    for book, (book_type, text, page_list) in enumerate(
            [(0, T(1), BOOK0_PAGES), (3, TEXT_NONE, BOOK1_PAGES), (0, TEXT_NONE, BOOK2_PAGES),
             (2, TEXT_NONE, BOOK3_PAGES), (1, TEXT_NONE, BOOK4_PAGES)]):
        start = len(pages)
        for index, (value, flags, icon_file, *texts) in enumerate(page_list):
            pages.append((len(pages), [value, index, flags, icon_file] + texts))
        books.append((book, [book_type, 0, text, 0, start, len(pages)]))
    credits = [
        [2, T(100), T(101), T(102), TEXT_NONE],
        [2, TEXT_NONE, T(103), TEXT_NONE, T(104)],
        [3, T(110), T(111), T(112), T(113)],
        [4, T(120), TEXT_NONE, TEXT_NONE, T(121)],
    ]
    return [(constfmt.chunk_id("BOOK"), constfmt.rows(books)),
            (constfmt.chunk_id("BKPG"), constfmt.rows(pages)),
            (constfmt.chunk_id("CRED"), constfmt.rows(list(enumerate(credits))))]


def archive_files():
    files = {file_id: tga(w, h, painter) for file_id, w, h, painter in ART}
    for n, colour in enumerate(PICTURE_COLOURS):
        files[PICTURE_FIRST + n] = tga(256, 512, _solid(colour, 240, 330))
    for n, colour in enumerate(ITEM_ICON_COLOURS):
        files[ITEM_ICON_FIRST + n] = {0: bytes(4), 1: icon(colour)}
    return files
