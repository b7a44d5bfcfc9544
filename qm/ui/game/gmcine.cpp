// The cinematic overlay: its children made and removed on the cinematic
// client's notifications, and their places over the view.
#include "qm/ui/game/gmcine.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/cinematic/cli/cinematiccli.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmlabel.h"

namespace {

const unsigned BUTTON_STYLE = 0x222100, BAR_STYLE = 0x100, FADE_STYLE = 0x80, SKIP_COUNT_STYLE = 0x101;
const unsigned SUBTITLE_STYLE = 0x100, SUBTITLE_TEXT_STYLE = 11, SUBTITLE_EFFECT = 16;
const int DEPTH_BUTTON = 2, DEPTH_BAR = 1, DEPTH_FADE = -1, DEPTH_LABEL = 0, DEPTH_TEXT = 2;
const unsigned TEXT_SKIP = 755, TEXT_SKIP_COUNT = 756, TEXT_TITLE = 47340, TEXT_SUBTITLE = 47341;
const float TITLE_SECONDS = 5000;  // until the cinematic ends
const float END_FADE_SECONDS = 0.5f;
const uint32_t BLACK = 0xFF000000;
const unsigned TIMER_SUBTITLE = 0;
const float PICTURE_ASPECT = 1.85f;

// Create registers the overlay for these ids, and GmCinematicEffectsProc has a case for each of
// them. A new notification needs an entry in both places.
const unsigned NOTIFICATIONS[] = {CINEMATIC_MSG_SKIP_COUNT,   CINEMATIC_MSG_BEGIN,    CINEMATIC_MSG_SUBTITLE,
                                  CINEMATIC_MSG_TITLE,        CINEMATIC_MSG_BARS,     CINEMATIC_MSG_END,
                                  CINEMATIC_MSG_SKIP_DISABLE, CINEMATIC_MSG_FADE_OUT, CINEMATIC_MSG_FADE_IN,
                                  CINEMATIC_MSG_REKEY};

// One per overlay, owned through the frame's param word from create to destroy. The children are
// not kept here but looked up by code each time, so a child that is already gone is simply not
// found.
struct Effects {
    FrameId frame;
    uint32_t resumed;  // of the running cinematic
};

Effects* Object(const FrameMsgHdr* hdr) {
    Effects* e = (Effects*)*hdr->param;
    ASSERT_TEXT(e, "ptr");
    return e;
}

// The whole of a texture of one colour on an image control.
void SetColour(FrameId image, uint32_t colour) {
    // A new texture is made on each call. The handle is closed here once the control has been
    // given the texture, or every fade would leave one open.
    HGrTexture texture = GrTextureCreateSolid(colour);
    CtlImgSetImage(image, texture, {1, 1}, {0, 0}, {1, 1});
    if (texture)
        HandleClose(HandleToRec(texture));
}

// Returns a null id when the child could not be made, which most callers test before they go on
// with it.
FrameId Make(FrameId overlay, unsigned style, unsigned code, FrameProc proc, uintptr_t param, int depth) {
    const FrameId child = FrameCreate(overlay, style, code, proc, param);
    if (child)
        FrameSetDepthLayer(child, depth);
    return child;
}

// The bottom bar stands for the pair: both are made and destroyed together, so its presence tells
// whether the bars are up. Asking for the state they are already in does nothing, as when a bars
// notification follows Begin.
void SetBars(const Effects& e, bool show) {
    const FrameId bottom = FrameGetChild(e.frame, GMCINE_CHILD_IMAGE_BAR_BOTTOM);
    if (show) {
        if (bottom)
            return;
        for (unsigned code : {GMCINE_CHILD_IMAGE_BAR_BOTTOM, GMCINE_CHILD_IMAGE_BAR_TOP}) {
            ASSERT_TEXT(code == GMCINE_CHILD_IMAGE_BAR_BOTTOM || !FrameGetChild(e.frame, code),
                        "!FrameGetChild(m_frameId, CHILD_IMAGE_BAR_TOP)");
            if (const FrameId bar = Make(e.frame, BAR_STYLE, code, CtlImgProc, 0, DEPTH_BAR))
                SetColour(bar, BLACK);
        }
        return;
    }
    if (!bottom)
        return;
    const FrameId top = FrameGetChild(e.frame, GMCINE_CHILD_IMAGE_BAR_TOP);
    ASSERT_TEXT(top, "barTopFrameId");
    FrameDestroy(bottom);
    FrameDestroy(top);
}

// Covers the view with the colour, over the given seconds or at once when they are 0 or less. The
// image is made on first use and then kept, so a later fade only recolours it.
void Fade(const Effects& e, uint32_t colour, float seconds) {
    FrameId image = FrameGetChild(e.frame, GMCINE_CHILD_IMAGE_FADE);
    if (!image) {
        image = Make(e.frame, FADE_STYLE, GMCINE_CHILD_IMAGE_FADE, CtlImgProc, 0, DEPTH_FADE);
        // A new image starts transparent, so it does not cover the view before the fade has begun.
        FrameSetOpacity(image, 0);
    }
    SetColour(image, colour);
    if (seconds > 0) {
        FrameFadeOpacity(image, 0, 1, seconds, 0);
    } else {
        FrameSetOpacity(image, 1);
        FrameFadeOpacity(image, 1, 1, 0, FRAME_FADE_FROM_SOURCE);
    }
}

// Serves the timer, the next subtitle and the end of the cinematic, and copes with no subtitle
// being shown. The timer goes too, or one started for an old subtitle would take away its
// successor early.
void RemoveSubtitle(const Effects& e) {
    if (const FrameId subtitle = FrameGetChild(e.frame, GMCINE_CHILD_TEXT_SUBTITLE))
        FrameDestroy(subtitle);
    FrameKillTimer(e.frame, TIMER_SUBTITLE);
}

void ShowTitle(const Effects& e, const wchar_t* title, const wchar_t* subtitle, float seconds) {
    const GmLabelRequest request = {title, subtitle, 0, seconds, 0};
    if (const FrameId label = GmLabelShow(e.frame, GMCINE_CHILD_LABEL, &request))
        FrameSetDepthLayer(label, DEPTH_LABEL);
}

// Makes the children that last as long as the cinematic. It must be paired with End: a second
// Begin without it finds the skip button still there and asserts.
void Begin(Effects* e, uint32_t resumed) {
    ASSERT_TEXT(!FrameGetChild(e->frame, GMCINE_CHILD_BUTTON_SKIP), "!FrameGetChild(m_frameId, CHILD_BUTTON_SKIP)");
    Make(e->frame, BUTTON_STYLE, GMCINE_CHILD_BUTTON_SKIP, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_SKIP), DEPTH_BUTTON);
    ASSERT_TEXT(!FrameGetChild(e->frame, GMCINE_CHILD_TEXT_SKIP_COUNT), "!FrameGetChild(m_frameId, CHILD_TEXT_SKIP_COUNT)");
    // Hidden until SkipCount brings a first number other than zero.
    if (const FrameId count = Make(e->frame, SKIP_COUNT_STYLE, GMCINE_CHILD_TEXT_SKIP_COUNT, CtlTextProc, 0, DEPTH_TEXT))
        FrameShow(count, false);
    SetBars(*e, true);
    // A resumed cinematic gets neither the opening black nor the title; any other starts under
    // full black, which stays until a fade notification or End lifts it.
    if (!resumed) {
        Fade(*e, BLACK, 0);
        ShowTitle(*e, TextEncodeId(TEXT_TITLE), TextEncodeId(TEXT_SUBTITLE), TITLE_SECONDS);
    }
    // End needs this to know whether Begin showed a title.
    e->resumed = resumed;
}

