"""The generated archive's English strings and the constant tables naming their
files. The texts are texttable.py's rows; every other id is the empty string,
which the client logs when it asks for one.
"""
import agreements
import bookart
import constfmt
import minimapart
import pvpitems
import skillart
import stringfmt
import texttable
from windowtexts import countries

CONST_TABLES_FILE_ID = 0x00FFFF01
FIRST_STRING_FILE_ID = 0x00FE0000  # the English files, in string order
STRINGS_PER_FILE = 1024
STRING_IDS = 100298  # ids past these are empty
ENGLISH = 0

# The mission the stand-in servers send a player to, named on the loading screen.
MISSION_DEFAULT = 0
MISSION_DEFAULT_NAME = 1000
# The archive file holding its map (worldmap.py).
MISSION_DEFAULT_MAP_FILE_ID = 0x00FD0001
# Made for a party of eight: a leader who starts with fewer confirms it first.
MISSION_DEFAULT_FLAGS = 0x100
MISSION_DEFAULT_PARTY = 8
# The same map as a mission of its own full-map picture (flag 0x40000), which
# the world map window shows whole outside outposts (its program test).
MISSION_WHOLE_MAP = 1
MISSION_BATTLE_OUTPOST = 2  # the default map as an outpost of battle type 4
MISSION_TYPE_BATTLE = 4
# The second mission the gathering outpost offers to choose from, with texts
# of its own (windowtexts/selectmission.py).
MISSION_ASHEN_FORD = 4
MISSION_ASHEN_FORD_TEXTS = (99720, 99721)
MISSION_FLAG_FULL_MAP = 0x40000
# A second outpost of world 0 on the same generated map, east of the first
# on the world map, where the world view's travel goes (windowtexts/worldtravel.py).
MISSION_HARBOUR = 3
MISSION_TYPE_TOWN = 1  # its tag is the town pennant (locationtagart.py)
MISSION_HARBOUR_NAME, MISSION_HARBOUR_DESCRIPTION, MISSION_DEFAULT_DESCRIPTION = 99690, 99691, 99692
MISSION_HARBOUR_RECT = (700, 260, 764, 324)
# The outposts' places on the world map, where the world view shows their tags.
MISSION_DEFAULT_LOCATION, MISSION_HARBOUR_LOCATION = (512, 232), (732, 292)


def table():
    """{string id: text} of the rows; a repeated or out-of-range id is the table's fault."""
    texts = {}
    for string_id, words in texttable.ROWS:
        if string_id in texts:
            raise ValueError("string %d has two rows" % string_id)
        if not 0 < string_id < STRING_IDS:
            raise ValueError("string %d is past the ids that exist" % string_id)
        texts[string_id] = words
    return texts


# New characters' choices: four faces, six hair styles, eight hair colours and
# six skin colours in each race, the colours all offered at random; the first
# race stores its choices' indices, the others values of their own.
R = constfmt.COLOR_FLAG_RANDOM
APPEARANCE = (
    [4, 4, 4],
    [list(range(race * 6, race * 6 + 6)) for race in range(3)],
    [[(race * 8 + i, R) for i in range(8)] for race in range(3)],
    [[(race * 6 + i, R) for i in range(6)] for race in range(3)],
)


def archive_files():
    """{file id: {stream: bytes}}: the constant tables and the English string files."""
    ids = [FIRST_STRING_FILE_ID + n for n in range(constfmt.STRING_FILES_PER_LANGUAGE)]
    def default_mission(**fields):
        return constfmt.mission(**dict(dict(name=MISSION_DEFAULT_NAME, map_file=MISSION_DEFAULT_MAP_FILE_ID,
                                            outpost_rect=minimapart.MAP_RECT, explorable_rect=minimapart.MAP_RECT,
                                            flags=MISSION_DEFAULT_FLAGS, full_party=MISSION_DEFAULT_PARTY,
                                            party_limit=MISSION_DEFAULT_PARTY, player_limit=MISSION_DEFAULT_PARTY),
                                       **fields))
    missions = {MISSION_DEFAULT: default_mission(description=MISSION_DEFAULT_DESCRIPTION,
                                                  location=MISSION_DEFAULT_LOCATION),
                MISSION_WHOLE_MAP: default_mission(flags=MISSION_DEFAULT_FLAGS | MISSION_FLAG_FULL_MAP,
                                                   map_image=minimapart.FULL_MAP_FILE_ID),
                MISSION_BATTLE_OUTPOST: default_mission(type=MISSION_TYPE_BATTLE),
                MISSION_HARBOUR: default_mission(type=MISSION_TYPE_TOWN, name=MISSION_HARBOUR_NAME, description=MISSION_HARBOUR_DESCRIPTION,
                                                 outpost_rect=MISSION_HARBOUR_RECT, explorable_rect=MISSION_HARBOUR_RECT,
                                                 location=MISSION_HARBOUR_LOCATION),
                MISSION_ASHEN_FORD: default_mission(name=MISSION_ASHEN_FORD_TEXTS[0],
                                                    description=MISSION_ASHEN_FORD_TEXTS[1])}
    tables = constfmt.const_tables({ENGLISH: ids}, skills=skillart.records(), missions=missions,
                                   pvp_items=pvpitems.items(), pvp_unlocks=pvpitems.unlocks(),
                                   professions=texttable.PROFESSIONS, chapters=texttable.CHAPTERS,
                                   appearance=APPEARANCE,
                                   world_chunks={minimapart.WORLD: minimapart.FIRST_CHUNK_FILE_ID},
                                   more_chunks=bookart.const_chunks() + agreements.const_chunks()
                                   + countries.const_chunks())
    files = {CONST_TABLES_FILE_ID: {0: tables}}
    texts = table()
    for n, file_id in enumerate(ids):
        first = n * STRINGS_PER_FILE
        files[file_id] = {0: stringfmt.string_file(texts.get(i, "") for i in range(first, first + STRINGS_PER_FILE))}
    return files
