// The mission progress panel's arrangement, its bars' values and their
// smoothing.
#include <algorithm>
#include <cmath>

#include "qm/ui/game/gmmissionprogress.h"

namespace {

const float ROW_GAP = 3, COLUMN_GAP = 2;

}  // namespace

unsigned GmProgressBarValue(float value) {
    if (!(value > 0))  // no number shows nothing
        return 0;
    // Rounded to the nearest unit: 0.3 gives 614.4 and so 614, while 1.2 is capped at 2048.
    return (unsigned)std::lround(std::min(value, 1.0f) * GM_PROGRESS_MAX);
}

void GmProgressSmooth(GmProgressSpring* s, float seconds, float smoothingTime) {
    const float omega = 2 / smoothingTime, x = omega * seconds;
    // k approximates e^-x by the reciprocal of a short series; it stays between 0 and 1 for steps
    // of 0 or more, so a long step settles near the target. From rest at 0 towards 1, 0.1 s with
    // smoothing time 0.5 gives x 0.4, k about 0.671 and shown about 0.061. The smoothing time must
    // not be 0.
    const float k = 1 / (1 + x + x * x / 2 + x * x * x / 6);
    const float d = s->shown - s->target;
    const float t = seconds * (s->velocity + omega * d);
    s->shown = s->target + k * (d + t);
    s->velocity = k * (s->velocity - omega * t);
}

unsigned GmProgressOrientation(FrameVec2 panel) {
    return panel.x > panel.y ? 0 : 1;
}

void GmProgressLayOut(FrameVec2 panel, bool lowerHalf, bool leftHalf, const FrameVec2 sizes[], unsigned count,
                      FrameVec2 out[]) {
    const float W = panel.x, H = panel.y;
    if (GmProgressOrientation(panel) == 0) {
        // y is the stack's growing edge. Downward from 200, items 30 high land at 170 and 137,
        // since each moves the edge by 33.
        float y = lowerHalf ? 0 : H;
        for (unsigned i = 0; i < count; ++i) {
            const FrameVec2 s = sizes[i];
            const float x = leftHalf ? 0 : W - s.x;
            if (lowerHalf) {
                out[i] = {x, y};
                y += s.y + ROW_GAP;
            } else {
                out[i] = {x, y - s.y};
                y -= s.y + ROW_GAP;
            }
        }
        return;
    }
    float x = leftHalf ? 0 : W;
    for (unsigned i = 0; i < count; ++i) {
        const FrameVec2 s = sizes[i];
        const float y = lowerHalf ? 0 : H - s.y;
        if (leftHalf) {
            out[i] = {x, y};
            x += s.x + COLUMN_GAP;
        } else {
            // Each corner is the lower-left one, so going leftward the width comes off first: from
            // 100, items 16 wide land at 84 and 66.
            out[i] = {x - s.x, y};
            x -= s.x + COLUMN_GAP;
        }
    }
}
