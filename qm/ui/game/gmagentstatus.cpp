// The status control: one agent's bars, name and status dot.
#include "qm/ui/game/gmagentstatus.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avchardata.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlprogress.h"
#include "qm/ui/game/gmagentlabel.h"
#include "qm/ui/game/gmcoreaction.h"
#include "qm/ui/game/gmviewinput.h"

namespace {

const unsigned BAR_STYLE = 0x8100, BAR_THIN_STYLE = 0x18100, BAR_DIM_STYLE = 0x20000;
const unsigned CHILD_STYLE = 0x100;
const unsigned NAME_STYLE = 0x300;
const unsigned TEXT_VALUE = 4;
// SCHEME_NONE serves both as the skin of an empty bar and as the value for no team colour.
// SCHEME_OWN equals what GmAgentStatusHealthScheme answers when none of its flags is set.
const unsigned SCHEME_DISABLED = 2, SCHEME_ENERGY = 3, SCHEME_NONE = 8, SCHEME_RESET = 9, SCHEME_OWN = 5;
const unsigned APPEARANCE_NONE = 7;
const float HEALTH_SCALED = 0.8f;
// With this status bit the health bar is drawn on HEALTH_SCALED of its length, see
// GmAgentStatusBarFill.
const uint32_t STATUS_SCALED = 0x20;
const float HEIGHT = 22, ENERGY_STRIP = 12, THIN_ACROSS = 0.08f, THIN_LEAST = 4;
const float GAP_LEFT = 3, GAP_RIGHT = 4, NAME_INSET = 2, MENU_GAP = 3;
const unsigned MOUSE_FLAGS = 17;

// Resets everything SendFill may have set: no fill, no number, the cap back at the full range, no
// arrows and no team colour. Nothing of the previous agent is left on the bar.
void SendEmpty(FrameId bar, unsigned scheme) {
    CtlSendMsg72Arg(bar, 0);
    CtlSendMsg76Arg(bar, nullptr);
    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_LOWERED_MAX, (void*)(uintptr_t)GM_AGENT_BAR_RANGE, nullptr);
    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_ARROWS, (void*)(intptr_t)0, nullptr);
    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, (void*)(uintptr_t)scheme, nullptr);
    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_TEAM_COLOR, (void*)(uintptr_t)SCHEME_NONE, nullptr);
}

// The scheme becomes the skin and second the team colour. A fill without a number clears the text,
// so an older number does not stay.
void SendFill(FrameId bar, const GmAgentBarFill& f, unsigned scheme, unsigned second) {
    CtlSendMsg72Arg(bar, f.fill);
    if (f.numbered) {
        const TextParam params[] = {{TEXT_PARAM_NUM1, f.number}, {}};
        CtlSendMsg76Arg(bar, TextEncodeParams(TEXT_VALUE, params));
    } else {
        CtlSendMsg76Arg(bar, nullptr);
    }
    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_LOWERED_MAX, (void*)(uintptr_t)f.cap, nullptr);
    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_ARROWS, (void*)(intptr_t)f.marks, nullptr);
    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_TEAM_COLOR, (void*)(uintptr_t)second, nullptr);
    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, (void*)(uintptr_t)scheme, nullptr);
}

// The values go in by position, so their order here, like that of the literal in RefreshBars, must
// follow the declaration of GmAgentBarStatus.
GmAgentBarStatus FromView(const AvCharStatus& s) {
    return {s.fraction, s.maximum, s.rate, s.fractionA, s.status};
}

