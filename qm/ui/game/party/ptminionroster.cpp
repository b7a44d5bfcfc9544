// The minion roster: the party's team agents that the party roster leaves
// out, in two lists under collapsible headers, each header shown while its
// list has a row; kept by the party client's team agent notifications.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliminion.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/party/party.h"

namespace {

const unsigned TEXT_FIRST = 88052, TEXT_SECOND = 94075;
const unsigned LIST_STYLE = 0x300, HEADER_STYLE = 0x2300, VIEW_STYLE = 0x20380;
const unsigned ENTRY_STYLE_MASK = 0x7fff, MOUSE_FLAGS = 17;
// The roster itself follows team agents only; the window around it listens to the wider set in
// MEMBERSHIP_MSGS.
const unsigned TEAM_AGENT_MSGS[] = {PARTY_MSG_TEAM_AGENT_ADD, PARTY_MSG_TEAM_AGENT_REMOVE};
const unsigned MEMBERSHIP_MSGS[] = {PARTY_MSG_HENCHMAN_ADD, PARTY_MSG_HENCHMAN_REMOVE, PARTY_MSG_PLAYER_ADD,
                                    PARTY_MSG_PLAYER_REMOVE, PARTY_MSG_TEAM_AGENT_ADD, PARTY_MSG_TEAM_AGENT_REMOVE};
// Each frame of the stack stands this much above its slot.
const float RAISE = 5;
const FrameVec2 DEFAULT_PLACE = {10, 300}, DEFAULT_SIZE = {240, 140};

unsigned HeaderOf(unsigned list) {
    return list == PT_MINION_LIST_SECOND ? PT_MINION_HEADER_SECOND : PT_MINION_HEADER_FIRST;
}

class CPtMinionRoster final : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points to the stored parameter, which is itself a pointer, hence the double
        // step. Either one being null selects the player's own party.
        const PtRosterCreate* create = createParam ? *(const PtRosterCreate* const*)createParam : nullptr;
        m_partyId = create ? create->partyId : PARTY_OWN;
        FrameSetMouseFlags(m_frameId, 0, ~0u);
        // Both lists and headers must exist before the first Add, which looks them up by child
        // code. Headers start open but hidden, and Add shows one when its list gets a row.
        for (unsigned list : {(unsigned)PT_MINION_LIST_FIRST, (unsigned)PT_MINION_LIST_SECOND}) {
            FrameCreate(m_frameId, LIST_STYLE, list, CtlFrameListProc, 0,
                        list == PT_MINION_LIST_FIRST ? L"Minions" : L"MinionsSecond");
            const FrameId header = FrameCreate(m_frameId, HEADER_STYLE, HeaderOf(list), UiCtlGroupHeaderProc,
                                               (uintptr_t)TextEncodeId(list == PT_MINION_LIST_FIRST ? TEXT_FIRST : TEXT_SECOND),
                                               list == PT_MINION_LIST_FIRST ? L"HeaderMinions" : L"HeaderSecond");
            FrameSendMsg(header, UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)1, nullptr);
            FrameShow(header, false);
        }
        // Agents already in the party go through the same Add as later notifications, so
        // filtering, list choice and the duplicate check are the same for both.
        for (unsigned i = 0; const uint32_t* a = PartyCliGetTeamAgent(m_partyId, i); ++i)
            Add({m_partyId, a});
        for (unsigned m : TEAM_AGENT_MSGS)
            FrameRegisterBroadcast(m_frameId, m);
    }
    void OnEnable(void* p1) override {
        const bool enabled = p1 != nullptr;
        // Disabled, the roster takes no mouse flags at all; a null p1 means disabled.
        FrameSetMouseFlags(m_frameId, enabled ? MOUSE_FLAGS : 0, ~0u);
        for (unsigned list : {(unsigned)PT_MINION_LIST_FIRST, (unsigned)PT_MINION_LIST_SECOND}) {
            const FrameId l = Child(list);
            FrameEnable(l, enabled);
            // Rows are switched one by one as well as their list. The walk steps on by the child
            // code of the current row, and an empty list ends it at once.
            for (FrameId item = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_FIRST, 0); item;
                 item = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(item)))
                FrameEnable(item, enabled);
        }
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId != UI_GROUP_HEADER_NOTIFY_TOGGLED ||
            (n->childId != PT_MINION_HEADER_FIRST && n->childId != PT_MINION_HEADER_SECOND))
            return;
        const unsigned list = n->childId == PT_MINION_HEADER_SECOND ? PT_MINION_LIST_SECOND : PT_MINION_LIST_FIRST;
        // Folding only hides the list, so its rows stay and can still be added to or removed from;
        // Shown then leaves the list out of layout and measuring.
        FrameShow(Child(list), n->notifyParam != 0);
        Changed();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // y grows upward here, so the stack is filled from the client height down. With a height
        // of 100, a header of 20 and a list of 60, the header's slot starts at 80 and the list's
        // at 20; RAISE then puts the frames at 85 and 25.
        float top = l.clientHeight;
        for (unsigned code : STACK)
            if (const FrameId f = Shown(code)) {
                const float h = Height(code, f, l.clientWidth);
                top -= h;
                FrameSetRect(f, {0, top + RAISE}, {l.clientWidth, h});
            }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // Uses the same Shown and Height as OnLayout, so the height asked for is the height the
        // stack fills. RAISE shifts the frames without adding to it.
        float height = 0;
        for (unsigned code : STACK)
            if (const FrameId f = Shown(code))
                height += Height(code, f, m.innerWidth);
        *m.result = {m.innerWidth, height};
    }

    // A non-zero result tells PtMinionRosterProc that the message is dealt with and must not go on
    // to the instance procedure.
    int OnMessage(const FrameMsgHdr& hdr, void* p1) {
        switch (hdr.msgId) {
        case PT_ROSTER_MSG_GET_SELECTION:
            ASSERT_TEXT(p1, "selection");
            *(PtSelection*)p1 = {};  // its rows never select
            return 1;
        case PT_ROSTER_MSG_TAKE_CHANGED:
            *(uint32_t*)p1 = m_changed;
            // Reading clears the flag, so one change is reported to one asker only.
            // CGmPartyMinions asks when its view announces changed content.
            m_changed = false;
            return 1;
        case PARTY_MSG_TEAM_AGENT_ADD:
            // Notifications for other parties also count as handled, but leave the rows alone.
            if (p1 && ((const PartyCliAddNote*)p1)->partyId == m_partyId)
                Add(*(const PartyCliAddNote*)p1);
            return 1;
        case PARTY_MSG_TEAM_AGENT_REMOVE:
            if (p1 && ((const PartyCliRemoveNote*)p1)->partyId == m_partyId)
                Remove(((const PartyCliRemoveNote*)p1)->id);
            return 1;
        default: return 0;
        }
    }

