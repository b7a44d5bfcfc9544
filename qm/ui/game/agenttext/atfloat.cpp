// The live floaters, their sideways push, the plain texts' fade profile and
// the model floaters' size.
#include <cmath>

#include "qm/ui/game/agenttext/atfloat.h"

namespace {

TList<CAtFloat> s_floaters(&CAtFloat::m_floatLink);
bool s_pushLeft;  // flipped by every push; the first goes left

struct Motion {
    float travel, speed, fadeIn, fadeOut;
};
const Motion MOTIONS[2] = {{50, 40, 0.05f, 0.5f}, {50, 25, 0.25f, 0.75f}};

const float DISTANCE_SCALE = 3000000;

}  // namespace

void AtFloatPush(CAtFloat* floater, float gap) {
    s_pushLeft = !s_pushLeft;
    bool moved = false;
    for (CAtFloat* q = s_floaters.Head(); q;) {
        if (q == floater || !AtRectsOverlap(q->m_rect, floater->m_rect)) {
            q = s_floaters.Next(q);
            continue;
        }
        // By the overlap past q's left edge; moving right may take more
        // than one step past q, each at least as long as the last.
        const float a = floater->m_rect.x1 - q->m_rect.x0;
        const float dx = s_pushLeft ? -a : a;
        floater->m_offset.x += dx;
        floater->m_rect.x0 += dx;
        floater->m_rect.x1 += dx;
        floater->m_position.x = floater->m_rect.x0;
        moved = true;
        q = s_floaters.Head();
    }
    if (moved)
        floater->m_offset.x += s_pushLeft ? -gap : gap;
}

void CAtFloat::Start() {
    s_floaters.Link(this);
}

CAtFloat* AtFloaterHead() {
    return s_floaters.Head();
}

void AtFloatInit() {
    s_floaters.UnlinkAll();
}

void AtFloatShutdown() {
    while (CAtFloat* f = s_floaters.Head()) {
        if (f->m_slot)
            *f->m_slot = 0;
        delete f;
    }
}

unsigned AtFloaterCount() {
    unsigned n = 0;
    for (CAtFloat* f = s_floaters.Head(); f; f = s_floaters.Next(f))
        ++n;
    return n;
}

void AtFloatersUpdate(float seconds) {
    for (CAtFloat* f = s_floaters.Head(); f;) {
        CAtFloat* next = s_floaters.Next(f);
        if (!f->Update(seconds)) {
            // The frame's destroy deletes the object; one without a frame goes now.
            f->m_floatLink.Unlink();
            if (f->m_frame && FrameIsValid(f->m_frame))
                FrameDestroy(f->m_frame);
            else
                delete f;
        }
        f = next;
    }
}

unsigned AtFloatAlpha(unsigned row, float travelled) {
    const Motion& m = MOTIONS[row ? 1 : 0];
    const float p = travelled / m.travel;
    float alpha = 255;
    if (p < m.fadeIn)
        alpha = p * 255 / m.fadeIn;
    else if (p > m.fadeOut)
        alpha = (1 - p) * 255 / (1 - m.fadeOut);
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    return (unsigned)std::lround(alpha);
}

float AtModelFloatScale(unsigned floaterScale, float fontScale, float distanceSquared) {
    const float font = fontScale > 0 ? 1 / fontScale : 1;
    float s = (font < 1 ? font : 1) * ((float)(floaterScale > 100 ? 100 : floaterScale) / 100 * 0.8f + 0.7f);
    if (distanceSquared >= 0)
        s *= 1.1f - distanceSquared / DISTANCE_SCALE * 0.3f;
    return s > 0.5f ? s : 0.5f;
}
