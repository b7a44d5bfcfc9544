// The body-scale page: its label, the slider and the marker, placed beside
// the character whenever its height changed.
#include "qm/ui/game/charcreate/crbodyscale.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"
#include "qm/ui/pregame/uipregame.h"

namespace {

// Lets the player set the character's body scale with a vertical slider that stands beside the
// figure. The context holds the value: slider notifications write it there, and Sync copies it
// back to the slider after changes and when the page is shown. The position comes from the preview
// frame, which is asked for the figure's vertical span. While the page is visible, Track repeats
// that question on the render broadcast and calls Place when the top has moved enough.
const unsigned TEXT_LABEL = 418;
const unsigned CHILD_LABEL = 0, CHILD_SLIDER = 1, CHILD_MARKER = 2;
const int SCALE_MIN = -8, SCALE_MAX = 7;
const unsigned SLIDER_SOUND = 175332;

struct CCrBodyScale {
    CCrContext* context;
    FrameId frameId;
    float bottom, top;  // the extent last placed by
    bool placed;
};

CCrBodyScale* Obj(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CCrBodyScale*)*hdr->param;
}

// The property is a signed four-bit number: 0 to 7 stand for themselves and 8 to 15 for -8 to -1,
// so a raw 15 reads as -1.
int CurrentScale(const CCrContext* c) {
    const int raw = (int)CrContextGetProperty(c, CHAR_APPEARANCE_BODY_SCALE);
    return raw >= 8 ? raw - 16 : raw;
}

void Sync(const CCrBodyScale* b) {
    CtlSliderSetValue(FrameGetChild(b->frameId, CHILD_SLIDER), CurrentScale(b->context));
}

// The span is zeroed first, so a preview that does not answer gives 0, 0 instead of leftover stack
// values.
bool Extent(const CCrBodyScale* b, float span[2]) {
    span[0] = span[1] = 0;
    FrameSendMsg(CrContextGetPreviewFrame(b->context), PREGAME_MSG_GET_CREATE_SPAN, nullptr, span);
    return CrBodyScaleExtentValid(span[0], span[1]);
}

// Without a valid extent the slider is hidden and the label and marker keep their old places.
// Clearing placed tells Track that the slider still has to be positioned.
void Place(CCrBodyScale* b) {
    const FrameId slider = FrameGetChild(b->frameId, CHILD_SLIDER);
    float span[2];
    if (!Extent(b, span)) {
        FrameShow(slider, false);
        b->placed = false;
        return;
    }
    FrameShow(slider, true);
    b->placed = true;
    const FrameVec2 root = FrameGetRootSize();
    const float height = root.y;
    // The span is scaled by the root height to get pixels, and the width passed is half the root's
    // because the page covers just the right half.
    const CrBodyScalePlacement p =
        CrBodyScalePlace(CrBodyScaleToPixels(span[0], height), CrBodyScaleToPixels(span[1], height), root.x / 2);
    FrameSetRect(slider, p.sliderPos, p.sliderSize);
    FrameSetRect(FrameGetChild(b->frameId, CHILD_MARKER), p.markerPos, p.markerSize);
    const FrameId label = FrameGetChild(b->frameId, CHILD_LABEL);
    FrameSetRect(label, p.labelPos, FrameMeasureUnbounded(label));
}

// Runs on the render broadcast, so it compares tops before doing layout work. The new extent is
// recorded here, as Place does not store it.
void Track(CCrBodyScale* b) {
    float span[2];
    if (!Extent(b, span)) {
        Sync(b);
        Place(b);
        return;
    }
    if (CrBodyScaleNeedsPlace(b->top, span[1], b->placed ? 1.0f : 0.0f)) {
        b->bottom = span[0], b->top = span[1];
        Place(b);
    }
}

}  // namespace

int CrBodyScaleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!obj");
        CCrBodyScale* b = new (ExeHeapAlloc(sizeof(CCrBodyScale), 0, __FILE__, __LINE__))
            CCrBodyScale{CrPageContext(p1), hdr->frameId, 1, 1, false};
        *hdr->param = (uintptr_t)b;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameId label = FrameCreate(hdr->frameId, 0x24000, CHILD_LABEL, CtlTextProc,
                                          (uintptr_t)TextEncodeId(TEXT_LABEL), L"Label");
        FrameSetMouseFlags(label, 0, 0xFFFFFFFF);
        const FrameId slider =
            FrameCreate(hdr->frameId, CTL_SLIDER_STYLE_VERT, CHILD_SLIDER, CtlSliderProc, 0, L"ScaleSlider");
        CtlSliderSetRange(slider, SCALE_MIN, SCALE_MAX);
        const FrameId marker = FrameCreate(hdr->frameId, 0, CHILD_MARKER, FrameDefProc, 0, L"SliderMarker");
        FrameSetMouseFlags(marker, 0, 0xFFFFFFFF);
        Sync(b);
        FrameApplyForm(hdr->frameId, L"CharCreate-AppearanceBodyScale");
        // The right half of the screen.
        const FrameVec2 root = FrameGetRootSize();
        FrameSetRect(hdr->frameId, {root.x / 2, 0}, {root.x / 2, root.y});
        for (unsigned msg : {(unsigned)FRAME_MSG_RENDER, (unsigned)CR_MSG_APPEARANCE_CHANGED,
                             (unsigned)CR_MSG_SEX_CHANGED, (unsigned)CR_MSG_PROFESSION_CHANGED})
            FrameRegisterBroadcast(hdr->frameId, msg);
        return result;
    }
    case FRAME_MSG_DESTROY: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ExeHeapFree(Obj(hdr));
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.childId == CHILD_SLIDER &&
            (n.notifyId == CTL_SLIDER_NOTIFY_CHANGED || n.notifyId == CTL_SLIDER_NOTIFY_RELEASED)) {
            const int value = CtlSliderGetValue(n.frameId);
            CrContextSetProperty(Obj(hdr)->context, CHAR_APPEARANCE_BODY_SCALE, (unsigned)value);
            CrPlaySound(SLIDER_SOUND);
        }
        break;
    }
    case FRAME_MSG_SHOW:
        if (p1)
            Sync(Obj(hdr));
        break;
    case FRAME_MSG_LAYOUT: {
        CCrBodyScale* b = Obj(hdr);
        // Returns the recorded extent to its starting value, so the next Track compares against 1
        // and not against a top from before the layout.
        b->bottom = b->top = 1;
        Place(b);
        return 0;
    }
    case FRAME_MSG_RENDER:
        // The render message arrives as a broadcast, so a hidden page has to skip the work itself.
        if (FrameIsShown(hdr->frameId))
            Track(Obj(hdr));
        break;
    case CR_MSG_APPEARANCE_CHANGED:
    case CR_MSG_SEX_CHANGED:
    case CR_MSG_PROFESSION_CHANGED: Sync(Obj(hdr)); break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