private:
    static constexpr unsigned STACK[] = {PT_MINION_HEADER_FIRST, PT_MINION_LIST_FIRST, PT_MINION_HEADER_SECOND,
                                         PT_MINION_LIST_SECOND};
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // Headers measure no height of their own.
    static float Height(unsigned code, FrameId f, float width) {
        if (code == PT_MINION_HEADER_FIRST || code == PT_MINION_HEADER_SECOND)
            return UiCtlGroupHeaderHeight(f, width);
        return FrameMeasure(f, {width, 0}).y;
    }
    FrameId Shown(unsigned code) const {
        const FrameId f = Child(code);
        return f && FrameIsShown(f) ? f : 0;
    }
    // Run after each change that can alter the height: the flag is for the window that asks later,
    // the two calls are for the frame's own layout and its parent's.
    void Changed() {
        m_changed = true;
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    void Add(const PartyCliAddNote& note) {
        ASSERT_TEXT(note.entry, "addMsg.teamAgent");
        const uint32_t agent = *(const uint32_t*)note.entry;
        const CharCliMinionDisplay* display = CharCliMinionGetDisplay(agent);
        // 0 stands for no list: an agent without display data, or one that PtMinionListOf turns
        // away, gets no row and leaves the size alone.
        const unsigned list = display ? PtMinionListOf(display->flags, FrameTestStyles(m_frameId, ~0u)) : 0;
        if (!list)
            return;
        const FrameId l = Child(list);
        // The agent id is the key of the row, so a second notification for the same agent must
        // stop here instead of adding another row under that key.
        if (CtlFrameListGetItemFrameId(l, agent)) {
            LogPrintf(LOG_WARNING, "Minion roster: agent %u listed already, skipped", agent);
            return;
        }
        const FrameId entry =
            CtlFrameListAddItem(l, {FrameTestStyles(m_frameId, ENTRY_STYLE_MASK), agent, GmPartyTeamAgentProc, (uintptr_t)&note});
        // OnEnable reaches only rows that exist when it runs, so a new row has to take over the
        // roster's present state.
        if (entry)
            FrameEnable(entry, FrameIsEnabled(m_frameId));
        FrameShow(Child(HeaderOf(list)), true);
        LogPrintf(LOG_INFO, "Minion roster: agent %u listed under header %u", agent, HeaderOf(list));
        Changed();
    }
    void Remove(uint32_t agent) {
        const CharCliMinionDisplay* display = CharCliMinionGetDisplay(agent);
        const unsigned list = display && (display->flags & CHAR_MINION_SECOND) ? PT_MINION_LIST_SECOND : PT_MINION_LIST_FIRST;
        const FrameId l = Child(list);
        // A notification can name an agent that Add never listed, so the row is looked up before
        // its removal is sent.
        if (CtlFrameListGetItemFrameId(l, agent))
            FrameSendMsg(l, CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)agent, nullptr);
        // The header goes with the last row, which keeps an empty group from leaving its caption
        // behind; the next Add shows it again.
        if (CtlFrameListIsEmpty(l))
            FrameShow(Child(HeaderOf(list)), false);
        Changed();
    }
    uint32_t m_partyId = PARTY_OWN;
    bool m_changed = false;
};

