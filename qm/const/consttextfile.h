// The string files of each language, which the UI registers with the text
// system, and the string ids whose records are enciphered. The file ids are
// game content from the constant tables' file; without them a language has
// no string files. No string is secured until the game names some.
#pragma once

#include <cstdint>

const unsigned CONST_TEXT_LANGUAGES = 18;
const unsigned CONST_TEXT_FILES = 99;        // string files a language
const unsigned CONST_TEXT_STRINGS = 100298;  // string ids that exist
const unsigned CONST_TEXT_PATH_CHARS = 4;    // a pseudo path with its terminator

struct ConstTextFileInfo {
    unsigned count;  // CONST_TEXT_FILES, or 0 when the language has none
    unsigned fileIds[CONST_TEXT_FILES];
    const wchar_t* paths[CONST_TEXT_FILES];  // the files' pseudo paths, in id order
    wchar_t pathChars[CONST_TEXT_FILES][CONST_TEXT_PATH_CHARS];
};

const ConstTextFileInfo& ConstTextGetFileInfo(unsigned language);
// One bit per string id (id n: bit n % 32 of word n / 32), CONST_TEXT_STRINGS of them.
const uint32_t* ConstTextGetSecureBits();
