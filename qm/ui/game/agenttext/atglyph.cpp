// A number's glyphs on the digit sheets. Every digit of the magnitude is
// shown: a number cut to its lowest digits would read as a smaller one.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/agenttext/agenttext.h"

namespace {

const unsigned SHEET_COLUMNS = 4;
const float CELL = 0.25f;
const unsigned CHARACTERS = 12;

}  // namespace

unsigned AtNumberGlyphs(int32_t number, uint8_t glyphs[AT_GLYPHS_MAX]) {
    if (number == 0) {
        glyphs[0] = 0;
        return 1;
    }
    // In 64 bits, so that the most negative number has a magnitude.
    uint64_t magnitude = number < 0 ? (uint64_t)(-(int64_t)number) : (uint64_t)number;
    uint8_t digits[AT_GLYPHS_MAX];
    unsigned count = 0;
    for (; magnitude; magnitude /= 10)
        digits[count++] = (uint8_t)(magnitude % 10);
    glyphs[0] = (uint8_t)(number < 0 ? AT_GLYPH_MINUS : AT_GLYPH_PLUS);
    for (unsigned i = 0; i < count; ++i)
        glyphs[1 + i] = digits[count - 1 - i];
    return count + 1;
}

void AtGlyphCell(unsigned glyph, float uv[4]) {
    ASSERT_TEXT(glyph < CHARACTERS, "floaterIndex < FLOATER_CHARACTERS");
    uv[0] = (float)(glyph % SHEET_COLUMNS) * CELL;
    uv[1] = (float)(glyph / SHEET_COLUMNS) * CELL;
    uv[2] = uv[0] + CELL;
    uv[3] = uv[1] + CELL;
}
