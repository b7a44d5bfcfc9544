// The glows a character may show: game content from the constant tables'
// file (none until it names them).
#pragma once

#include <cstdint>

const unsigned CONST_GLOWS = 64;

// A glow record: a word, then the colour in bytes 4 to 6.
struct ConstGlow {
    uint32_t word;
    uint8_t red, green, blue, unused;
};

// False (the record zeroed) for a glow the file does not name and past the last.
bool ConstGlowGet(unsigned glow, ConstGlow* out);
