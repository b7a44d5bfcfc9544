"""The constant tables' file: a chunk container (type 6) whose chunks each hold
one table of game content as rows: u32 row count, then per row u32 index and the
table's words. Chunk ids are four characters, the first in the low byte.

So far it holds the string files table ('STRF'): per language, index the language
and 99 words, the archive file ids of its string files in string order.
"""
import struct

from modelfmt import container

CONTAINER_TYPE = 6
STRING_FILES_PER_LANGUAGE = 99


def chunk_id(text):
    return struct.unpack("<I", text.encode("ascii"))[0]


def rows(table):
    """table: [(index, [words])] in order."""
    out = bytearray(struct.pack("<I", len(table)))
    for index, words in table:
        out += struct.pack("<%dI" % (1 + len(words)), index, *words)
    return bytes(out)


def const_tables(string_files):
    """string_files: {language: [99 file ids]}."""
    for ids in string_files.values():
        assert len(ids) == STRING_FILES_PER_LANGUAGE
    return container([(chunk_id("STRF"), rows(sorted(string_files.items())))], CONTAINER_TYPE)