// m_agent and m_state are what the children are drawn from. Messages, broadcasts and the mouse
// change them and then call Highlight, RefreshName or RefreshBars; the bars are also read again on
// each update, since no broadcast handled here carries their values.
class CGmAgentStatus : public CUiCtl {
public:
    void OnCreate(void* p1) override {
        // Testing against all bits returns the whole style word.
        const unsigned style = FrameTestStyles(m_frameId, ~0u);
        if (style & AGENT_STATUS_STYLE_ACTION_MENU)
            FrameCreate(m_frameId, CHILD_STYLE, GM_AGENT_STATUS_CHILD_MENU, GmCoreActionMenuProc, 0, L"ActionMenu");
        if (style & (AGENT_STATUS_STYLE_SHOW_ENERGY | AGENT_STATUS_STYLE_SHOW_HEALTH)) {
            const unsigned barStyle = (style & AGENT_STATUS_STYLE_THIN ? BAR_THIN_STYLE : BAR_STYLE) |
                                      (style & AGENT_STATUS_STYLE_DIM ? BAR_DIM_STYLE : 0);
            if (style & AGENT_STATUS_STYLE_SHOW_ENERGY)
                MakeBar(GM_AGENT_STATUS_CHILD_ENERGY, barStyle);
            if (style & AGENT_STATUS_STYLE_SHOW_HEALTH)
                MakeBar(GM_AGENT_STATUS_CHILD_HEALTH, barStyle);
        }
        // A large control has no dot and no name; its bars carry numbers instead.
        if (!(style & AGENT_STATUS_STYLE_LARGE)) {
            if (!(style & AGENT_STATUS_STYLE_NO_DOT))
                FrameCreate(m_frameId, CHILD_STYLE, GM_AGENT_STATUS_CHILD_DOT, GmAgentStatusDotProc, 0);
            FrameCreate(m_frameId,
                        NAME_STYLE | (style & AGENT_STATUS_STYLE_ASSUME_CHARACTER ? AGENT_LABEL_STYLE_CHARACTER : 0),
                        GM_AGENT_STATUS_CHILD_NAME, GmAgentNameLabelProc, 0);
        }
        // p1 points to the creation parameter, which is itself a pointer to an agent id. Null at
        // either step means no agent.
        const AgentId* first = p1 ? *(const AgentId* const*)p1 : nullptr;
        // This sends to the children, so it comes after they are created.
        SetAgent(first ? *first : 0);
        // Ticks are asked for only when there is a bar to refresh; OnUpdate asserts the same
        // styles.
        if (style & (AGENT_STATUS_STYLE_SHOW_ENERGY | AGENT_STATUS_STYLE_SHOW_HEALTH))
            FrameRegisterBroadcast(m_frameId, FRAME_MSG_TICK);
        FrameRegisterBroadcast(m_frameId, AV_MSG_CHAR_CREATED);
        FrameRegisterBroadcast(m_frameId, AV_MSG_CHAR_REMOVED);
        FrameRegisterBroadcast(m_frameId, AV_MSG_CHAR_STATUS);
        FrameRegisterBroadcast(m_frameId, AV_MSG_SELECTION_CHANGED);
    }
    void OnUpdate(void*) override {
        ASSERT_TEXT(FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_SHOW_ENERGY | AGENT_STATUS_STYLE_SHOW_HEALTH),
                    "FrameTestStyles(ThisFrame(), (AGENT_STATUS_STYLE_SHOW_ENERGY | AGENT_STATUS_STYLE_SHOW_HEALTH))");
        RefreshBars();
    }
    void OnMouseOver(void* p1) override {
        // A null p1 means the mouse has left.
        SetState(GM_AGENT_STATE_MOUSE_OVER, p1 != nullptr);
        Highlight();
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse* m = (const FrameMsgMouse*)p1;
        // Only button 0 selects, and only when there is an agent to select.
        if (!m || m->button != 0 || !m_agent)
            return;
        // Selecting is the view's business; the control asks for it as a click in the world does.
        const bool large = FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_LARGE) != 0, dbl = m->doubleClick != 0;
        const uint32_t clicked = UiMsgGameSelect::FLAG_DUE_TO_CLICK | UiMsgGameSelect::FLAG_NO_INTERACT;
        // A single click selects without interacting. A double click on a normal control drops
        // FLAG_NO_INTERACT, while on a large one it keeps that flag and adds FLAG_DBL_CLICK.
        UiMsgGameSelect select = {large ? clicked | (dbl ? UiMsgGameSelect::FLAG_DBL_CLICK : 0u)
                                        : dbl ? UiMsgGameSelect::FLAG_DBL_CLICK | UiMsgGameSelect::FLAG_DUE_TO_CLICK
                                              : clicked,
                                  m_agent};
        FrameBroadcast(UI_MSG_GAME_SELECT, &select, sizeof(select));
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameId health = Child(GM_AGENT_STATUS_CHILD_HEALTH), energy = Child(GM_AGENT_STATUS_CHILD_ENERGY);
        const float h = l.clientHeight;
        float x0 = 0;
        if (const FrameId menu = Child(GM_AGENT_STATUS_CHILD_MENU)) {
            const FrameVec2 size = FrameMeasure(menu, {l.clientWidth, h});
            FrameSetRect(menu, {0, (h - size.y) / 2}, size);
            // The menu's width pushes the bars and the name to the right; without a menu they
            // start at 0.
            x0 = size.x + MENU_GAP;
        }
        const float w = std::max(l.clientWidth - x0, 0.0f);
        float bottom = 0;
        // With both bars the energy takes the lowest 12 and the health the rest: a height of 34
        // leaves it 22. A single bar fills the whole height.
        if (health && energy) {
            FrameSetRect(energy, {x0, 0}, {w, ENERGY_STRIP});
            FrameSetRect(health, {x0, ENERGY_STRIP}, {w, std::max(h - ENERGY_STRIP, 0.0f)});
            bottom = ENERGY_STRIP;
        } else if (health || energy) {
            FrameSetRect(health ? health : energy, {x0, 0}, {w, h});
        }
        // Name and dot share the row above the energy strip, the dot placed first from the right.
        // With a width of 200 and a dot of 10, the dot lies at 186 and the name ends at 182.
        float left = x0 + GAP_LEFT, right = l.clientWidth - GAP_RIGHT;
        const float rowHeight = h - bottom;
        // A hidden dot gives its room to the name.
        if (const FrameId dot = Child(GM_AGENT_STATUS_CHILD_DOT); dot && FrameIsShown(dot)) {
            const FrameVec2 size = FrameMeasure(dot, {right - left, rowHeight});
            FrameSetRect(dot, {right - size.x, bottom + (rowHeight - size.y) / 2}, size);
            right -= size.x + GAP_RIGHT;
        }
        if (const FrameId name = Child(GM_AGENT_STATUS_CHILD_NAME)) {
            // The inset depends on the agent's type, which is why SetAgent asks for a new layout.
            if (FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_ASSUME_CHARACTER) || AvGetType(m_agent) == AV_TYPE_CHAR)
                left += NAME_INSET;
            FrameSetRect(name, {left, bottom}, {std::max(right - left, 0.0f), rowHeight});
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = HEIGHT;
        // A thin bar is 8 percent of the width: 200 gives 16, while 30 would give 2.4 and is
        // raised to 4. The height offered is the upper limit.
        if (FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_THIN))
            height = std::min(std::max(m.innerWidth * THIN_ACROSS, THIN_LEAST), m.innerHeight);
        // The strip is added only when both bars exist, so a normal control measures 22 with one
        // bar and 34 with two.
        if (Child(GM_AGENT_STATUS_CHILD_HEALTH) && Child(GM_AGENT_STATUS_CHILD_ENERGY))
            height += ENERGY_STRIP;
        *m.result = {m.innerWidth, height};
    }

    void Message(unsigned msgId, void* p1) {
        switch (msgId) {
        case GM_AGENT_STATUS_MSG_SET_AGENT: SetAgent((AgentId)(uintptr_t)p1); break;
        case GM_AGENT_STATUS_MSG_ENABLE:
            // The state changes first, because the refreshes below read it: the bars are emptied
            // with the disabled scheme, and RefreshName leaves the name alone.
            SetState(GM_AGENT_STATE_DISABLED, p1 == nullptr);
            if (const FrameId dot = Child(GM_AGENT_STATUS_CHILD_DOT))
                FrameShow(dot, p1 != nullptr);
            // The second argument is the flags to set, the third those to clear: enabling sets
            // MOUSE_FLAGS, disabling clears them all.
            FrameSetMouseFlags(m_frameId, p1 ? MOUSE_FLAGS : 0, p1 ? 0 : ~0u);
            if (const FrameId name = Child(GM_AGENT_STATUS_CHILD_NAME))
                FrameSendMsg(name, AGENT_LABEL_MSG_ENABLE, (void*)(uintptr_t)(p1 != nullptr), nullptr);
            RefreshBars();
            RefreshName();
            break;
        case GM_AGENT_STATUS_MSG_SET_TARGET:
            // This mark holds until the next selection change or SetAgent, which work it out again
            // from the view's target.
            SetState(GM_AGENT_STATE_TARGET, p1 != nullptr);
            Highlight();
            break;
        case GM_AGENT_STATUS_MSG_NAME:
            if (const FrameId name = Child(GM_AGENT_STATUS_CHILD_NAME))
                FrameSendMsg(name, AGENT_LABEL_MSG_NAME, p1, nullptr);
            break;
        default: break;
        }
    }
    void Broadcast(unsigned msgId, const void* p1) {
        // Only AV_MSG_CHAR_STATUS may read through this pointer: for a created view p1 is the
        // agent id itself and not an address.
        const uint32_t* words = (const uint32_t*)p1;
        switch (msgId) {
        case AV_MSG_CHAR_CREATED:
        case AV_MSG_CHAR_REMOVED:
            // The agent in the message is not compared. The control asks again whether its own
            // agent is valid, so a message about another agent does no harm.
            if (FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_TRACK_VIEW) && m_agent) {
                SetState(GM_AGENT_STATE_NO_VIEW, !AvValidate(m_agent));
                RefreshName();
            }
            if (msgId == AV_MSG_CHAR_CREATED && m_agent && AvValidate(m_agent))
                RefreshName();
            break;
        case AV_MSG_CHAR_STATUS:
            // The words are the agent, its flags now and the flags that changed. For agent 7, {7,
            // DEAD, DEAD} marks it dead and {7, 0, DEAD} alive again; without DEAD in the third
            // word the state is kept.
            if (words && words[0] == m_agent && (words[2] & CHAR_STATUS_FLAG_DEAD)) {
                SetState(GM_AGENT_STATE_DEAD, (words[1] & CHAR_STATUS_FLAG_DEAD) != 0);
                RefreshName();
            }
            break;
        case AV_MSG_SELECTION_CHANGED:
            SetState(GM_AGENT_STATE_TARGET, m_agent && AvSelectGetTarget() == m_agent);
            Highlight();
            break;
        default: break;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void MakeBar(unsigned code, unsigned style) {
        const FrameId bar = FrameCreate(m_frameId, style, code, UiCtlProgressStatProc, 0);
        if (!bar)
            return;
        // Gives the bar the range in which GmAgentStatusBarFill works out fill and cap; the two
        // must agree.
        CtlSendMsg74Arg(bar, GM_AGENT_BAR_RANGE);
        // The bar lies a layer below the name and the dot, which share its area.
        FrameSetDepthLayer(bar, -1);
    }
    // This changes the bit only. Callers must follow with Highlight or a refresh for it to be
    // seen.
    void SetState(unsigned bit, bool on) { m_state = on ? m_state | bit : m_state & ~bit; }
    // Takes over an agent, 0 for none, and works out the dead, target and no-view bits anew;
    // mouse-over and disabled belong to the control and survive. A refused id leaves everything as
    // it was.
    void SetAgent(AgentId agent) {
        if (!GmAgentIdOk(agent, "GmAgentStatus"))
            return;
        // The bars are reset only for a different agent, so this comparison has to come before
        // m_agent is overwritten.
        if (agent != m_agent)
            for (unsigned code : {GM_AGENT_STATUS_CHILD_HEALTH, GM_AGENT_STATUS_CHILD_ENERGY})
                if (const FrameId bar = Child(code)) {
                    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_TEAM_COLOR, (void*)(uintptr_t)SCHEME_NONE, nullptr);
                    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_SKIN, (void*)(uintptr_t)SCHEME_RESET, nullptr);
                }
        m_agent = agent;
        // The flags are read only when the character exists; otherwise the agent counts as not
        // dead.
        const bool exists = agent && AvCharExists(agent);
        SetState(GM_AGENT_STATE_DEAD, exists && (AvCharGetFlags(agent) & CHAR_STATUS_FLAG_DEAD));
        SetState(GM_AGENT_STATE_TARGET, agent && AvSelectGetTarget() == agent);
        // Without the track style the bit stays clear, so the name is not dimmed for an agent out
        // of view.
        SetState(GM_AGENT_STATE_NO_VIEW,
                 FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_TRACK_VIEW) && !(agent && AvValidate(agent)));
        // The menu lists the actions of an agent in view.
        if (const FrameId menu = Child(GM_AGENT_STATUS_CHILD_MENU))
            FrameSendMsg(menu, GM_CORE_ACTION_MENU_MSG_AGENT, (void*)(uintptr_t)(agent && AvValidate(agent) ? agent : 0),
                         nullptr);
        if (const FrameId dot = Child(GM_AGENT_STATUS_CHILD_DOT)) {
            FrameSendMsg(dot, GM_AGENT_STATUS_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
            // The dot of a disabled control stays hidden when the agent changes.
            FrameShow(dot, !(m_state & GM_AGENT_STATE_DISABLED));
        }
        FrameSetMouseFlags(m_frameId, MOUSE_FLAGS, 0);
        Highlight();
        RefreshName();
        RefreshBars();
        FrameInvalidateLayout(m_frameId);
    }
    void Highlight() {
        // Mouse-over and target light up the bars only with the highlight style; the name's colour
        // is sent in either case.
        if (FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_HIGHLIGHT))
            for (unsigned code : {GM_AGENT_STATUS_CHILD_HEALTH, GM_AGENT_STATUS_CHILD_ENERGY})
                if (const FrameId bar = Child(code)) {
                    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_HIGHLIGHT0,
                                 (void*)(uintptr_t)((m_state & GM_AGENT_STATE_MOUSE_OVER) != 0), nullptr);
                    FrameSendMsg(bar, UI_CTL_PROGRESS_STAT_MSG_HIGHLIGHT1,
                                 (void*)(uintptr_t)((m_state & GM_AGENT_STATE_TARGET) != 0), nullptr);
                }
        if (const FrameId name = Child(GM_AGENT_STATUS_CHILD_NAME)) {
            const uint32_t color =
                GmAgentStatusNameColor(m_state, FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_HIGHLIGHT) != 0);
            FrameSendMsg(name, AGENT_LABEL_MSG_COLOR, (void*)&color, nullptr);
        }
    }
    void RefreshName() {
        const FrameId name = Child(GM_AGENT_STATUS_CHILD_NAME);
        if (!name || (m_state & GM_AGENT_STATE_DISABLED))
            return;
        // Sent even when the agent is the same, since the message makes the label read its texts
        // again.
        FrameSendMsg(name, AGENT_LABEL_MSG_AGENT, (void*)(uintptr_t)m_agent, nullptr);
        Highlight();
    }
    void RefreshBars() {
        const bool disabled = (m_state & GM_AGENT_STATE_DISABLED) != 0;
        // Bars need only the character's record, not a view. The view is asked for separately
        // where the appearance colour is needed.
        const bool character = m_agent && AvCharExists(m_agent);
        const bool large = FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_LARGE) != 0;
        if (const FrameId energy = Child(GM_AGENT_STATUS_CHILD_ENERGY)) {
            if (disabled || !character) {
                SendEmpty(energy, disabled ? SCHEME_DISABLED : SCHEME_NONE);
            } else {
                AvCharStatus s;
                AvCharGetStatusAlt(m_agent, &s);
                // Energy may show 0, and its arrows count steps of 0.33. Health below has a least
                // number of 1 and steps of 2.
                SendFill(energy, GmAgentStatusBarFill(FromView(s), large, 0, 0, 0.33f), SCHEME_ENERGY, SCHEME_NONE);
            }
        }
        const FrameId health = Child(GM_AGENT_STATUS_CHILD_HEALTH);
        if (!health)
            return;
        if (disabled) {
            SendEmpty(health, SCHEME_DISABLED);
        } else if (character) {
            // The health status also supplies the flags that choose the scaled bar and the scheme.
            AvCharStatus s;
            AvCharGetStatus(m_agent, &s);
            const GmAgentBarFill fill =
                GmAgentStatusBarFill(FromView(s), large, s.status & STATUS_SCALED ? HEALTH_SCALED : 0, 1, 2);
            if (FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_APPEARANCE_COLOR))
                SendFill(health, fill, SCHEME_OWN,
                         AvValidate(m_agent) ? AvCharGetAppearanceValue(m_agent) : APPEARANCE_NONE);
            else
                SendFill(health, fill, GmAgentStatusHealthScheme(s.status), SCHEME_NONE);
        } else if (FrameTestStyles(m_frameId, AGENT_STATUS_STYLE_ASSUME_CHARACTER)) {
            // With no record yet, a control told to assume a character shows a full bar in place
            // of an empty one.
            SendFill(health, GmAgentStatusBarFill({1, 1, 0, 1, 0}, large, 0, 1, 2), SCHEME_OWN, SCHEME_NONE);
        } else {
            SendEmpty(health, SCHEME_NONE);
        }
    }

    AgentId m_agent = 0;
    // GM_AGENT_STATE bits, changed through SetState and turned into a colour by
    // GmAgentStatusNameColor.
    unsigned m_state = 0;
};

}  // namespace

