// The recharge clock: a wipe that uncovers its rectangle clockwise from
// 12 o'clock as the time passes, the covered part a fan of at most five
// triangles from the centre, refilled in place.
#pragma once

#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"

const unsigned GM_CLOCK_TRIANGLES_MAX = 5;

// A corner or edge point of the fan, in the rectangle's units (y up).
struct GmClockPoint {
    float x, y;
};

// The covered fan of a clock at elapsed of total seconds over {x0, y0, x1, y1}:
// its triangles (centre, then two border points each); 0 for a full turn.
unsigned GmClockFan(float elapsed, float total, const float rect[4],
                    GmClockPoint out[GM_CLOCK_TRIANGLES_MAX][3]);

class GmClock {
public:
    explicit GmClock(float seconds);
    ~GmClock();
    GmClock(const GmClock&) = delete;
    GmClock& operator=(const GmClock&) = delete;

    // elapsed must not exceed seconds (asserted).
    void Set(float elapsed, float seconds);
    // Whether time remains.
    bool Advance(float seconds);
    // A model of the clock's geometry over the rectangle, the frames' pass;
    // null without a device.
    HGrModel CreateModel(const float rect[4]);
    float Elapsed() const { return m_elapsed; }
    float Total() const { return m_total; }

private:
    void Rebuild();

    HGrDynaset m_dynaset = nullptr;
    float m_elapsed = 0;
    float m_rect[4] = {};
    float m_total;
};
