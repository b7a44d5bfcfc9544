// The names' fade with the camera's distance.
#include "qm/ui/game/agenttext/agenttext.h"

namespace {

const float NEAR_SQUARED = 1000000;   // 1000 units: fully opaque
const float RANGE_SQUARED = 8000000;  // to 3000 units
const float FAR_OPACITY = 0.55f;

}  // namespace

float AtNameOpacity(float distanceSquared) {
    float f = (distanceSquared - NEAR_SQUARED) / RANGE_SQUARED;
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    return (1 - f) * (1 - FAR_OPACITY) + FAR_OPACITY;
}
