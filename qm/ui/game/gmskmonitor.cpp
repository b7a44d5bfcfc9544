// The skill monitor: a sub-monitor per agent that used a skill, of which
// only the selected agent's shows; each stacks a progress widget per
// activation, the newest in front, that fades out a while after its start.
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcliactivity.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmhelpguide.h"
#include "qm/ui/game/gmskillmonitor.h"

// The agent views and the character client raise the same ids, so one handler serves both. The
// payload is therefore checked on each delivery.
static_assert(UI_MSG_ACTIVATION_ENDED == AV_MSG_SKILL_RELEASED && UI_MSG_ACTIVATION_INSTANT == AV_MSG_VISUAL_EVENT_48 &&
              UI_MSG_ACTIVATION_HALTED == AV_MSG_SKILL_INTERRUPTED && UI_MSG_ACTIVATION_STARTED == AV_MSG_SKILL_USED);

namespace {

const unsigned SUB_MONITOR_STYLE = FRAME_STYLE_FILL, WIDGET_STYLE = FRAME_STYLE_SIZE_NOTIFY;
const unsigned RELATION_FIRST_CHILD = 1, RELATION_NEXT_CHILD = 5;

// The selected agent need not have a sub-monitor. The depth only counts up, so whatever was raised
// last lies in front.
struct Monitor {
    FrameId frame;
    AgentId selected;
    int depth;
};

struct SubMonitor {
    FrameId frame;
    AgentId agent;
    unsigned warmup;     // the current activation's code
    unsigned fastBoost;  // the next instant use's code
    int depth;
};

template <class T>
T* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (T*)*hdr->param : nullptr;
}

template <class T>
void Free(const FrameMsgHdr* hdr) {
    if (T* t = Get<T>(hdr)) {
        ExeHeapFree(t);
        *hdr->param = 0;
    }
}

// The agent's id is the offset of its child code, so agent 42 is child 0x100002A. Agent 0 and ids
// too large for the range have no sub-monitor.
FrameId SubMonitorOf(const Monitor* m, AgentId agent) {
    return agent && agent < GM_SKILL_MONITOR_CHILD_TERM - GM_SKILL_MONITOR_CHILD_FIRST
               ? FrameGetChild(m->frame, GM_SKILL_MONITOR_CHILD_FIRST + agent)
               : 0;
}

void OnUsed(Monitor* m, unsigned msg, void* p1) {
    GmSkillActivation a;
    if (!GmSkillReadActivation(msg, p1, "GmSkillMonitor", &a))
        return;
    const AgentId agent = a.agent;
    if (!agent || agent >= GM_SKILL_MONITOR_CHILD_TERM - GM_SKILL_MONITOR_CHILD_FIRST) {
        LogPrintf(LOG_ERROR, "GmSkillMonitor: skill %u of agent %u dropped", a.skill, agent);
        return;
    }
    if (SubMonitorOf(m, agent))
        return;  // it hears the notification itself
    const FrameId sub = FrameCreate(m->frame, SUB_MONITOR_STYLE, GM_SKILL_MONITOR_CHILD_FIRST + agent,
                                    GmSkillSubMonitorProc, agent);
    if (!sub)
        return;
    // The new sub-monitor is handed the notification that caused it, so that the agent's first
    // skill is shown too.
    FrameSendMsg(sub, msg, p1, nullptr);
    // Hidden, not left out: its widgets go on running, so selecting the agent in the middle of an
    // activation shows it at the right point.
    if (agent != m->selected)
        FrameSetOpacity(sub, 0);
    else
        FrameSetDepthLayer(sub, m->depth++);
}

void OnSelected(Monitor* m, const void* p1) {
    if (!p1 || FrameGetBroadcastBytes() < sizeof(AvSelectionMsg))
        return;
    const AgentId agent = ((const AvSelectionMsg*)p1)->manual;
    if (agent == m->selected)
        return;
    if (const FrameId shown = SubMonitorOf(m, m->selected))
        FrameFadeOpacity(shown, 1, 0, GM_SKILL_MONITOR_FADE, 0);
    if (const FrameId next = SubMonitorOf(m, agent)) {
        FrameFadeOpacity(next, 0, 1, GM_SKILL_MONITOR_FADE, 0);
        FrameSetDepthLayer(next, m->depth++);
    }
    // Kept even when the agent has no sub-monitor yet; OnUsed compares with it and leaves a later
    // one visible.
    m->selected = agent;
}

