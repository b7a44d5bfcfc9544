#include "qm/const/constcolor.h"

namespace {

const float HUE_STEP = 0.06283186f;  // radians a unit
const float FACTOR_STEP = 0.01f;
const int HUE_WRAP = 100;

}  // namespace

ConstColorAdjust ConstColorGetAdjust(uint8_t hue, uint8_t saturation, uint8_t value) {
    const int h = (int8_t)hue + (hue >= 0x80 ? HUE_WRAP : 0);
    return {(float)h * HUE_STEP, 1 + (float)(int8_t)saturation * FACTOR_STEP, 1 + (float)(int8_t)value * FACTOR_STEP};
}

const ConstColorTeam& ConstColorTeamGet(unsigned) {
    return CONST_COLOR_IDENTITY;
}