// Takes down what Begin made and any subtitle. Both skip children must exist, so an end without a
// begin asserts.
void End(Effects* e) {
    const FrameId skip = FrameGetChild(e->frame, GMCINE_CHILD_BUTTON_SKIP);
    const FrameId count = FrameGetChild(e->frame, GMCINE_CHILD_TEXT_SKIP_COUNT);
    ASSERT_TEXT(skip, "skipFrameId");
    ASSERT_TEXT(count, "skipCountFrameId");
    FrameDestroy(skip);
    FrameDestroy(count);
    SetBars(*e, false);
    RemoveSubtitle(*e);
    if (const FrameId image = FrameGetChild(e->frame, GMCINE_CHILD_IMAGE_FADE))
        FrameFadeOpacity(image, 1, 0, END_FADE_SECONDS, 0);  // the image stays for the next fade
    // Begin's title is given far longer than a cinematic lasts, so it has to be removed here.
    // After a resumed cinematic, for which Begin showed none, a label is left alone.
    if (!e->resumed)
        if (const FrameId label = FrameGetChild(e->frame, GMCINE_CHILD_LABEL))
            FrameDestroy(label);
}

void SkipCount(const Effects& e, const uint32_t words[2]) {
    const FrameId count = FrameGetChild(e.frame, GMCINE_CHILD_TEXT_SKIP_COUNT);
    if (!count) {
        LogPrintf(LOG_ERROR, "GmCinematic: a skip count without a cinematic dropped");
        return;
    }
    const TextParam params[] = {{TEXT_PARAM_NUM1, words[0]}, {TEXT_PARAM_NUM1 + 1, words[1]}, {}};
    CtlTextSetCodedText(count, TextEncodeParams(TEXT_SKIP_COUNT, params));
    // A first number of 0 hides the text again.
    FrameShow(count, words[0] != 0);
    // The new text may have another width, and Layout centres it by its measured size.
    FrameInvalidateLayout(e.frame);
}

