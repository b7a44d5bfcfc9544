// Colour adjustments: the hue, saturation and value factors of adjustment
// bytes, and the team colours' adjustments of textures.
#pragma once

#include <cstdint>

struct ConstColorAdjust {
    float hue;  // an angle, radians
    float saturation, value;
};
// Each byte read as a signed value; a hue byte of 0x80 or more adds 100 before
// it turns into an angle.
ConstColorAdjust ConstColorGetAdjust(uint8_t hue, uint8_t saturation, uint8_t value);

// The five values a texture's colour adjustment takes.
struct ConstColorTeam {
    float brightness, contrast, hue, saturation, value;
};
// The adjustment that leaves a texture as it is.
inline constexpr ConstColorTeam CONST_COLOR_IDENTITY = {0, 1, 0, 1, 1};
const unsigned CONST_TEAM_COLORS = 7;  // ids 1..7; larger ids take 7, id 0 the first
// The team colour's adjustment: game content from the constant tables' file
// (rows {u32 id 1..7, five f32}); until it names one, the one that leaves a
// texture as it is.
const ConstColorTeam& ConstColorTeamGet(unsigned teamColor);