// The first match wins, so a dead agent that is also the target keeps the grey of the dead. The
// target's colour needs the highlight style as well; without it the name stays white.
uint32_t GmAgentStatusNameColor(unsigned state, bool highlightStyle) {
    if (state & GM_AGENT_STATE_DISABLED)
        return 0xff808080;
    if (state & GM_AGENT_STATE_DEAD)
        return 0xffa0a0a0;
    if (state & GM_AGENT_STATE_NO_VIEW)
        return 0xffc0c0c0;
    if ((state & GM_AGENT_STATE_TARGET) && highlightStyle)
        return 0xffffeb46;
    return 0xffffffff;
}

GmAgentBarFill GmAgentStatusBarFill(const GmAgentBarStatus& s, bool large, float scale, unsigned minimum,
                                    float rateDivisor) {
    GmAgentBarFill out = {};
    // The servers' fractions: anything outside 0..1 (or not a number) is held to it.
    const auto unit = [](float f) { return f >= 0 ? std::min(f, 1.0f) : 0.0f; };
    // The fill cannot pass the cap: 0.95 under a cap of 0.8 counts as 0.8, in the number as well.
    const float cap = unit(s.cap), fill = std::min(unit(s.current), cap);
    if (large) {
        out.numbered = true;
        // With this flag the number stays 0 from the initializer and is still shown, whatever the
        // minimum.
        if (!(s.flags & 0x10)) {
            // The small addition keeps a product such as 239.9999 from being floored to 239. The
            // minimum applies before it, so health near zero reads 1.
            const double value = std::max((double)minimum, (double)fill * s.maximum) + 0.001;
            out.number = (unsigned)std::floor(value);
        }
        // A rate of 0.0125 on a maximum of 480 with divisor 2 gives 3 marks; a negative rate gives
        // negative ones. The finite test and the limits keep the value within what lround and int
        // can hold.
        if (rateDivisor != 0 && std::isfinite(s.rate))
            out.marks = (int)std::lround(std::max(-1e6, std::min(1e6, (double)s.rate * s.maximum / rateDivisor)));
    }
    const float range = (float)GM_AGENT_BAR_RANGE;
    if (scale > 0) {
        // A scale of 0.8 draws a fill of 0.5 at 0.4 of the range and puts the cap at 0.8. The
        // status's own cap then acts only through the limit already put on the fill.
        out.fill = (unsigned)std::lround(fill * scale * range);
        out.cap = (unsigned)std::lround(scale * range);
    } else {
        out.fill = (unsigned)std::lround(fill * range);
        out.cap = (unsigned)std::lround(cap * range);
    }
    return out;
}

// The order of the tests is the priority: 0x41 gives 7 and 0x401 gives 0.
unsigned GmAgentStatusHealthScheme(uint32_t statusFlags) {
    if (statusFlags & 0x40)
        return 7;
    if (statusFlags & 0x1)
        return 0;
    if (statusFlags & 0x400)
        return 1;
    return 5;
}

int GmAgentStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The control's messages and broadcasts need the instance; without one, and for everything
    // else, UiCtlInstanceProc takes over.
    if (hdr->param && *hdr->param) {
        CGmAgentStatus* self = (CGmAgentStatus*)*hdr->param;
        switch (hdr->msgId) {
        case GM_AGENT_STATUS_MSG_SET_AGENT:
        case GM_AGENT_STATUS_MSG_ENABLE:
        case GM_AGENT_STATUS_MSG_SET_TARGET:
        case GM_AGENT_STATUS_MSG_NAME: self->Message(hdr->msgId, p1); return 0;
        case AV_MSG_CHAR_CREATED:
        case AV_MSG_CHAR_REMOVED:
        case AV_MSG_CHAR_STATUS:
        case AV_MSG_SELECTION_CHANGED: self->Broadcast(hdr->msgId, p1); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CGmAgentStatus>(hdr, p1, p2);
}
