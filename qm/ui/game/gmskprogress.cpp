// The skill progress widget: a skill's icon with its tip and a bar named
// after the skill that fills for the activation, ends full, or stops where
// it was halted; a flash over the icon marks the end (one arrow) and the
// halt (two).
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/controls/ctlprogress.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grmaterial.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/gmskillmonitor.h"
#include "qm/ui/game/gmskilltip.h"

namespace {

// Runs a frame that holds an optional skill icon, a progress bar and short-lived flash arrows, and
// is driven by messages from its owner. Setting a skill fills in icon, tip and caption; starting
// resets the bar and lets it run; ending or halting changes its skin, pulses it and flashes the
// arrows. A Progress record in the frame's param slot keeps the skill and which half of the screen
// the widget is in, and the latter decides how Layout arranges bar and tip. Clicks and the bar's
// completion are passed on to the owner as the widget's own notifications.
const unsigned ICON_STYLE = 0x100, BAR_STYLE = 0x100;
// The bar's skins: halted, ended, running.
const unsigned SKIN_HALTED = 0, SKIN_ENDED = 2, SKIN_RUNNING = 3;
const float FILL_RATE = 1000;  // milliseconds a second
const unsigned TIP_BELOW = 10, TIP_ABOVE = 3, TIP_ANCHOR = 3;

// The flash arrows (children 1..3): art, fade in to a peak, then out.
struct FlashArrow {
    unsigned art;
    float fadeIn, peak, fadeOut;
    int depth;
};
const FlashArrow ARROWS[3] = {{155927, 0.2f, 0.8f, 1.1f, 4}, {155929, 0.2f, 1.0f, 0.7f, 3}, {155931, 1.3f, 0.7f, 2.5f, 2}};
const unsigned ARROW_FIRST = 1, ARROW_ART_SIZE = 16, ARROW_LAYER = 5;
const FrameRect ARROW_INSETS = {8, 4, 8, 4};
const uint32_t ARROW_LAYER_FLAGS = 26;

// An arrow needs no owner once created: it fades in, a timer set to the same time starts the fade
// out, and that fade destroys the frame.
int FlashArrowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The param slot may be absent, and it holds 0 before creation and after destruction, so the
    // cases below check the row before using it.
    const FlashArrow* a = hdr->param ? (const FlashArrow*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // The row read at the top is still null during creation; it arrives here through the
        // create parameter.
        a = p1 ? (const FlashArrow*)*(const uintptr_t*)p1 : nullptr;
        ASSERT_TEXT(a, "createParam");
        *hdr->param = (uintptr_t)a;  // one of the constant rows: nothing to free
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        FrameFadeOpacity(hdr->frameId, 0, a->peak, a->fadeIn, FRAME_FADE_FROM_SOURCE);
        FrameSetTimer(hdr->frameId, 0, a->fadeIn);
        break;
    case FRAME_MSG_DESTROY: *hdr->param = 0; break;
    case FRAME_MSG_TIMER:
        if (a)
            FrameFadeOpacity(hdr->frameId, FrameGetOpacity(hdr->frameId), 0, a->fadeOut, FRAME_FADE_DESTROY);
        return 0;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // Adds the art only when its own layer is to be rebuilt. The shift binds tighter than the
        // mask, so layer 5 tests bit 32.
        if (a && build.invalidLayers & 1u << ARROW_LAYER)
            FrameAddArtBorder(hdr->frameId, build.frame, ARROW_INSETS, UiArtPath(a->art).path,
                              {ARROW_ART_SIZE, ARROW_ART_SIZE}, GR_TEXOP_BLEND_ALPHA, ARROW_LAYER_FLAGS, ARROW_LAYER);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Freed as plain memory with no destructor run, so its members have to stay trivial.
struct Progress {
    FrameId frame;
    SkillId skill;
    bool lowerHalf;
};

Progress* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (Progress*)*hdr->param : nullptr;
}

FrameId Bar(const Progress* p) {
    return FrameGetChild(p->frame, GM_CTL_SKILL_PROGRESS_CHILD_BAR);
}

// Arrow n (1..3) flashes anew over the icon.
void Flash(const FrameMsgHdr* hdr, const Progress* p, unsigned n) {
    // Arrows cover the icon, so a widget without one shows none.
    if (hdr->styles & GM_CTL_SKILL_PROGRESS_STYLE_NO_ICON)
        return;
    // An earlier flash may still be fading under the same child code. It is removed first, so that
    // the arrow starts again from zero opacity. Codes 1 to 3 are therefore reserved for arrows.
    if (const FrameId old = FrameGetChild(p->frame, n))
        FrameDestroy(old);
    const FlashArrow& a = ARROWS[n - ARROW_FIRST];
    if (const FrameId arrow = FrameCreate(p->frame, 0, n, FlashArrowProc, (uintptr_t)&a))
        FrameSetDepthLayer(arrow, a.depth);
    // The new arrow has no rectangle until Layout gives it the icon's.
    FrameInvalidateLayout(p->frame);
}

void SetSkin(FrameId bar, unsigned skin) {
    FrameSendMsg(bar, UI_CTL_PROGRESS_ACTION_MSG_SKIN, (void*)(uintptr_t)skin, nullptr);
}

void Create(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    Progress* p = new (ExeHeapAlloc(sizeof(Progress), 0, __FILE__, __LINE__)) Progress{hdr->frameId, 0, false};
    *hdr->param = (uintptr_t)p;
    if (!(hdr->styles & GM_CTL_SKILL_PROGRESS_STYLE_NO_ICON)) {
        const FrameId icon = FrameCreate(p->frame, ICON_STYLE, GM_CTL_SKILL_PROGRESS_CHILD_ICON, GmCtlSkillImageProc, 0);
        FrameSetDepthLayer(icon, 1);
    }
    const FrameId bar = FrameCreate(p->frame, BAR_STYLE, GM_CTL_SKILL_PROGRESS_CHILD_BAR, UiCtlProgressActionProc, 0);
    FrameSetDepthLayer(bar, 0);
    // The bar takes no mouse input, so it sends no clicks of its own.
    FrameSetMouseFlags(bar, 0, ~0u);
    SetSkin(bar, SKIN_RUNNING);
}

// Skill 0 stands for none and removes the caption. Without an icon only the caption changes.
void SetSkill(Progress* p, SkillId skill) {
    if (skill == p->skill)
        return;
    p->skill = skill;
    if (const FrameId icon = FrameGetChild(p->frame, GM_CTL_SKILL_PROGRESS_CHILD_ICON)) {
        FrameSendMsg(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
        if (skill)
            GmSkillTipSet(icon, {skill, 0, 1, 0, 0});
    }
    FrameSendMsg(Bar(p), CTL_PROGRESS_MSG_SET_CAPTION,
                 skill ? (void*)TextEncodeId(ConstSkillGetData(skill).nameTextId) : nullptr, nullptr);
}

// Sets everything an earlier run may have left behind: End can leave maximum and current at 1, and
// Halt leaves the rate at 0. The null argument is a current value of 0.
void Start(const Progress* p, float seconds) {
    const FrameId bar = Bar(p);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)GmSkillProgressBarMax(seconds), nullptr);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, nullptr, nullptr);
    CtlProgressSetRate(bar, FILL_RATE);
    SetSkin(bar, SKIN_RUNNING);
}

