// The flag buttons along the compass's edge: their sectors of the ring, the
// flags they may give, and the image each shows.
#include <cmath>

#include "qm/char/cli/charclihero.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

// Squared radii, so the first test needs no root: 0.359375 and 0.484375 of the side, or 92 and 124
// pixels at a side of 256.
const float RING_INNER_SQ = 0.129150390625f, RING_OUTER_SQ = 0.234619140625f;
// The sectors' bounds of q = a / |(a, b)|, in order of increasing x.
const float BOUNDS[COMPASS_BUTTONS + 2] = {-0.5206670165061951f, -0.25111299753189087f, 0.05282289907336235f,
                                            0.3379789888858795f,  0.6195610165596008f,   0.8874809741973877f};
const unsigned IMAGE_UNAVAILABLE = 20, IMAGE_HOVER_SET = 12, IMAGE_HOVER = 4, IMAGE_PLACING = 16, IMAGE_SET = 8;
const unsigned IMAGE_CLEAR = 24, IMAGE_CLEAR_HOVER = 25, IMAGE_CLEAR_NONE = 26;

}  // namespace

// At a side of 256 the point (128, 20) gives a = 0, b = -0.42 and sq = 0.178, which is inside the
// ring; q = 0 then falls in sector 1. The bounds are strict, so a point exactly on one is in no
// sector.
unsigned CompassAiButtonAt(float s, CompassVec point) {
    const float a = point.x / s - 0.5f, b = point.y / s - 0.5f;
    const float sq = a * a + b * b;
    if (!(sq > RING_INNER_SQ && sq < RING_OUTER_SQ && b < 0))
        return COMPASS_BUTTON_NONE;
    const float q = a / std::sqrt(sq);
    // The bound is inclusive: there is one more sector than flag buttons.
    for (unsigned i = 0; i <= COMPASS_BUTTONS; ++i)
        if (q > BOUNDS[i] && q < BOUNDS[i + 1])
            return i;
    return COMPASS_BUTTON_NONE;
}

bool CompassAiIsAvailable(unsigned flag) {
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST)
        return false;
    const unsigned heroes = CharCliHeroGetCount();
    // With 3 heroes, flags 0 to 3 are available; with none, not even flag 0 is.
    return flag == 0 ? heroes >= 1 : heroes >= flag;
}

bool CompassAiCanGiveFlags() {
    return MissionCliGetMap() != MISSION_MAP_OUTPOST && CharCliHeroGetCount() > 0;
}

bool CompassAiAnySet() {
    for (unsigned flag = 0; flag < COMPASS_FLAGS; ++flag)
        if (CompassIsFlagSet(flag))
            return true;
    return false;
}

unsigned CompassAiImage(unsigned button, bool hovered, bool set, bool placing, bool available, bool anySet) {
    if (button == COMPASS_BUTTON_CLEAR)
        return !anySet ? IMAGE_CLEAR_NONE : hovered ? IMAGE_CLEAR_HOVER : IMAGE_CLEAR;
    // The order of the tests is the precedence: unavailable hides hover and state, hover outranks
    // placing, and placing outranks set. Button 2 hovered while set gives 2 + 12 = 14.
    if (!available)
        return button + IMAGE_UNAVAILABLE;
    if (hovered)
        return button + (set || placing ? IMAGE_HOVER_SET : IMAGE_HOVER);
    return button + (placing ? IMAGE_PLACING : set ? IMAGE_SET : 0);
}
