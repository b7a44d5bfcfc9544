// The warm-up display: the controlled character's longer activations as a
// bar without an icon, fading in as it starts and out once it ends, is
// halted or fills.
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frmdraw.h"
#include "qm/char/cli/charcliactivity.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/ui/game/gmskillmonitor.h"

namespace {

// Turns activation broadcasts about the controlled character into progress bars, each a child
// frame of its own. A start creates a bar under a new child code and fades it in; an end or halt
// updates that bar, fades it out and moves on to the next code. The fade out destroys the bar, so
// several may be on screen while older ones disappear. The Warmup record in the frame's param slot
// holds the current code and the depth for the next bar.
const unsigned WIDGET_STYLE = FRAME_STYLE_FILL | GM_CTL_SKILL_PROGRESS_STYLE_NO_ICON;
const unsigned FADE_OUT_FLAGS = FRAME_FADE_DESTROY | FRAME_FADE_FROM_SOURCE;

struct Warmup {
    FrameId frame;
    unsigned code;  // the current activation's
    // Goes up by one for each bar, so a new bar gets a higher layer than those still fading out.
    int depth;
};

Warmup* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (Warmup*)*hdr->param : nullptr;
}

unsigned Next(unsigned code) {
    return GmSkillNextCode(code, GM_SKILL_FAST_BOOST_FIRST, GM_SKILL_FAST_BOOST_LAST);
}

void Start(Warmup* w, SkillId skill, float seconds) {
    // Activations that are not taken leave the code and any visible bar alone.
    if (!GmSkillWarmupTakes(seconds))
        return;
    w->code = Next(w->code);
    const FrameId bar = FrameCreate(w->frame, WIDGET_STYLE, w->code, GmCtlSkillProgressProc, 0);
    if (!bar)
        return;
    FrameSendMsg(bar, GM_CTL_SKILL_PROGRESS_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
    FrameSendMsg(bar, GM_CTL_SKILL_PROGRESS_MSG_START, &seconds, nullptr);
    FrameSetDepthLayer(bar, w->depth++);
    FrameFadeOpacity(bar, 0, 1, GM_SKILL_WARMUP_FADE, FRAME_FADE_FROM_SOURCE);
}

// Does nothing visible if no bar has the current code, as after an activation Start did not take.
void Finish(Warmup* w, unsigned msg, float fade) {
    if (const FrameId bar = FrameGetChild(w->frame, w->code)) {
        FrameSendMsg(bar, msg, nullptr, nullptr);
        FrameFadeOpacity(bar, 1, 0, fade, FADE_OUT_FLAGS);
    }
    // Moves on so that a repeated end doesn't reach the bar already fading. If a bar had code 5,
    // the code is now 6, and the next start uses 7.
    w->code = Next(w->code);
}

void OnActivation(Warmup* w, unsigned msg, const void* p1) {
    GmSkillActivation a;
    // Agent 0 is refused separately, because it would equal the controlled agent when there is
    // none.
    if (!GmSkillReadActivation(msg, p1, "GmSkillWarmup", &a) || !a.agent || a.agent != CharCliAgentGetControlled() ||
        !a.skill)
        return;
    switch (msg) {
    case UI_MSG_ACTIVATION_STARTED: Start(w, a.skill, a.seconds); break;
    case UI_MSG_ACTIVATION_ENDED: Finish(w, GM_CTL_SKILL_PROGRESS_MSG_END, GM_SKILL_WARMUP_FADE); break;
    case UI_MSG_ACTIVATION_HALTED: Finish(w, GM_CTL_SKILL_PROGRESS_MSG_HALT, GM_SKILL_WARMUP_HALT_FADE); break;
    default: break;
    }
}

}  // namespace

int GmSkillWarmupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Warmup* w = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        *hdr->param = (uintptr_t) new (ExeHeapAlloc(sizeof(Warmup), 0, __FILE__, __LINE__))
            Warmup{hdr->frameId, GM_SKILL_FAST_BOOST_LAST, 0};
        // The display takes no mouse input.
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        for (unsigned msg : {UI_MSG_ACTIVATION_ENDED, UI_MSG_ACTIVATION_HALTED, UI_MSG_ACTIVATION_STARTED})
            FrameRegisterBroadcast(hdr->frameId, msg);
        break;
    case FRAME_MSG_DESTROY:
        if (w) {
            ExeHeapFree(w);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // Fades the bar that sent the notification, which need not be the one under the current
        // code.
        if (w && n && n->notifyId == GM_CTL_SKILL_PROGRESS_NOTIFY_DONE)
            FrameFadeOpacity(n->frameId, 1, 0, GM_SKILL_WARMUP_FADE, FADE_OUT_FLAGS);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& limit = *(const FrameMsgMeasure*)p1;
        *limit.result = GmSkillWarmupMeasure(limit.innerWidth, limit.innerHeight);
        return 0;
    }
    case UI_MSG_ACTIVATION_ENDED:
    case UI_MSG_ACTIVATION_HALTED:
    case UI_MSG_ACTIVATION_STARTED:
        if (w)
            OnActivation(w, hdr->msgId, p1);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
