"""The generated archive's English strings and the constant tables naming their
files. The game's own texts are content this tree does not have: every string id
that exists reads "#<id>", so a screen shows which string stands where, except the
few whose text the client's layout relies on.
"""
import constfmt
import stringfmt

CONST_TABLES_FILE_ID = 0x00FFFF01
FIRST_STRING_FILE_ID = 0x00FE0000  # the English files, in string order
STRINGS_PER_FILE = 1024
STRING_IDS = 100298  # ids past these are empty
ENGLISH = 0

# The mission the stand-in servers send a player to, named on the loading screen.
MISSION_DEFAULT = 0
MISSION_DEFAULT_NAME = 1000

KNOWN = {
    2: "\n",       # the line break that joins parts of a text
    8: "%str1%",   # carries a literal
}


def text(string_id):
    if string_id >= STRING_IDS:
        return ""
    return KNOWN.get(string_id, "#%d" % string_id)


def archive_files():
    """{file id: {stream: bytes}}: the constant tables and the English string files."""
    ids = [FIRST_STRING_FILE_ID + n for n in range(constfmt.STRING_FILES_PER_LANGUAGE)]
    missions = {MISSION_DEFAULT: constfmt.mission(name=MISSION_DEFAULT_NAME)}
    files = {CONST_TABLES_FILE_ID: {0: constfmt.const_tables({ENGLISH: ids}, missions=missions)}}
    for n, file_id in enumerate(ids):
        first = n * STRINGS_PER_FILE
        files[file_id] = {0: stringfmt.string_file(text(i) for i in range(first, first + STRINGS_PER_FILE))}
    return files
