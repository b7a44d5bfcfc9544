// The packed appearance of a character: eight slots in one 32-bit word, slot
// 0 in the lowest bits upward. The word travels in summaries and in requests,
// so the client and the services' stand-ins share this layout.
#pragma once

#include <cstdint>

enum : unsigned {
    CHAR_APPEARANCE_FACE = 0,        // 5 bits
    CHAR_APPEARANCE_HAIR_COLOR = 1,  // 5 bits
    CHAR_APPEARANCE_HAIR_STYLE = 2,  // 6 bits
    CHAR_APPEARANCE_PROFESSION = 3,  // 4 bits, the primary profession
    CHAR_APPEARANCE_RACE = 4,        // 2 bits, below 3
    CHAR_APPEARANCE_BODY_SCALE = 5,  // 4 bits, signed -8..7
    CHAR_APPEARANCE_SEX = 6,         // 1 bit
    CHAR_APPEARANCE_SKIN_COLOR = 7,  // 5 bits
    CHAR_APPEARANCES = 8,
};

// The value placed in its slot's bits (the other bits 0); -1 gives the
// slot's mask. A value that does not fit its slot is an assertion.
uint32_t CharCliAppearanceEncode(unsigned slot, int value);
// The slot's bits of a word as an unsigned value (the body scale too).
uint32_t CharCliAppearanceDecode(unsigned slot, uint32_t appearance);
