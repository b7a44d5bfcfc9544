/*
 * Two lookups share one table and one clamp, so the plain colour and the text colour of an id come
 * from the same entry.
 */
#include "qm/const/constteamcolor.h"

namespace {

const uint32_t s_colors[CONST_TEAM_COLOR_IDS] = {
    0xff0000ff, 0xffff0000, 0xffffff00, 0xff00ffff, 0xffff00ff, 0xff00ff00, 0xff606060,
};

unsigned Index(unsigned teamColor) {
    // Testing 0 first keeps teamColor - 1 from wrapping; ids 0 and 1 both give index 0.
    return teamColor == 0 ? 0 : teamColor > CONST_TEAM_COLOR_IDS ? CONST_TEAM_COLOR_IDS - 1 : teamColor - 1;
}

}  // namespace

uint32_t ConstColorTeamGetColor(unsigned teamColor) {
    return s_colors[Index(teamColor)];
}

uint32_t ConstColorTeamGetTextColor(unsigned teamColor) {
    const uint32_t c = s_colors[Index(teamColor)];
    uint32_t text = c & 0xff000000;
    // The halving rounds down: 0x60 becomes (0x60 + 0xff) / 2 = 0xaf, and 0 becomes 0x7f.
    for (unsigned shift = 0; shift < 24; shift += 8)
        text |= (((c >> shift & 0xff) + 0xff) / 2) << shift;
    return text;
}
