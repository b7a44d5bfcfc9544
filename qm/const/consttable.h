// The constant tables' file: one chunk container in the archive, one chunk
// per table of game content. Rows the file lacks keep their defaults (the
// values the program fixes, else none); a damaged table is logged and leaves
// its defaults whole. Loaded once at start-up, before the first lookup.
#pragma once

#include <cstdint>

// Project-local and provisional: the game's own numbers are not known.
const unsigned CONST_TABLES_FILE_ID = 0x00FFFF01;
const unsigned CONST_TABLES_RIFF_TYPE = 6;  // a container type no other file uses

// Chunk ids: four characters, the first in the low byte.
constexpr uint32_t ConstChunkId(const char (&id)[5]) {
    return (uint32_t)(uint8_t)id[0] | (uint32_t)(uint8_t)id[1] << 8 | (uint32_t)(uint8_t)id[2] << 16 |
           (uint32_t)(uint8_t)id[3] << 24;
}
const uint32_t CONST_CHUNK_FONTS = ConstChunkId("FONT");       // the font table's ranges and records
const uint32_t CONST_CHUNK_FONT_NAMES = ConstChunkId("FNAM");  // their file names
const uint32_t CONST_CHUNK_TEXT_FILES = ConstChunkId("STRF");  // each language's string files
const uint32_t CONST_CHUNK_MISSIONS = ConstChunkId("MISN");    // the missions' client records
const uint32_t CONST_CHUNK_PROFESSIONS = ConstChunkId("PROF");  // the professions' texts
const uint32_t CONST_CHUNK_CHAPTERS = ConstChunkId("CHAP");     // the chapters' texts
const uint32_t CONST_CHUNK_EULA = ConstChunkId("EULA");         // the agreements' files
const uint32_t CONST_CHUNK_STARTERS = ConstChunkId("STRT");     // the starter items
const uint32_t CONST_CHUNK_COUNTRIES = ConstChunkId("CTRY");    // the countries
const uint32_t CONST_CHUNK_SKILLS = ConstChunkId("SKIL");       // the skills' records
const uint32_t CONST_CHUNK_PVP_ITEMS = ConstChunkId("PVPI");    // the PvP items
const uint32_t CONST_CHUNK_PVP_UNLOCKS = ConstChunkId("PVPU");  // the PvP upgrade unlocks
const uint32_t CONST_CHUNK_GLOWS = ConstChunkId("GLOW");        // the characters' glows
const uint32_t CONST_CHUNK_MUSIC = ConstChunkId("MUSC");        // the music states' keys
const uint32_t CONST_CHUNK_EFFECTS = ConstChunkId("EFCT");      // the effect records
const uint32_t CONST_CHUNK_AURAS = ConstChunkId("AURA");        // the auras' models
const uint32_t CONST_CHUNK_NPC_MARKERS = ConstChunkId("BANG");  // the NPC markers
const uint32_t CONST_CHUNK_ITEM_COLORS = ConstChunkId("ICOL");  // the items' dye colours
const uint32_t CONST_CHUNK_TEAM_COLORS = ConstChunkId("TCOL");  // the team colours' adjustments
const uint32_t CONST_CHUNK_GUILD_EMBLEMS = ConstChunkId("EMBL");  // the guild emblems' art
const uint32_t CONST_CHUNK_APPEARANCE_STYLES = ConstChunkId("APFS");  // new characters' faces and hair styles
const uint32_t CONST_CHUNK_APPEARANCE_COLORS = ConstChunkId("APCO");  // their hair and skin colours
const uint32_t CONST_CHUNK_WORLD_MAP = ConstChunkId("WMCF");  // the world maps' chunk images
const uint32_t CONST_CHUNK_BOOKS = ConstChunkId("BOOK");      // the books
const uint32_t CONST_CHUNK_BOOK_PAGES = ConstChunkId("BKPG");  // their pages
const uint32_t CONST_CHUNK_CREDITS = ConstChunkId("CRED");    // the credits' records

// From the default archive's file, once it is open; false (logged) when the
// file is missing or not a container.
bool ConstTablesLoad();
// From a container's bytes.
bool ConstTablesLoadData(const void* data, unsigned bytes);
// Back to the defaults.
void ConstTablesReset();
