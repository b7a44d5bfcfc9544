// The quest effect: a frame of its own over the quest sign that flashes two
// orange rings for a second, turning opposite ways as they swell and
// shrink, and then destroys itself. The compass makes it for a new quest
// target; it takes no mouse input.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/smoothdamp.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grxform.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

const unsigned RING_FILE = 111831, LAYER = 4;
const float SECONDS = 1.0f, SMOOTH_SECONDS = 0.5f, OUTER = 1.65f, PI = 3.14159265f;
const uint32_t ORANGE = 0xFF8019;

// State of one effect, owned by its frame through the user data: made on the create message, freed
// on destroy.
struct Effect {
    float scale;
    SmoothDampFloat size;
    float age;
    float width, height;  // of the frame, at the last build
    HGrModel rings[2];
    uint32_t colour;
};

Effect* Get(FrameId frame) {
    return (Effect*)FrameGetUserData(frame);
}

// Centres a ring in the frame, turns it and scales it. The quad runs from -1 to 1, so scale is
// half the drawn width.
void Place(HGrModel ring, const Effect& e, float scale, float angle) {
    if (!ring)
        return;
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {e.width / 2, e.height / 2, 0});
    GrTransformRotate(GR_TRANSFORM_WORLD, angle, {0, 0, -1});
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    GrModelSetWorldTransform(ring, 0);
    GrModelSetColor(ring, e.colour);
}

// False once its second is over.
bool Render(Effect* e, float seconds) {
    // age runs on past the second to end the effect, while k stops at it so that the last frame
    // drawn stays in range.
    e->age += seconds;
    const float k = std::min(e->age, SECONDS);
    // Swells during the first half second, then shrinks towards almost nothing. The size trails
    // its target because it is smoothed.
    e->size.m_target = k < 0.5f ? 1.0f : 0.0001f;
    e->size.Update(seconds);
    // Fades in over the first tenth of a second and out over the last: k = 0.05 and k = 0.95 both
    // give one half. At full strength alpha is floor(0.85 * 255) = 216.
    const float fade = k <= 0.1f ? k / 0.1f : k <= 0.9f ? 1.0f : 1.0f - (k - 0.9f) / 0.1f;
    const unsigned alpha = (unsigned)std::floor(std::clamp(fade, 0.0f, 1.0f) * 0.85f * 255);
    e->colour = alpha << 24 | ORANGE;
    const float s = e->scale * e->size.m_current;
    // Over the second this ring turns 0.9 pi one way and the larger one 1.5 pi the other.
    Place(e->rings[0], *e, s, -k * PI * 3 / 5 * 1.5f);
    Place(e->rings[1], *e, s * OUTER, k * PI * 1.5f);
    return e->age <= SECONDS;
}

}  // namespace

int CompassQuestEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId frame = hdr->frameId;
    Effect* e = frame ? Get(frame) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!e, "!obj");
        // p1 points to the creation parameter, itself a pointer to the scale. A null one selects
        // the default size.
        const float* scale = *(const float* const*)p1;
        e = new Effect{scale ? *scale : COMPASS_QUEST_EFFECT_SIZE, {SMOOTH_SECONDS, 0.0001f, 0.0001f, 0}, 0, 0, 0, {}, 0};
        const float unit[4] = {-1, -1, 1, 1};
        for (HGrModel& ring : e->rings)
            ring = CompassQuadModel(unit, RING_FILE, 0, GR_TEXOP_ADD_ALPHA, 0x19A, 0);
        FrameSetUserData(frame, (uintptr_t)e);
        FrameRegisterBroadcast(frame, FRAME_MSG_RENDER);
        FrameSetMouseFlags(frame, 0, ~0u);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        if (e) {
            for (HGrModel ring : e->rings)
                if (ring)
                    GrModelClose(ring);
            delete e;
            // Cleared so that any later message finds no effect and is ignored instead of reaching
            // freed memory.
            FrameSetUserData(frame, 0);
        }
        return 0;
    case FRAME_MSG_BUILD_CONTENT:
        if (e) {
            const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
            // Render centres the rings by this size, so it is taken afresh at each build.
            e->width = build.frame.x1 - build.frame.x0, e->height = build.frame.y1 - build.frame.y0;
            for (HGrModel ring : e->rings)
                if (ring)
                    FrameAddModels(frame, 1, &ring, LAYER);
        }
        return 0;
    case FRAME_MSG_RENDER:
        // e must not be used after this call, since the destroy message deletes it.
        if (e && !Render(e, *(const float*)p1))
            FrameDestroy(frame);
        return 0;
    default: return FrameDefProc(hdr, p1, p2);
    }
}

// Returns false and leaves both outputs alone when the frame has no effect.
bool CompassQuestEffectGetLook(FrameId frame, float* size, uint32_t* colour) {
    const Effect* e = frame ? Get(frame) : nullptr;
    if (!e)
        return false;
    *size = e->size.m_current;
    *colour = e->colour;
    return true;
}