void End(const FrameMsgHdr* hdr, const Progress* p, bool full) {
    Flash(hdr, p, 1);
    const FrameId bar = Bar(p);
    // A maximum and current value of 1 show a full bar whatever the length of the activation was.
    // Otherwise the bar's values stay as they are and only the look changes.
    if (full) {
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)1, nullptr);
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)1, nullptr);
    }
    SetSkin(bar, SKIN_ENDED);
    FrameSendMsg(bar, UI_CTL_PROGRESS_ACTION_MSG_PULSE1, nullptr, nullptr);
}

void Halt(const FrameMsgHdr* hdr, const Progress* p) {
    const FrameId bar = Bar(p);
    Flash(hdr, p, 2);
    Flash(hdr, p, 3);
    // With the rate at 0 the bar stays where it had got to; maximum and current value are not
    // touched.
    CtlProgressSetRate(bar, 0);
    SetSkin(bar, SKIN_HALTED);
    FrameSendMsg(bar, UI_CTL_PROGRESS_ACTION_MSG_PULSE0, nullptr, nullptr);
}

// The bar's height comes from measuring it at the full width, and the shared layout helper then
// divides the space between bar and icon.
void Layout(const FrameMsgHdr* hdr, const Progress* p, float w, float h) {
    const FrameId bar = Bar(p), icon = FrameGetChild(p->frame, GM_CTL_SKILL_PROGRESS_CHILD_ICON);
    const float barHeight = FrameMeasure(bar, {w, 0}).y;
    const GmSkillProgressLayout l = GmSkillProgressGetLayout(
        w, h, barHeight, p->lowerHalf, !(hdr->styles & GM_CTL_SKILL_PROGRESS_STYLE_NO_ICON) && icon);
    FrameSetRect(bar, {l.bar.x0, l.bar.y0}, {l.bar.x1 - l.bar.x0, l.bar.y1 - l.bar.y0});
    // With no icon there are no arrows to place and no tip to move.
    if (!icon)
        return;
    FrameSetRect(icon, {l.icon.x0, l.icon.y0}, {l.icon.x1 - l.icon.x0, l.icon.y1 - l.icon.y0});
    for (unsigned n = ARROW_FIRST; n < ARROW_FIRST + 3; ++n)
        if (const FrameId arrow = FrameGetChild(p->frame, n))
            FrameSetRect(arrow, {l.icon.x0, l.icon.y0}, {l.icon.x1 - l.icon.x0, l.icon.y1 - l.icon.y0});
    // The tip hangs from the bar's lower edge, or stands on its upper one in the lower half.
    const FrameVec2 offset = {l.bar.x0 - l.icon.x0, l.bar.y0 - l.icon.y0 + (p->lowerHalf ? barHeight : 0)};
    FrameUpdateTip(icon, TIP_ANCHOR, p->lowerHalf ? TIP_ABOVE : TIP_BELOW, offset);
}

