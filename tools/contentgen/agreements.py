"""The end-user agreements: one text file (UTF-16 with its byte-order mark)
for every text language of America (territory 0) and Europe (2), and the
constant tables' chunk naming them."""
import constfmt

AGREEMENT_FILE_IDS = {0: 0xEA1000, 2: 0xEA1002}
LANGUAGES = 11
TEXTS = {
    0: "Stand-in agreement for America, version 17.\n\n"
       "By playing you accept these terms. The account is yours alone; keep its password to yourself. "
       "The game may change as it goes on, and so may these terms.",
    2: "Stand-in agreement for Europe, version 23.\n\n"
       "By playing you accept these terms. The account is yours alone; keep its password to yourself.",
}


def const_chunks():
    rows = [(territory, [file_id] * LANGUAGES) for territory, file_id in sorted(AGREEMENT_FILE_IDS.items())]
    return [(constfmt.chunk_id("EULA"), constfmt.rows(rows))]


def archive_files():
    return {file_id: {0: ("\ufeff" + TEXTS[territory]).encode("utf-16-le")}
            for territory, file_id in AGREEMENT_FILE_IDS.items()}
