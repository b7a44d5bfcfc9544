// The font table: per language, scale step and size a font description of
// 13 file names over one shared table of 13 character ranges. The heights of
// language 0 are the program's; everything else is game content. The UI
// registers every present record (height not 0) with the frame system.
#pragma once

#include <cstdint>

const unsigned CONST_FONT_LANGUAGE_IDS[] = {0, 1, 6, 7, 8};
const unsigned CONST_FONT_LANGUAGES = 5;
const unsigned CONST_FONT_STEPS = 3;
const unsigned CONST_FONT_SIZES = 8;
const unsigned CONST_FONT_RECORDS = CONST_FONT_LANGUAGES * CONST_FONT_STEPS * CONST_FONT_SIZES;
const unsigned CONST_FONT_FILES = 13;
const unsigned CONST_FONT_NAME_CHARS = 260;  // a name with its terminator
// The largest glyph cell side: a cell must fit the height of a glyph page.
const unsigned CONST_FONT_MAX_PIXELS = 256;

struct ConstFontRange {
    unsigned first;
    unsigned last;  // inclusive
};

struct ConstFontRecord {
    unsigned language;
    unsigned step;
    unsigned size;
    unsigned flags;
    unsigned width;                              // glyph cell, pixels
    unsigned height;                             // 0: no font of this size
    const wchar_t* fileNames[CONST_FONT_FILES];  // "" when absent
};

struct ConstFontTableData {
    ConstFontRecord records[CONST_FONT_RECORDS];  // by language, then step, then size
    ConstFontRange ranges[CONST_FONT_FILES];
};

const ConstFontTableData& ConstFontTable();
// The record of a language of the table, a step and a size; null for another language.
const ConstFontRecord* ConstFontFind(unsigned language, unsigned step, unsigned size);
