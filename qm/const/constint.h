// Inside the constants: each table's loader, fed the chunks of the tables' file.
#pragma once

#include <cstdint>

// The font table from its chunk and the names chunk; false (logged, the
// defaults kept) when anything in them is out of place.
bool IConstFontLoad(const uint8_t* data, unsigned bytes, const uint8_t* names, unsigned nameBytes);
void IConstFontReset();

// The string files of each language from their chunk; false (logged, the
// defaults kept) when anything in it is out of place.
bool IConstTextFilesLoad(const uint8_t* data, unsigned bytes);
void IConstTextFilesReset();