class CGmPartyMinions final : public CUiCtl {
public:
    void OnCreate(void*) override {
        // Until the player places it: at the left, below the party window.
        FrameSetAnchoredRect(m_frameId, DEFAULT_PLACE, DEFAULT_SIZE, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLE, PARTY_CHILD_ROSTER_VIEW, UiCtlViewProc, 0, L"Minions");
        // Static, because its address is handed over as the page's parameter and must not point
        // into a finished call.
        static const PtRosterCreate own = {PARTY_OWN};
        CtlViewCreatePage(view, {0, PtMinionRosterProc, (uintptr_t)&own});
        // The class has no handler of its own for these; registering brings them to
        // GmPartyMinionsProc, which resizes the window.
        for (unsigned m : MEMBERSHIP_MSGS)
            FrameRegisterBroadcast(m_frameId, m);
        LogPrintf(LOG_INFO, "Minion roster: opened");
    }
    void OnCloseQuery(void* answer) override { FrameNotify(m_frameId, PARTY_NOTIFY_CLOSE_QUERY, 0, answer); }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != PARTY_CHILD_ROSTER_VIEW || n->notifyId != CTL_VIEW_NOTIFY_CONTENT_CHANGED)
            return;
        // Stays 0 if the page does not answer, so the window is resized only after a row or a fold
        // really changed.
        uint32_t changed = 0;
        FrameSendMsg(CtlViewGetPage(FrameGetChild(m_frameId, PARTY_CHILD_ROSTER_VIEW)), PT_ROSTER_MSG_TAKE_CHANGED,
                     &changed, nullptr);
        if (changed)
            PartyFrameUpdateSize(m_frameId);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        FrameId child = 0;
        // Takes the first child found under codes 0 to 2 and passes its size on unchanged; with no
        // child there is nothing to measure, which the assertion rules out.
        for (unsigned code = 0; code <= 2 && !child; ++code)
            child = FrameGetChild(m_frameId, code);
        ASSERT_TEXT(child, "childFrame");
        *m.result = FrameMeasure(child, {m.innerWidth, m.innerHeight});
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(FrameGetChild(m_frameId, PARTY_CHILD_ROSTER_VIEW), {c.x0, c.y0}, {c.x1 - c.x0, c.y1 - c.y0});
    }
};

}  // namespace

bool PtIsMinion(uint32_t agent) {
    const CharCliMinionDisplay* display = CharCliMinionGetDisplay(agent);
    return display && (display->flags & (CHAR_MINION_LISTED | CHAR_MINION_SECOND));
}

unsigned PtMinionListOf(uint32_t flags, unsigned rosterStyle) {
    // One of the two bits is required. CHAR_MINION_SECOND decides the list, so an agent with both
    // bits goes to the second list only.
    if (!(flags & (CHAR_MINION_LISTED | CHAR_MINION_SECOND)))
        return 0;
    // The style narrows the roster: with PT_MINION_STYLE_EXTRA set, agents lacking
    // CHAR_MINION_EXTRA are left out; without it that flag makes no difference.
    if ((rosterStyle & PT_MINION_STYLE_EXTRA) && !(flags & CHAR_MINION_EXTRA))
        return 0;
    return flags & CHAR_MINION_SECOND ? PT_MINION_LIST_SECOND : PT_MINION_LIST_FIRST;
}

int PtMinionRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // The roster's own messages start at FRAME_MSG_EX and need a live instance, so the stored
    // pointer is checked before OnMessage is called through it.
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && ((CPtMinionRoster*)*hdr->param)->OnMessage(*hdr, p1))
        return 0;
    return UiCtlInstanceProc<CPtMinionRoster>(hdr, p1, p2);
}

int GmPartyMinionsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // The resize comes before the message is passed on, and only for a window that has its
    // instance and is still valid.
    if (hdr->param && *hdr->param && hdr->msgId >= 0x10000000 && FrameIsValid(hdr->frameId)) {
        // A membership message: the window follows the roster's size.
        PartyFrameUpdateSize(hdr->frameId);
    }
    return UiCtlInstanceProc<CGmPartyMinions>(hdr, p1, p2);
}
