// The fade of props that stand between the camera and what it looks at: a
// prop that hides the target waits 1.5 s after it was last fully shown, then
// fades to 20 % at 2 a second; once free it waits half a second and comes
// back at 4 a second.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grmodel.h"
#include "engine/map/props/propsint.h"

namespace {

const float FADE_OUT_RATE = 2;
const float FADE_IN_RATE = 4;
const float FADED = 0.2f;
const float SHOWN_WAIT = 1.5f;
const float FREE_WAIT = 0.5f;
const float LOW_PROP = 36;  // props no taller never fade

bool Occluded(const Props* props, const PropsProp* prop) {
    const float circle[3] = {prop->position[0], prop->position[1], prop->modelData->radius};
    float t1, t2;
    if (!MathIntersectSegmentCircle(circle, props->camera, props->viewVector, &t1, &t2))
        return false;
    const Coord3f origin{props->camera[0], props->camera[1], props->camera[2]};
    const Coord3f direction{props->viewUnit[0], props->viewUnit[1], props->viewUnit[2]};
    for (unsigned i = prop->grIndex; i < prop->grIndex + prop->grCount; ++i) {
        float distance = props->viewDistance;
        if (GrModelIntersectRay(props->grModels[i], origin, direction, 0.01f, &distance, 0))
            return true;
    }
    return false;
}

}  // namespace

bool PropsFadeStep(float* opacity, float* timer, bool occluded, float seconds) {
    const float before = *opacity;
    if (occluded) {
        if (*timer == 0)
            *opacity = MathMax(*opacity - FADE_OUT_RATE * seconds, FADED);
        else
            *timer = MathMax(*timer - seconds, 0);
    } else if (*timer < FREE_WAIT) {
        *timer = MathMin(*timer + seconds, FREE_WAIT);
    } else {
        *opacity += FADE_IN_RATE * seconds;
        if (*opacity >= 1) {
            *opacity = 1;
            *timer = SHOWN_WAIT;
        }
    }
    return *opacity != before;
}

void PropsUpdateOpacity(Props* props, float seconds, PropsProp* prop) {
    bool occluded = false;
    const PropsModelData* data = prop->modelData;
    if (PropsFadeEnabled() && !(data->flags & PROPS_MODEL_NO_FADE) && data->height > LOW_PROP) {
        const float lengthSq = MathMagnitudeSq(props->viewUnit);
        if (!(lengthSq >= 0.8f && lengthSq <= 1.2f)) {
            // The caller's camera state: the fade waits for a usable one.
            if (!props->loggedBadView) {
                props->loggedBadView = true;
                LogPrintf(LOG_ERROR, L"Props: uVec=(%g,%g,%g) pos=(%g,%g,%g) dist=%g", props->viewUnit[0],
                          props->viewUnit[1], props->viewUnit[2], props->camera[0], props->camera[1],
                          props->camera[2], props->viewDistance);
            }
            return;
        }
        occluded = Occluded(props, prop);
    }
    if (PropsFadeStep(&prop->opacity, &prop->fadeTimer, occluded, seconds) && prop->model)
        ModelSetOpacity(prop->model, (unsigned)MathRoundToInt(prop->opacity * 255));
}
