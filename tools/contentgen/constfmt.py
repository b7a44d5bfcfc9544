"""The constant tables' file: a chunk container (type 6) whose chunks each hold
one table of game content as rows: u32 row count, then per row u32 index and the
table's words. Chunk ids are four characters, the first in the low byte.

Tables written here:
  'STRF' the string files: per language, index the language and 99 words, the
         archive file ids of its string files in string order
  'SKIL' the skills: per skill, index the skill and its 160-byte record as 40
         words (SKILL_FIELDS gives each field's offset and form; a field not
         given takes its none value)
  'PVPI' the PvP items: 9 words, word 0 the model's file id, 1 the kind (bit 0 present,
         bits 8-15 item type, 16-23 profession (11 any), 24-31 chapter), 2 the category
         mask, 3 the tint, 4 and 5 the name's and description's text ids, 6 the item
         flags, 7 the attribute requirement (attribute | rank << 8, attribute 51 none)
  'PVPU' the PvP upgrade unlocks: 10 words, word 0 the model's file id, 1 the kind (as
         the items', bit 1 hidden), 2 the category, 3 the sort key, 4 the item flags,
         5 and 6 the name's and description's text ids
  'MISN' the missions' client records: 64 words, word 2 the loading screen's
         region, 4 the flags, 7 the full party's size, 8 and 9 the party's
         and its players' limits, 29 the name's text id, 30 the description's, 31 the map's
         file, 32 the mission's own minimap image, 33-36 and 37-40 where the
         map lies in its world's map in an outpost and otherwise, 16-17 the
         location's point on the world map (MISSION_FIELDS)
  'WMCF' the world maps' chunk images: per world, index the world and the file
         id of its chunk (0, 0), the others numbered on row by row
"""
import struct

from modelfmt import container

CONTAINER_TYPE = 6
STRING_FILES_PER_LANGUAGE = 99
TEXT_NONE = 100298

SKILLS = 3422
SKILL_BYTES = 160
# name: (byte offset, struct form); forms of several values take a sequence.
SKILL_FIELDS = {
    "id": (0, "I"), "chapter": (8, "I"), "type": (12, "I"), "flags": (16, "I"), "combo_required": (20, "I"),
    "weapon_bits": (36, "I"), "profession": (40, "B"), "attribute": (41, "B"), "title": (42, "B"),
    "linked_skill": (44, "I"), "combo_provided": (48, "B"), "target_type": (49, "B"), "cost": (52, "B"),
    "energy_index": (53, "B"), "health_sacrifice": (54, "B"), "adrenaline": (56, "H"), "activation": (60, "f"),
    "upkeep": (64, "I"), "value3": (68, "2I"), "recharge": (76, "I"), "icon": (80, "I"), "alt_icon": (84, "I"),
    "name": (88, "I"), "value1": (92, "2I"), "value2": (100, "2I"), "alt_skill": (108, "I"),
    "animations": (112, "2I"), "effect_files": (120, "4I"), "effect": (136, "I"), "streak": (140, "B"),
    "concise": (152, "I"), "full": (156, "I"),
}
SKILL_NONE = {"attribute": 51, "title": 48, "linked_skill": SKILLS, "recharge": 0x7FFFFFFF, "name": TEXT_NONE,
              "alt_skill": SKILLS, "effect": 2077, "concise": TEXT_NONE, "full": TEXT_NONE}

PVP_ITEM_WORDS, PVP_ITEM_GEOMETRY, PVP_ITEM_TINT, PVP_ITEM_FLAGS = 9, 0, 3, 6
PVP_UNLOCK_WORDS, PVP_UNLOCK_GEOMETRY, PVP_UNLOCK_FLAGS = 10, 0, 4

MISSION_WORDS = 64
MISSION_FIELDS = {"region": 2, "type": 3, "flags": 4, "full_party": 7, "party_limit": 8, "player_limit": 9, "name": 29, "description": 30, "map_file": 31, "map_image": 32,
                  "outpost_rect": 33, "explorable_rect": 37, "location": 16}


def chunk_id(text):
    return struct.unpack("<I", text.encode("ascii"))[0]


def rows(table):
    """table: [(index, [words])] in order."""
    out = bytearray(struct.pack("<I", len(table)))
    for index, words in table:
        out += struct.pack("<%dI" % (1 + len(words)), index, *words)
    return bytes(out)


def skill_record(skill, **fields):
    """The 160 bytes of a skill's record; its id is the skill."""
    record = bytearray(SKILL_BYTES)
    for name, value in dict(SKILL_NONE, id=skill, **fields).items():
        offset, form = SKILL_FIELDS[name]
        values = value if isinstance(value, (tuple, list)) else (value,)
        struct.pack_into("<" + form, record, offset, *values)
    return bytes(record)


