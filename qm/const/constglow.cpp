// The glows from their chunk: rows {u32 index, word, colour}, the colour's
// red, green and blue in its low three bytes.
#include "qm/const/constglow.h"

#include "qm/const/constint.h"

namespace {

struct Glow {
    bool named;
    ConstGlow record;
};
Glow s_glows[CONST_GLOWS];

}  // namespace

bool ConstGlowGet(unsigned glow, ConstGlow* out) {
    ASSERT(out);
    const bool named = glow < CONST_GLOWS && s_glows[glow].named;
    *out = named ? s_glows[glow].record : ConstGlow{};
    return named;
}

bool IConstGlowLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_GLOWS, 2, "glow"))
        return false;
    for (unsigned r = 0; r < rows.Count(); ++r)
        if (rows.Word(r, 1) >> 24)
            return IConstDamaged("glow", "colour");
    IConstGlowReset();
    for (unsigned r = 0; r < rows.Count(); ++r) {
        const uint32_t color = rows.Word(r, 1);
        s_glows[rows.Index(r)] = {true, {rows.Word(r, 0), (uint8_t)color, (uint8_t)(color >> 8),
                                         (uint8_t)(color >> 16), 0}};
    }
    return true;
}

void IConstGlowReset() {
    for (Glow& glow : s_glows)
        glow = {};
}