// The records of the notifications, as the cinematic client raises them.
struct SubtitleMsg {
    // Null only takes away the subtitle that is shown.
    const wchar_t* text;
    uint32_t ms;
};
struct TitleMsg {
    const wchar_t* title;
    const wchar_t* subtitle;
    uint32_t ms;
};
// Used by the fade that brings the colour in; the one that takes it away carries a bare float of
// seconds.
struct FadeMsg {
    float seconds;
    uint32_t colour;
    uint32_t operation;  // the image control shows the colour as it is
};

template <typename T>
const T& Record(const void* p1) {
    // The size comes from the broadcast being handled, so this works only inside a notification's
    // case. A longer record passes. The result refers to the sender's memory, not to a copy, and
    // must not be kept.
    ASSERT(p1 && FrameGetBroadcastBytes() >= sizeof(T));
    return *(const T*)p1;
}
void Subtitle(const Effects& e, const SubtitleMsg& m) {
    // The old subtitle goes first, as both use the same child code, and its timer with it.
    RemoveSubtitle(e);
    if (!m.text)
        return;
    const FrameId subtitle = Make(e.frame, SUBTITLE_STYLE, GMCINE_CHILD_TEXT_SUBTITLE, CtlTextMlProc, 0, DEPTH_TEXT);
    if (!subtitle)
        return;
    FrameSetTextStyle(subtitle, SUBTITLE_TEXT_STYLE);
    CtlTextMlSetStyle(subtitle, SUBTITLE_EFFECT);
    CtlTextMlSetCodedText(subtitle, m.text);
    // Milliseconds to seconds: 2500 gives 2.5. When the time is up, the timer's message removes
    // the subtitle.
    FrameSetTimer(e.frame, TIMER_SUBTITLE, (float)m.ms / 1000);
}

// A child measured within a box and put at a point; a missing one is skipped.
void Place(FrameId overlay, unsigned code, FrameVec2 limit, FrameVec2 (*at)(FrameVec2 size, float w, float h, float bar),
           float w, float h, float bar) {
    const FrameId child = FrameGetChild(overlay, code);
    if (!child)
        return;
    const FrameVec2 size = FrameMeasure(child, limit);
    // The place depends on the measured size, so it is worked out by a function. The lambdas
    // passed in must capture nothing to convert to a plain function pointer, which is why w, h and
    // bar are handed through.
    FrameSetRect(child, at(size, w, h, bar), size);
}

// The bars' height comes from the root frame, as in GmCinematicGetBarMargins, so both agree; the
// places come from the overlay's own size. With both at 1920 by 1080 a bar is 67.5 high, the
// bottom one at y 0 and the top one at 1012.5.
void Layout(FrameId overlay, float w, float h) {
    const FrameVec2 root = FrameGetRootSize();
    const float bar = GmCinematicBarHeight(root.x, root.y);
    for (unsigned code : {GMCINE_CHILD_IMAGE_BAR_BOTTOM, GMCINE_CHILD_IMAGE_BAR_TOP})
        if (const FrameId image = FrameGetChild(overlay, code))
            FrameSetRect(image, {0, code == GMCINE_CHILD_IMAGE_BAR_TOP ? h - bar : 0}, {w, bar});
    if (const FrameId fade = FrameGetChild(overlay, GMCINE_CHILD_IMAGE_FADE))
        FrameSetRect(fade, {0, 0}, {w, h});
    // The frames' y grows upward: the bottom bar is at 0.
    Place(overlay, GMCINE_CHILD_BUTTON_SKIP, {w, bar}, [](FrameVec2 s, float w, float, float) { return FrameVec2{w - s.x, 0}; },
          w, h, bar);
    // Centred in the top bar, with the bar's size as the limit.
    Place(overlay, GMCINE_CHILD_TEXT_SKIP_COUNT, {w, bar},
          [](FrameVec2 s, float w, float h, float bar) { return FrameVec2{w / 2 - s.x / 2, h - bar / 2 - s.y / 2}; }, w, h,
          bar);
    // Centred in the bottom bar, which it shares with the skip button in the right corner; the
    // limit of 0.8 of the width keeps at least a tenth free on each side.
    Place(overlay, GMCINE_CHILD_TEXT_SUBTITLE, {0.8f * w, bar},
          [](FrameVec2 s, float w, float, float bar) { return FrameVec2{w / 2 - s.x / 2, bar / 2 - s.y / 2}; }, w, h, bar);
}

