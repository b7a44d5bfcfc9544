"""The countries of the account's address: their names as the address page's
country list shows them, and the constant tables' chunk naming them with
their two-letter codes (rows of index, name text, code letters)."""
import constfmt

# (index, name text, code, name): the list's first countries, then two it
# sorts by name.
COUNTRIES = [
    (0, 99100, "US", "United States"), (1, 99101, "CA", "Canada"), (2, 99102, "FR", "France"),
    (3, 99103, "DE", "Germany"), (4, 99104, "IT", "Italy"), (5, 99105, "ES", "Spain"),
    (6, 99106, "GB", "United Kingdom"), (7, 99107, "NZ", "New Zealand"), (8, 99108, "AT", "Austria"),
]

ROWS = [(text, name) for _, text, _, name in COUNTRIES]


def const_chunks():
    rows = [(index, [text, ord(code[0]) | ord(code[1]) << 8]) for index, text, code, _ in COUNTRIES]
    return [(constfmt.chunk_id("CTRY"), constfmt.rows(rows))]
