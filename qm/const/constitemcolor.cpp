// The item colours from their chunk: rows {u32 index, the five values as
// f32: brightness, contrast, hue, saturation, value}, each finite.
#include "qm/const/constitemcolor.h"

#include <cmath>
#include <cstring>

#include "qm/const/constint.h"

namespace {

// Keeps a texture adjustment per dye, with a flag telling whether the chunk named it. A load
// checks that every value is finite before it clears the old colours, so a refused chunk changes
// nothing. Lookups ask ConstItemColorIsIdentity first and fall back to the shared identity.
const unsigned COLOR_WORDS = 5;

struct ItemColor {
    bool named;
    ConstColorTeam adjust;
};
ItemColor s_colors[CONST_ITEM_COLORS];

// Copies the bits unchanged: the word 0x3F800000 becomes 1.0, where a numeric cast would give
// 1065353216.
float Float(uint32_t word) {
    float value;
    memcpy(&value, &word, sizeof(value));
    return value;
}

}  // namespace

bool ConstItemColorIsIdentity(unsigned dye) {
    // Dye 0 stays the identity even when a chunk names row 0.
    return !dye || dye >= CONST_ITEM_COLORS || !s_colors[dye].named;
}

const ConstColorTeam& ConstItemColorGet(unsigned dye) {
    return ConstItemColorIsIdentity(dye) ? CONST_COLOR_IDENTITY : s_colors[dye].adjust;
}

bool IConstItemColorsLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_ITEM_COLORS, COLOR_WORDS, "item colour"))
        return false;
    for (unsigned r = 0; r < rows.Count(); ++r)
        for (unsigned w = 0; w < COLOR_WORDS; ++w)
            if (!std::isfinite(Float(rows.Word(r, w))))
                return IConstDamaged("item colour", "value");
    IConstItemColorsReset();
    for (unsigned r = 0; r < rows.Count(); ++r) {
        const auto v = [&](unsigned w) { return Float(rows.Word(r, w)); };
        s_colors[rows.Index(r)] = {true, {v(0), v(1), v(2), v(3), v(4)}};
    }
    return true;
}

void IConstItemColorsReset() {
    for (ItemColor& color : s_colors)
        color = {};
}
