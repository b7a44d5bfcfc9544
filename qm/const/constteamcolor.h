// The team colours as the views show them: ids 1..7, larger ids take 7 and id
// 0 the first. The program's own values.
#pragma once

#include <cstdint>

const unsigned CONST_TEAM_COLOR_IDS = 7;

// 0xAARRGGBB: blue, red, yellow, cyan, magenta, green, grey.
uint32_t ConstColorTeamGetColor(unsigned teamColor);
// The colour for text over the world: each channel halfway to white.
uint32_t ConstColorTeamGetTextColor(unsigned teamColor);
