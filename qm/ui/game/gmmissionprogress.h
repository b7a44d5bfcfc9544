// The mission progress panel: one labelled bar per active progress item of
// the mission, added when the mission announces it, faded out when it is
// withdrawn and refreshed when it changes; a column of horizontal bars when
// the panel is wider than tall, else a row of vertical ones, growing away
// from the screen edge it is nearest to. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int GmMissionProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A progress record as the mission client keeps it.
struct GmProgressRecord {
    const wchar_t* label;  // coded; required
    const wchar_t* tip;    // plain, may be null
    uint32_t style;
    float rate;   // change of the value per second, as a fraction
    float value;  // 0..1
    uint32_t fillColour, borderColour;
};
// Where the panel reads the records: the mission client's unless another
// source is set. A record that is gone when it is read (withdrawn between
// its notification and the read) is skipped.
struct GmMissionProgressSource {
    bool (*get)(uint32_t id, GmProgressRecord* out);
};
void GmMissionProgressSetSource(const GmMissionProgressSource* source);  // null removes it

const unsigned GM_PROGRESS_MAX = 2048;
// The bar's value for a record's fraction: none below 0.
unsigned GmProgressBarValue(float value);

// The shown value of a bar that follows its target as a critically damped
// spring over the smoothing time.
struct GmProgressSpring {
    float shown, target, velocity;
};
void GmProgressSmooth(GmProgressSpring* spring, float seconds, float smoothingTime);

// The items' lower-left corners in a panel of this size, in child order:
// wider than tall, horizontal bars (orientation 0) at its left or right
// edge, stacked 3 apart upward from its bottom in the lower half, else
// downward from its top; otherwise vertical bars (orientation 1) 2 apart,
// rightward from its left edge in the left half, else leftward from its
// right edge. sizes are the items' measures in that orientation.
unsigned GmProgressOrientation(FrameVec2 panel);
void GmProgressLayOut(FrameVec2 panel, bool lowerHalf, bool leftHalf, const FrameVec2 sizes[], unsigned count,
                      FrameVec2 out[]);