def skill_rows(records):
    """records: {skill: record bytes}."""
    words = "<%dI" % (SKILL_BYTES // 4)
    return rows([(skill, struct.unpack(words, record)) for skill, record in sorted(records.items())])


PVP_PROFESSION_ANY, PVP_ATTRIBUTE_NONE = 11, 51


def pvp_kind(present, item_type, profession, chapter, hidden=False):
    return (1 if present else 0) | (2 if hidden else 0) | item_type << 8 | profession << 16 | chapter << 24


def pvp_item(geometry=0, tint=0, flags=0, item_type=0, profession=PVP_PROFESSION_ANY, chapter=0, category=0,
             name=0, description=0, attribute=PVP_ATTRIBUTE_NONE, rank=0, present=False):
    words = [0] * PVP_ITEM_WORDS
    words[PVP_ITEM_GEOMETRY], words[PVP_ITEM_TINT], words[PVP_ITEM_FLAGS] = geometry, tint, flags
    words[1] = pvp_kind(present, item_type, profession, chapter)
    words[2], words[4], words[5], words[7] = category, name, description, attribute | rank << 8
    return words


def pvp_unlock(geometry=0, flags=0, item_type=0, profession=PVP_PROFESSION_ANY, chapter=0, category=0, sort=0,
               name=0, description=0, hidden=False, present=False):
    words = [0] * PVP_UNLOCK_WORDS
    words[PVP_UNLOCK_GEOMETRY], words[PVP_UNLOCK_FLAGS] = geometry, flags
    words[1] = pvp_kind(present, item_type, profession, chapter, hidden)
    words[2], words[3], words[5], words[6] = category, sort, name, description
    return words


def mission(**fields):
    """A mission's record: the fields given, the texts not given none, the rest 0."""
    words = [0] * MISSION_WORDS
    for name, value in dict({"name": TEXT_NONE, "description": TEXT_NONE}, **fields).items():
        values = list(value) if isinstance(value, (tuple, list)) else [value]
        words[MISSION_FIELDS[name]:MISSION_FIELDS[name] + len(values)] = values
    return words


APPEARANCE_RACES, APPEARANCE_SEXES, PROFESSIONS = 3, 2, 11
HAIR_STYLES_MAX, COLORS_MAX = 64, 32
COLOR_FLAG_RANDOM = 0x1


def appearance_chunks(faces, styles, hair, skin):
    """The appearance choices of every profession 1-10: faces[race] a count,
    styles[race] the hair-style values, hair[race] and skin[race] lists of
    (value, flags). Faces are numbered through the races, so their sum must fit
    the five-bit field."""
    assert sum(faces) <= COLORS_MAX
    style_rows, color_rows = [], []
    for race in range(APPEARANCE_RACES):
        for profession in range(1, PROFESSIONS):
            for sex in range(APPEARANCE_SEXES):
                words = [faces[race], len(styles[race])] + list(styles[race])
                style_rows.append(((race * APPEARANCE_SEXES + sex) * PROFESSIONS + profession,
                                   words + [0] * (2 + HAIR_STYLES_MAX - len(words))))
            entries = lambda colors: [v | f << 8 for v, f in colors] + [0] * (COLORS_MAX - len(colors))
            color_rows.append((race * PROFESSIONS + profession,
                               [len(hair[race]), len(skin[race])] + entries(hair[race]) + entries(skin[race])))
    return [(chunk_id("APFS"), rows(sorted(style_rows))), (chunk_id("APCO"), rows(sorted(color_rows)))]


def const_tables(string_files=None, skills=None, pvp_items=None, pvp_unlocks=None, missions=None,
                 professions=None, chapters=None, appearance=None, world_chunks=None, more_chunks=None):
    """string_files: {language: [99 file ids]}; skills: {skill: record bytes};
    pvp_items, pvp_unlocks, missions: {index: words}; professions: {profession:
    [name, description, abbreviation text ids]}; chapters: {chapter: [name, short
    name, title text ids]}; appearance: the arguments of appearance_chunks;
    world_chunks: {world: file id of its chunk (0, 0)}; more_chunks: [(chunk id,
    bytes)] made elsewhere. Tables not given are left out."""
    chunks = []
    if appearance is not None:
        chunks += appearance_chunks(*appearance)
    if string_files is not None:
        for ids in string_files.values():
            assert len(ids) == STRING_FILES_PER_LANGUAGE
        chunks.append((chunk_id("STRF"), rows(sorted(string_files.items()))))
    if skills is not None:
        chunks.append((chunk_id("SKIL"), skill_rows(skills)))
    if pvp_items is not None:
        chunks.append((chunk_id("PVPI"), rows(sorted(pvp_items.items()))))
    if pvp_unlocks is not None:
        chunks.append((chunk_id("PVPU"), rows(sorted(pvp_unlocks.items()))))
    if missions is not None:
        chunks.append((chunk_id("MISN"), rows(sorted(missions.items()))))
    if professions is not None:
        chunks.append((chunk_id("PROF"), rows(sorted(professions.items()))))
    if chapters is not None:
        chunks.append((chunk_id("CHAP"), rows(sorted(chapters.items()))))
    if world_chunks is not None:
        chunks.append((chunk_id("WMCF"), rows(sorted((world, [first]) for world, first in world_chunks.items()))))
    if more_chunks is not None:
        chunks += more_chunks
    return container(chunks, CONTAINER_TYPE)