// --- the sub-monitor

FrameId Widget(const SubMonitor* s, unsigned code) {
    return FrameGetChild(s->frame, code);
}

// The seconds decide the kind: above 0 the bar starts to fill, at 0 the widget is shown as already
// ended with a full bar.
void CreateWidget(SubMonitor* s, unsigned code, SkillId skill, float seconds) {
    const FrameId w = FrameCreate(s->frame, WIDGET_STYLE, code, GmCtlSkillProgressProc, 0);
    if (!w)
        return;
    FrameSendMsg(w, GM_CTL_SKILL_PROGRESS_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
    if (seconds > 0)
        FrameSendMsg(w, GM_CTL_SKILL_PROGRESS_MSG_START, &seconds, nullptr);
    else
        FrameSendMsg(w, GM_CTL_SKILL_PROGRESS_MSG_END_FULL, nullptr, nullptr);
    FrameFadeOpacity(w, 0, 1, GM_SKILL_MONITOR_FADE, 0);
    // The timer has the widget's own child code, by which OnTimer finds it again. An activation of
    // 2 seconds starts to fade out after 7, an instant one after 5.
    FrameSetTimer(s->frame, code, seconds + GM_SKILL_MONITOR_LINGER);
    FrameSetDepthLayer(w, s->depth++);
    FrameInvalidateLayout(s->frame);
}

// Moves on to the next code at once, so the ended widget can linger while the next activation gets
// one of its own. A start on 0x2000000 followed by its end leaves 0x2000001 for the next start.
void Finish(SubMonitor* s, unsigned msg) {
    if (const FrameId w = Widget(s, s->warmup))
        FrameSendMsg(w, msg, nullptr, nullptr);
    s->warmup = GmSkillNextCode(s->warmup, GM_SKILL_WARMUP_FIRST, GM_SKILL_WARMUP_LAST);
}

void OnActivation(SubMonitor* s, unsigned msg, void* p1) {
    GmSkillActivation a;
    // Every sub-monitor hears the activations of all agents, so those of others are dropped here,
    // as is skill 0, which the reader lets through.
    if (!GmSkillReadActivation(msg, p1, "GmSkillSubMonitor", &a) || a.agent != s->agent || !a.skill)
        return;
    const SkillId skill = a.skill;
    switch (msg) {
    case UI_MSG_ACTIVATION_STARTED:
        // A widget still under the current code means that the last activation got no end or halt;
        // it keeps its code and the new one takes the next.
        if (Widget(s, s->warmup))
            s->warmup = GmSkillNextCode(s->warmup, GM_SKILL_WARMUP_FIRST, GM_SKILL_WARMUP_LAST);
        CreateWidget(s, s->warmup, skill, a.seconds);
        break;
    case UI_MSG_ACTIVATION_INSTANT:
        CreateWidget(s, s->fastBoost, skill, 0);
        s->fastBoost = GmSkillNextCode(s->fastBoost, GM_SKILL_FAST_BOOST_FIRST, GM_SKILL_FAST_BOOST_LAST);
        break;
    case UI_MSG_ACTIVATION_ENDED: Finish(s, GM_CTL_SKILL_PROGRESS_MSG_END); break;
    case UI_MSG_ACTIVATION_HALTED: Finish(s, GM_CTL_SKILL_PROGRESS_MSG_HALT); break;
    default: return;
    }
    if (a.agent == AvSelectGetEffective())
        HelpGuideNoteSkill(skill);
}

// The widget may already be gone when its timer fires. Otherwise the fade out also destroys it,
// which frees its code for reuse after the range has wrapped.
void OnTimer(const SubMonitor* s, unsigned code) {
    ASSERT_TEXT(GmSkillIsFastBoostCode(code) || GmSkillIsWarmupCode(code), "timer code");
    if (const FrameId w = Widget(s, code))
        FrameFadeOpacity(w, 1, 0, GM_SKILL_MONITOR_FADE_OUT, FRAME_FADE_DESTROY);
}

void OnWidgetClick(const SubMonitor* s, const FrameMsgNotify& n) {
    // Only button 0 with the report key held calls the skill out; the skill is asked of the
    // clicked widget, since the sub-monitor does not keep it.
    if (n.notifyId != GM_CTL_SKILL_PROGRESS_NOTIFY_CLICK || n.notifyParam != 0 || !GmChatIsReportKeyDown())
        return;
    if (!GmSkillIsFastBoostCode(n.childId) && !GmSkillIsWarmupCode(n.childId))
        return;
    SkillId skill = 0;
    FrameSendMsg(n.frameId, GM_CTL_SKILL_PROGRESS_MSG_GET_SKILL, nullptr, &skill);
    CharCliRequestCallSkill(s->agent, skill);
}

// All widgets get the full size and differ only in their offset, so those of one kind lie exactly
// on each other and their depth decides which is seen.
void SubLayout(const SubMonitor* s, float w, float h) {
    for (FrameId c = FrameGetRelated(s->frame, RELATION_FIRST_CHILD, 0); c;
         c = FrameGetRelated(s->frame, RELATION_NEXT_CHILD, c)) {
        FrameVec2 offset;
        const bool known = GmSkillSubMonitorOffset(FrameGetChildCode(c), w, h, &offset);
        ASSERT_TEXT(known, "child code");
        FrameSetRect(c, offset, {w, h});
    }
}

}  // namespace

int GmSkillMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Monitor* m = Get<Monitor>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        *hdr->param = (uintptr_t) new (ExeHeapAlloc(sizeof(Monitor), 0, __FILE__, __LINE__))
            Monitor{hdr->frameId, AvSelectGetTarget(), 0};
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        for (unsigned msg : {AV_MSG_CHAR_REMOVED, AV_MSG_SELECTION_CHANGED, UI_MSG_ACTIVATION_INSTANT,
                             UI_MSG_ACTIVATION_STARTED})
            FrameRegisterBroadcast(hdr->frameId, msg);
        break;
    case FRAME_MSG_DESTROY: Free<Monitor>(hdr); break;
    case AV_MSG_CHAR_REMOVED:
        // The agent is in the pointer itself here, not in a payload behind it.
        if (m)
            if (const FrameId sub = SubMonitorOf(m, (AgentId)(uintptr_t)p1))
                FrameDestroy(sub);
        return 0;
    case AV_MSG_SELECTION_CHANGED:
        if (m)
            OnSelected(m, p1);
        return 0;
    case UI_MSG_ACTIVATION_INSTANT:
    case UI_MSG_ACTIVATION_STARTED:
        if (m)
            OnUsed(m, hdr->msgId, p1);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int GmSkillSubMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    SubMonitor* s = Get<SubMonitor>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        const AgentId agent = p1 ? (AgentId) * (const uintptr_t*)p1 : 0;
        ASSERT_TEXT(agent, "m_agentId");
        *hdr->param = (uintptr_t) new (ExeHeapAlloc(sizeof(SubMonitor), 0, __FILE__, __LINE__))
            SubMonitor{hdr->frameId, agent, GM_SKILL_WARMUP_FIRST, GM_SKILL_FAST_BOOST_FIRST, 0};
        // Relies on the ended id being the lowest of the four activation ids and the started one
        // the highest.
        for (unsigned msg = UI_MSG_ACTIVATION_ENDED; msg <= UI_MSG_ACTIVATION_STARTED; ++msg)
            FrameRegisterBroadcast(hdr->frameId, msg);
        break;
    }
    case FRAME_MSG_DESTROY: Free<SubMonitor>(hdr); break;
    case FRAME_MSG_CHILD_NOTIFY:
        if (s && p1)
            OnWidgetClick(s, *(const FrameMsgNotify*)p1);
        return 0;
    case FRAME_MSG_LAYOUT:
        if (s)
            SubLayout(s, ((const FrameMsgLayout*)p1)->clientWidth, ((const FrameMsgLayout*)p1)->clientHeight);
        return 0;
    case FRAME_MSG_TIMER:
        if (s && p1)
            OnTimer(s, ((const FrameMsgTimer*)p1)->code);
        return 0;
    case UI_MSG_ACTIVATION_ENDED:
    case UI_MSG_ACTIVATION_INSTANT:
    case UI_MSG_ACTIVATION_HALTED:
    case UI_MSG_ACTIVATION_STARTED:
        if (s)
            OnActivation(s, hdr->msgId, p1);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
