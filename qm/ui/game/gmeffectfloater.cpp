// The effect floater: a skill's icon zooming in along its key-frame tracks,
// which tells its parent when it has finished; and what the effect icons
// share of it and of their tips.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frmdraw.h"
#include "base/rtl/handle.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/gmeffect.h"
#include "qm/ui/ui.h"

namespace {

// Plays a short key-frame animation of a skill's icon and reports its end once. Creation copies
// the caller's tracks, turning delays into absolute times; each tick then advances the clock,
// samples the tracks and asks for a redraw, which draws from the latest samples. At the end the
// floater notifies its parent but does not destroy itself: the icon answers through the shared end
// function, which shows the icon's own image again and destroys the floater.
const unsigned FLOATER_STYLE = 0x1080;
// Tested on the icon that owns the floater, to pick the smaller zoom. The same bit within
// FLOATER_STYLE sits on the floater itself, where Build takes it to mean that the tracks are
// fractions of a size.
const unsigned SMALL_ICON_STYLE = 0x1000;
const unsigned LAYER = 5;

struct Floater {
    FrameId frame;
    float elapsed, duration;
    // 0 means that no reference is held in the image cache: Build then draws nothing and the
    // destroy case releases nothing.
    uint32_t iconFileId;
    FrameRect image;
    FrameVec2 scale;
    CGmFloaterTrack opacity, positionX, positionY, zoom;
    float shownOpacity, x, y, factor;
};

Floater* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (Floater*)*hdr->param : nullptr;
}

void Evaluate(Floater* f) {
    f->shownOpacity = f->opacity.Evaluate(f->elapsed);
    f->x = f->positionX.Evaluate(f->elapsed);
    f->y = f->positionY.Evaluate(f->elapsed);
    f->factor = f->zoom.Evaluate(f->elapsed);
    FrameSetOpacity(f->frame, f->shownOpacity);
    FrameInvalidateContent(f->frame);
}

void Create(const FrameMsgHdr* hdr, const GmFloaterCreate* c) {
    ASSERT_TEXT(c, "msg.createParam");
    ASSERT_TEXT(!*hdr->param, "!obj");
    ASSERT_TEXT(c->opacity && c->opacityCount && c->position && c->positionCount && c->scaleKeys && c->scaleCount,
                "track && keys");
    ASSERT_TEXT(c->image.x1 > c->image.x0 && c->image.y1 > c->image.y0, "MathRectIsValid(rect)");
    // The plain members start unset, so whatever Evaluate reads has to be filled in before the
    // call at the end. The destroy case pairs this with an explicit destructor call and
    // ExeHeapFree.
    Floater* f = new (ExeHeapAlloc(sizeof(Floater), 0, __FILE__, __LINE__)) Floater;
    *hdr->param = (uintptr_t)f;
    f->frame = hdr->frameId;
    f->elapsed = 0;
    f->image = c->image;
    f->scale = c->scale;
    f->opacity.Load(c->opacity, c->opacityCount);
    f->zoom.Load(c->scaleKeys, c->scaleCount);
    // A track holds single numbers, so the position is split in two. Both get the same times,
    // which is why the duration below needs the length of the x track only.
    TArray<GmFloaterKey> xs, ys;
    for (unsigned i = 0; i < c->positionCount; ++i) {
        xs.Add({c->position[i].time, c->position[i].curve, c->position[i].x});
        ys.Add({c->position[i].time, c->position[i].curve, c->position[i].y});
    }
    f->positionX.Load(xs.Ptr(), xs.Count());
    f->positionY.Load(ys.Ptr(), ys.Count());
    f->duration = std::fmax(0.0f, std::fmax(f->opacity.Length(), std::fmax(f->positionX.Length(), f->zoom.Length())));
    f->iconFileId = c->skill ? UiGetSkillIcon(c->skill) : 0;
    if (f->iconFileId && SkillImageCache())
        SkillImageCache()->AddRef(f->iconFileId, nullptr);
    else
        f->iconFileId = 0;
    FrameSetMouseFlags(f->frame, 0, ~0u);
    FrameRegisterBroadcast(f->frame, FRAME_MSG_TICK);
    Evaluate(f);
}

void Tick(Floater* f, float seconds) {
    f->elapsed += seconds;
    const bool finished = f->elapsed >= f->duration;
    // Cut back so that the animation rests exactly on its last keys.
    if (finished)
        f->elapsed = f->duration;
    Evaluate(f);
    if (!finished)
        return;
    // Comes before the notification, because the parent's handler may destroy this frame; f must
    // not be touched after that.
    FrameUnregisterBroadcast(f->frame, FRAME_MSG_TICK);
    FrameNotify(f->frame, GM_EFFECT_NOTIFY_ACTIVATE, 0, nullptr);
}