void Create(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    Effects* e = new Effects{hdr->frameId, 0};
    *hdr->param = (uintptr_t)e;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    // Covers the world from the start, before any notification has arrived.
    if (hdr->styles & GMCINE_STYLE_BLACK)
        Fade(*e, BLACK, 0);
    for (unsigned id : NOTIFICATIONS)
        FrameRegisterBroadcast(hdr->frameId, id);
}

}  // namespace

float GmCinematicBarHeight(float width, float height) {
    // Both bars together. At 1920 by 1080 a 1.85:1 picture would leave 42.2, so the floor of 135
    // holds and each bar is 67.5. At 1000 by 1000 it leaves 459.5, or 229.7 each. At 600 by 1000
    // it would leave 675.7, which is capped at 500, or 250 each.
    const float total = std::max(height * 0.125f, std::min(height - width / PICTURE_ASPECT, height * 0.5f));
    return total * 0.5f;
}

void GmCinematicGetBarMargins(float margins[4]) {
    const FrameVec2 root = FrameGetRootSize();
    const float bar = GmCinematicBarHeight(root.x, root.y);
    margins[0] = 0;
    margins[1] = bar;
    margins[2] = 0;
    margins[3] = bar;
}

// The notifications carry their data in two ways: begin and bars have the value in p1 itself,
// while the skip count, subtitle, title and fades have p1 point to a record, which Record checks.
int GmCinematicEffectsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr); return 0;
    case FRAME_MSG_FILL: return 0;  // no background: the world shows through
    case FRAME_MSG_DESTROY:
        delete Object(hdr);
        *hdr->param = 0;
        return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.childId == GMCINE_CHILD_BUTTON_SKIP && n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // One click sends one request: the button stays disabled until End destroys it, and
            // the next Begin makes a new one.
            FrameEnable(FrameGetChild(hdr->frameId, GMCINE_CHILD_BUTTON_SKIP), false);
            CinematicCliRequestSkip();
        }
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        Layout(hdr->frameId, m.clientWidth, m.clientHeight);
        return 0;
    }
    case FRAME_MSG_TIMER:
        if (((const FrameMsgTimer*)p1)->code == TIMER_SUBTITLE)
            RemoveSubtitle(*Object(hdr));
        return 0;
    case CINEMATIC_MSG_BEGIN: Begin(Object(hdr), (uint32_t)(uintptr_t)p1); return 0;
    case CINEMATIC_MSG_END: End(Object(hdr)); return 0;
    case CINEMATIC_MSG_SKIP_COUNT: SkipCount(*Object(hdr), &Record<uint32_t[2]>(p1)[0]); return 0;
    case CINEMATIC_MSG_SUBTITLE: Subtitle(*Object(hdr), Record<SubtitleMsg>(p1)); return 0;
    case CINEMATIC_MSG_TITLE: {
        const TitleMsg& m = Record<TitleMsg>(p1);
        ShowTitle(*Object(hdr), m.title, m.subtitle, (float)m.ms / 1000);
        return 0;
    }
    // Any value but null shows the bars.
    case CINEMATIC_MSG_BARS: SetBars(*Object(hdr), p1 != nullptr); return 0;
    case CINEMATIC_MSG_SKIP_DISABLE:
        if (const FrameId skip = FrameGetChild(hdr->frameId, GMCINE_CHILD_BUTTON_SKIP))
            FrameEnable(skip, false);
        return 0;
    // Out and in speak of the colour, not of the picture: this fades the image away and uncovers
    // the world, the next case lays the colour over it. Without an image there is nothing to fade.
    case CINEMATIC_MSG_FADE_OUT:
        if (const FrameId image = FrameGetChild(hdr->frameId, GMCINE_CHILD_IMAGE_FADE))
            FrameFadeOpacity(image, 1, 0, Record<float>(p1), 0);
        return 0;
    case CINEMATIC_MSG_FADE_IN: {
        const FadeMsg& m = Record<FadeMsg>(p1);
        Fade(*Object(hdr), m.colour, m.seconds);
        return 0;
    }
    case CINEMATIC_MSG_REKEY: FrameUnregisterAllKeys(hdr->frameId); return 0;
    default: return FrameDefProc(hdr, p1, p2);
    }
}