void Moved(Progress* p, const FrameMsgMoved& moved) {
    // The position is relative to the parent, so the centre is mapped before it is compared with
    // the root's height. As y grows upwards, a smaller value is lower: with a root 1000 high, 499
    // is the lower half and 500 the upper.
    const FrameVec2 centre = FrameMapPoint(FrameGetParent(p->frame),
                                           {moved.position.x + moved.size.x / 2, moved.position.y + moved.size.y / 2}, 0);
    const bool lower = centre.y < FrameGetRootSize().y / 2;
    // Moves within one half change nothing in the arrangement, so only crossing the middle asks
    // for a new layout.
    if (lower == p->lowerHalf)
        return;
    p->lowerHalf = lower;
    FrameInvalidateLayout(p->frame);
}

}  // namespace

int GmCtlSkillProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Progress* p = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr); break;
    case FRAME_MSG_DESTROY:
        if (p) {
            ExeHeapFree(p);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (!p || !n)
            break;
        // A click is passed on with its parameters from whichever child sent it, but completion
        // counts only from the bar. Other child notifications end here.
        if (n->notifyId == FRAME_NOTIFY_CLICK)
            FrameNotify(p->frame, GM_CTL_SKILL_PROGRESS_NOTIFY_CLICK, n->notifyParam, n->notifyData);
        else if (n->notifyId == CTL_PROGRESS_NOTIFY_DONE && n->childId == GM_CTL_SKILL_PROGRESS_CHILD_BAR)
            FrameNotify(p->frame, GM_CTL_SKILL_PROGRESS_NOTIFY_DONE, 0, nullptr);
        return 0;
    }
    case FRAME_MSG_MOVED:
        if (p)
            Moved(p, *(const FrameMsgMoved*)p1);
        break;
    case FRAME_MSG_LAYOUT:
        if (p)
            Layout(hdr, p, ((const FrameMsgLayout*)p1)->clientWidth, ((const FrameMsgLayout*)p1)->clientHeight);
        return 0;
    case GM_CTL_SKILL_PROGRESS_MSG_END:
    case GM_CTL_SKILL_PROGRESS_MSG_END_FULL:
        if (p)
            End(hdr, p, hdr->msgId == GM_CTL_SKILL_PROGRESS_MSG_END_FULL);
        return 0;
    case GM_CTL_SKILL_PROGRESS_MSG_HALT:
        if (p)
            Halt(hdr, p);
        return 0;
    // Writes the skill through p2, which the caller must supply; the answer is 0 if there is no
    // state.
    case GM_CTL_SKILL_PROGRESS_MSG_GET_SKILL:
        ASSERT_TEXT(p2, "skill");
        *(SkillId*)p2 = p ? p->skill : 0;
        return 0;
    case GM_CTL_SKILL_PROGRESS_MSG_SET_SKILL:
        if (p)
            SetSkill(p, (SkillId)(uintptr_t)p1);
        return 0;
    case GM_CTL_SKILL_PROGRESS_MSG_START:
        // p1 points to the length in seconds and is read during the call, so the sender may pass a
        // local variable.
        ASSERT(p1);
        if (p)
            Start(p, *(const float*)p1);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