void Build(const Floater* f, unsigned styles, const FrameMsgBuildContent& build) {
    if (!(build.invalidLayers & 1u << LAYER) || !f->iconFileId)
        return;
    FrameVec2 size = {f->factor * f->scale.x, f->factor * f->scale.y}, centre = {f->x, f->y};
    // With a size of 52 by 52, a factor of 4 and a centre of 0.5 give a square of 208 around 26,
    // so it reaches from -78 to 130, well beyond the icon.
    if (styles & 0x1000) {
        FrameVec2 parent;
        FrameGetGeometry(f->frame, nullptr, &parent, nullptr, nullptr);
        size = {size.x * parent.x, size.y * parent.y};
        centre = {centre.x * parent.x, centre.y * parent.y};
    }
    const FrameRect r = {build.frame.x0 + centre.x - size.x / 2, build.frame.y0 + centre.y - size.y / 2,
                         build.frame.x0 + centre.x + size.x / 2, build.frame.y0 + centre.y + size.y / 2};
    HGrTexture icon = SkillImageCache()->Get(f->iconFileId);
    if (!icon)
        return;
    // A sixteenth is cut off each side: of an image 0..1 the part from 0.0625 to 0.9375 is drawn.
    const float inset = 1.0f / 16;
    const float w = f->image.x1 - f->image.x0, h = f->image.y1 - f->image.y0;
    FrameAddTexture(f->frame, r, icon, {f->image.x0 + inset * w, f->image.y0 + inset * h},
                    {w * (1 - 2 * inset), h * (1 - 2 * inset)}, LAYER);
    HandleCloseSafe(HandleToRec(icon));
}

// The monitor's zoom-in: fades in over 0.2 s while it grows to four times
// the icon (1.6 for a small one), then shrinks to the icon in 0.3 s.
const GmFloaterKey FADE[] = {{0, 0, 0}, {0.2f, 3, 1}};
const GmFloaterPosKey CENTRE[] = {{0, 0, 0.5f, 0.5f}};
// The delays add up to keys at 0, 0.2 and 0.5 s. Halfway through the shrinking, at 0.35 s, the
// factor is still 4 - 3 * 0.125 = 3.625.
const GmFloaterKey ZOOM[] = {{0, 0, 0.25f}, {0.2f, 3, 4}, {0.3f, 2, 1}};
const GmFloaterKey ZOOM_SMALL[] = {{0, 0, 0.25f}, {0.2f, 3, 1.6f}, {0.3f, 2, 1}};

}  // namespace

float GmFloaterCurve(uint32_t curve, float a, float b, float t) {
    switch (curve) {
    case 1: return a + (b - a) * t;
    case 2: return a + (b - a) * t * t * t;
    case 3: return a + (b - a) * std::cbrt(t);
    default: return a;
    }
}

void CGmFloaterTrack::Load(const GmFloaterKey keys[], unsigned count) {
    ASSERT_TEXT(keys && count, "track && keys");
    m_keys.SetCount(0);
    float time = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (i)
            time += keys[i].time;
        m_keys.Add({time, i ? keys[i].curve : 0, keys[i].value});
    }
}

float CGmFloaterTrack::Length() const {
    return m_keys.Count() ? m_keys[m_keys.Count() - 1].time : 0;
}

float CGmFloaterTrack::Evaluate(float time) const {
    ASSERT(m_keys.Count());
    // Finds the first key strictly later than the time. For times from 0 on, the key before it is
    // not later than the time, so the divisor is above 0 even when keys have no delay between
    // them. The later key's curve shapes the stretch leading to it.
    for (unsigned i = 1; i < m_keys.Count(); ++i)
        if (m_keys[i].time > time) {
            const GmFloaterKey &a = m_keys[i - 1], &b = m_keys[i];
            return GmFloaterCurve(b.curve, a.value, b.value, (time - a.time) / (b.time - a.time));
        }
    return m_keys[m_keys.Count() - 1].value;
}

void GmEffectPlayFloater(FrameId icon, unsigned floaterCode, FrameId image, SkillId skill, int depth) {
    if (FrameGetChild(icon, floaterCode))
        return;
    const bool small = FrameTestStyles(icon, SMALL_ICON_STYLE) != 0;
    FrameShow(image, false);
    const GmFloaterCreate create = {skill, {0, 0, 1, 1}, {1, 1}, FADE, 2, CENTRE, 1, small ? ZOOM_SMALL : ZOOM, 3};
    // The record may live on the stack, since creation copies the keys it points to. If no floater
    // comes up, nothing would ever end it, so the hidden image is shown again at once.
    if (const FrameId floater = FrameCreate(icon, FLOATER_STYLE, floaterCode, GmEffectFloaterProc, (uintptr_t)&create))
        FrameSetDepthLayer(floater, depth);
    else
        FrameShow(image, true);
}

void GmEffectEndFloater(FrameId icon, unsigned floaterCode, FrameId image) {
    FrameShow(image, true);
    if (const FrameId floater = FrameGetChild(icon, floaterCode))
        FrameDestroy(floater);
}

void GmEffectPlaceTip(FrameId icon, unsigned placement) {
    unsigned owner, tip;
    GmEffectGetTipAnchors(placement, &owner, &tip);
    FrameUpdateTip(icon, owner, tip, {0, 0});
}

int GmEffectFloaterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Floater* f = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr, p1 ? (const GmFloaterCreate*)*(const uintptr_t*)p1 : nullptr); break;
    case FRAME_MSG_DESTROY:
        if (f) {
            if (f->iconFileId && SkillImageCache())
                SkillImageCache()->Release(f->iconFileId);
            f->~Floater();
            ExeHeapFree(f);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_TICK:
        if (f && p1)
            Tick(f, *(const float*)p1);
        return 0;
    case FRAME_MSG_BUILD_CONTENT:
        if (f)
            Build(f, hdr->styles, *(const FrameMsgBuildContent*)p1);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
