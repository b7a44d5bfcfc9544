/*
 * Turns adjustment bytes into an angle and two factors, and keeps a table of team colours that
 * starts as the identity, is replaced by a load and returns to the identity on reset.
 */
#include "qm/const/constcolor.h"

#include <cmath>
#include <cstring>

#include "qm/const/constint.h"

namespace {

const float HUE_STEP = 0.06283186f;  // radians a unit
const float FACTOR_STEP = 0.01f;
const int HUE_WRAP = 100;

ConstColorTeam s_teams[CONST_TEAM_COLORS] = {CONST_COLOR_IDENTITY, CONST_COLOR_IDENTITY, CONST_COLOR_IDENTITY,
                                              CONST_COLOR_IDENTITY, CONST_COLOR_IDENTITY, CONST_COLOR_IDENTITY,
                                              CONST_COLOR_IDENTITY};
static_assert(CONST_TEAM_COLORS == 7);

// Copies the bit pattern instead of converting the number: the word 0x3F800000 becomes 1.0.
float FloatOf(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

}  // namespace

ConstColorAdjust ConstColorGetAdjust(uint8_t hue, uint8_t saturation, uint8_t value) {
    // A hundred units make a full turn, so the wrap keeps the same hue: 0xFF is -1 + 100 = 99,
    // about 6.22 radians. Saturation and value are signed percentages around 1, so 0xCE (-50)
    // gives 0.5.
    const int h = (int8_t)hue + (hue >= 0x80 ? HUE_WRAP : 0);
    return {(float)h * HUE_STEP, 1 + (float)(int8_t)saturation * FACTOR_STEP, 1 + (float)(int8_t)value * FACTOR_STEP};
}

const ConstColorTeam& ConstColorTeamGet(unsigned teamColor) {
    const unsigned id = teamColor < 1 ? 1 : teamColor > CONST_TEAM_COLORS ? CONST_TEAM_COLORS : teamColor;
    return s_teams[id - 1];
}

bool IConstTeamColorsLoad(const uint8_t* data, unsigned bytes) {
    const unsigned VALUES = 5;
    CConstRows rows;
    // Ids serve directly as row indices 1..7, hence one row more than there are colours; index 0
    // is refused below, as it would become slot -1.
    if (!rows.Check(data, bytes, CONST_TEAM_COLORS + 1, VALUES, "team colour"))
        return false;
    for (unsigned r = 0; r < rows.Count(); ++r) {
        if (!rows.Index(r))
            return IConstDamaged("team colour", "id");
        for (unsigned w = 0; w < VALUES; ++w)
            if (!std::isfinite(FloatOf(rows.Word(r, w))))
                return IConstDamaged("team colour", "value");
    }
    // Reached only once all rows have passed, so a refused chunk keeps the present colours, while
    // ids an accepted one omits fall back to the identity.
    IConstTeamColorsReset();
    for (unsigned r = 0; r < rows.Count(); ++r) {
        uint32_t w[VALUES];
        rows.GetWords(r, w);
        s_teams[rows.Index(r) - 1] = {FloatOf(w[0]), FloatOf(w[1]), FloatOf(w[2]), FloatOf(w[3]), FloatOf(w[4])};
    }
    return true;
}

void IConstTeamColorsReset() {
    for (ConstColorTeam& team : s_teams)
        team = CONST_COLOR_IDENTITY;
}
