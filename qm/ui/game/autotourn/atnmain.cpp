// The tournament window: its selection page (the list with the selected
// tournament's details) and its parties view of one instance, which it asks
// the mission client to refresh every 5 seconds while shown.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/party/cli/partycli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/autotourn/atnint.h"

namespace {

// Switches one window between a selection page and a parties view, and keeps the visible one
// current. Both pages are created once and then shown or hidden; m_view records which is active
// and decides where updates go. A choice travels from the list through CAtnLobby to
// CAtnWindow::Show, which settles the instance, passes it to the parties view and ends in Tail.
// Broadcasts enter through GmAutoTournProc and are sorted out in Notified. The ids in m_tournId
// and m_instanceId must be set before m_view becomes VIEW_PARTIES, as Refresh asserts them.
const unsigned UI_MSG_PARTY_BATTLES_CHANGED = 0x10000114, UI_MSG_AUTO_TOURN_QUERY = 0x10000186,
               UI_MSG_AUTO_TOURN_SHOWN = 0x10000188;
// Used twice: OnCreate registers for these messages and GmAutoTournProc forwards them to Notified.
// A message added here also needs a case there, or it is swallowed without effect.
const unsigned NOTIFICATIONS[] = {UI_MSG_PARTY_BATTLES_CHANGED, UI_MSG_TOURN_CHANGED, UI_MSG_TOURN_PARTIES,
                                  UI_MSG_AUTO_TOURN_QUERY};
const unsigned TEXT_TITLE = 63120, TEXT_CLOSE = 40, TEXT_VIEW = 59774, TEXT_INTRO = 59773;
enum : unsigned { CHILD_PARTIES = 0, CHILD_LOBBY = 1 };
// VIEW_NONE holds from construction until OnCreate calls ShowLobby; in that state RefreshChild
// sends nothing.
enum : unsigned { VIEW_PARTIES = 0, VIEW_LOBBY = 1, VIEW_NONE = 2 };
enum : unsigned { L_CLOSE = 0, L_VIEW = 1, L_INTRO = 2, L_LIST = 3 };
const unsigned TIMER_REFRESH = 0;
const float REFRESH_SECONDS = 5;
const FrameVec2 DEFAULT_SIZE = {440, 520};
const float SIDE = 6;

class CAtnLobby : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0x20100, L_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_CLOSE), L"BtnClose");
        FrameCreate(m_frameId, 0x20100, L_VIEW, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_VIEW), L"BtnView");
        FrameCreate(m_frameId, 0x100, L_INTRO, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_INTRO), L"TxtIntro");
        FrameCreate(m_frameId, 0x100, L_LIST, AtnTournamentListProc, 0, L"Tournaments");
        // The selection starts at 0, so this disables the view button until the list reports one.
        Update();
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == L_LIST && n->notifyId == ATN_LIST_NOTIFY_ACTIVATED) {
            if (m_selected)
                Chosen();
        } else if (n->childId == L_LIST && n->notifyId == ATN_LIST_NOTIFY_SELECTED) {
            // Kept because the view button's own notification does not say which tournament is
            // meant.
            m_selected = (uint32_t)n->notifyParam;
            Update();
        } else if (n->childId == L_VIEW && n->notifyId == 6) {
            Chosen();
        } else if (n->childId == L_CLOSE && n->notifyId == 6) {
            FrameNotify(m_frameId, ATN_LOBBY_NOTIFY_CLOSE, 0, nullptr);
        }
    }
    // Places everything downwards from the top edge: the introduction, a font height of space, the
    // button row, another font height, then the list in what remains down to 0.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE), font = FrameGetFontHeight(m_frameId);
        float top = l.clientHeight;
        const FrameVec2 intro = FrameMeasure(Child(L_INTRO), {width, 0});
        FrameSetRect(Child(L_INTRO), {SIDE, top - intro.y}, {width, intro.y});
        top -= intro.y + font;
        float right = SIDE + width, row = 0;
        // The buttons are set from right to left. At a client width of 440 the right edge is 434,
        // so the view button starts at 314 and the close button, after a gap of 4, at 190.
        for (unsigned code : {L_VIEW, L_CLOSE}) {
            const FrameVec2 s = FrameMeasure(Child(code), {ATN_BUTTON_WIDTH, 0});
            FrameSetRect(Child(code), {right - ATN_BUTTON_WIDTH, top - s.y}, {ATN_BUTTON_WIDTH, s.y});
            right -= ATN_BUTTON_WIDTH + 4;
            row = std::max(row, s.y);
        }
        top -= row + font;
        FrameSetRect(Child(L_LIST), {SIDE, 0}, {width, std::max(0.f, top)});
    }
private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void Update() { FrameEnable(Child(L_VIEW), m_selected != 0); }
    // Reached from the button and from activating a list entry. Tournament id 0 stands for no
    // selection and is not passed on.
    void Chosen() {
        if (m_selected)
            FrameNotify(m_frameId, ATN_LOBBY_NOTIFY_CHOSEN, m_selected, nullptr);
    }
    uint32_t m_selected = 0;
};

class CAtnWindow : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        // Centres the window in its parent: a parent of 1024 by 768 gives the position 292, 124. A
        // parent smaller than the window gives 0 rather than a negative position.
        FrameSetAnchoredRect(m_frameId,
                             {std::max(0.0f, (size.x - DEFAULT_SIZE.x) / 2), std::max(0.0f, (size.y - DEFAULT_SIZE.y) / 2)},
                             DEFAULT_SIZE, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        FrameCreate(m_frameId, 0x80, CHILD_LOBBY, AtnLobbyProc, 0, L"Lobby");
        FrameCreate(m_frameId, 0x80, CHILD_PARTIES, AtnViewPartiesProc, 0, L"Parties");
        const uintptr_t param = createParam ? *(const uintptr_t*)createParam : 0;
        // Two steps of indirection: the create record holds a pointer, and that pointer leads to
        // the agent's id. If either is null the agent is 0 and the window takes the general title.
        m_agent = param ? *(const AgentId*)param : 0;
        for (unsigned msg : NOTIFICATIONS)
            FrameRegisterBroadcast(m_frameId, msg);
        uint32_t shown = 1;
        // The flag travels as the pointer's own value with a size of 0, so receivers must not
        // dereference it. OnDestroy sends the same message with null.
        FrameBroadcast(UI_MSG_AUTO_TOURN_SHOWN, (void*)(uintptr_t)shown, 0);
        LogPrintf(LOG_INFO, "AutoTourn: opened, %u tournaments", MissionCliGetConfigCount());
        // Last, because it shows and messages the two children created above. It also sets the
        // refresh timer for the first time.
        ShowLobby();
    }
    void OnDestroy() override { FrameBroadcast(UI_MSG_AUTO_TOURN_SHOWN, nullptr, 0); }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    void OnLayout(void* p1) override {
        // The dialog's class, which keeps the title, comes after the creation.
        if (!m_titled) {
            m_titled = true;
            if (m_agent && AgentIsValid(m_agent))
                FrameSetTitle(m_frameId, CharCliAgentGetName(m_agent));
            else
                FrameSetTitle(m_frameId, TextEncodeId(TEXT_TITLE));
        }
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        for (unsigned code : {CHILD_PARTIES, CHILD_LOBBY})
            FrameSetRect(Child(code), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    // The timer is set again on either page, so it keeps running while the selection page is up,
    // but the mission client is asked only while the parties are shown.
    void OnTimer(const FrameMsgTimer*) override {
        if (m_view == VIEW_PARTIES)
            Refresh();
        FrameSetTimer(m_frameId, TIMER_REFRESH, REFRESH_SECONDS);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_PARTIES) {
            switch (n->notifyId) {
            case ATN_NOTIFY_BACK: ShowLobby(); return;
            case ATN_NOTIFY_CLOSE: FrameClose(m_frameId); return;
            // The tournament stays the same and only the instance changes. Show remembers the new
            // one for the next visit.
            case ATN_NOTIFY_INSTANCE: Show(m_tournId, (uint32_t)n->notifyParam); return;
            case ATN_NOTIFY_ARRANGEMENT:
                // The arrangement has to reach the view before the refresh, so that the rows are
                // placed by the new one.
                FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_ARRANGEMENT, (void*)n->notifyParam, nullptr);
                if (m_view == VIEW_PARTIES)
                    FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_REFRESH, nullptr, nullptr);
                FrameSetTimer(m_frameId, TIMER_REFRESH, REFRESH_SECONDS);
                return;
            default: return;
            }
        }
        if (n->childId == CHILD_LOBBY) {
            if (n->notifyId == ATN_LOBBY_NOTIFY_CLOSE)
                FrameClose(m_frameId);
            else if (n->notifyId == ATN_LOBBY_NOTIFY_CHOSEN)
                Show((uint32_t)n->notifyParam, 0);
        }
    }

    void Notified(unsigned msg, const void* p1, void* p2) {
        switch (msg) {
        case UI_MSG_PARTY_BATTLES_CHANGED:
            if (m_view == VIEW_LOBBY)
                ToLobby(ATN_LIST_MSG_MARKERS);
            return;
        // The list may have gained or lost entries, so the active page is brought up to date
        // first, and the timer is then set for a full interval.
        case UI_MSG_TOURN_CHANGED:
            RefreshChild();
            if (m_view == VIEW_PARTIES)
                FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_REFRESH, nullptr, nullptr);
            FrameSetTimer(m_frameId, TIMER_REFRESH, REFRESH_SECONDS);
            return;
        case UI_MSG_TOURN_PARTIES: {
            // The message must carry two 32-bit words, the tournament and the instance. Anything
            // shorter than 8 bytes, or without data, is dropped before it is read.
            if (FrameGetBroadcastBytes() < 2 * sizeof(uint32_t) || !p1)
                return;
            const uint32_t* words = (const uint32_t*)p1;
            // Parties of another tournament or instance are ignored. The ids survive a return to
            // the selection page, hence the separate test of m_view before the view is refreshed.
            if (words[0] == m_tournId && words[1] == m_instanceId) {
                if (m_view == VIEW_PARTIES)
                    FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_REFRESH, nullptr, nullptr);
                FrameSetTimer(m_frameId, TIMER_REFRESH, REFRESH_SECONDS);
            }
            return;
        }
        case UI_MSG_AUTO_TOURN_QUERY:
            // Whoever asks passes a place for the answer; the 1 written there says that a
            // tournament window exists.
            if (p2)
                *(uint32_t*)p2 = 1;
            return;
        default: return;
        }
    }
    void ShowFromOutside(uint32_t tournamentId) {
        // Show makes the same test but returns nothing, so it is made here first. Otherwise the
        // message after Show would reach the parties view even though the window had not switched
        // to it.
        if (!MissionCliFindTournament(tournamentId)) {
            LogPrintf(LOG_INFO, "AutoTourn: no tournament %u to show", tournamentId);
            return;
        }
        Show(tournamentId, 0);
        FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_BACK_SHOWN, nullptr, nullptr);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void ToLobby(unsigned msg) const { FrameSendMsg(Child(CHILD_LOBBY), msg, nullptr, nullptr); }
    void ShowLobby() {
        m_view = VIEW_LOBBY;
        FrameShow(Child(CHILD_PARTIES), false);
        FrameShow(Child(CHILD_LOBBY), true);
        LogPrintf(LOG_INFO, "AutoTourn: the selection page");
        Tail();
    }
    // Instance 0 means that the caller has no preference; instances count from 1. The remembered
    // instance needs the context that AtnContextCreate makes, since reading it asserts that the
    // context exists.
    void Show(uint32_t tournamentId, uint32_t instance) {
        const MissionCliTournament* tourn = MissionCliFindTournament(tournamentId);
        if (!tourn) {
            // Gone between the choice and now: the list's rebuild follows its notification.
            LogPrintf(LOG_INFO, "AutoTourn: tournament %u is gone", tournamentId);
            return;
        }
        m_tournId = tournamentId;
        FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_TOURNAMENT, (void*)(uintptr_t)tournamentId, nullptr);
        if (!instance) {
            // The remembered instance comes first, then the player's own, then 1. If 7 was
            // remembered but the tournament now has 4, the 7 is discarded, and a player without an
            // instance of their own gets 1.
            instance = AtnContextGetInstance(tournamentId);
            if (!instance || instance > tourn->instanceCount) {
                instance = MissionCliGetOwnTournamentInstance(tournamentId);
                if (!instance)
                    instance = 1;
            }
        }
        AtnContextSetInstance(tournamentId, instance);
        m_instanceId = instance;
        // The view has been given its tournament above and now gets the instance and the
        // arrangement, all before it is shown and before Tail asks it to refresh. The arrangement
        // is read from the preferences at every call.
        FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_INSTANCE, (void*)(uintptr_t)instance, nullptr);
        FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_ARRANGEMENT,
                     (void*)(uintptr_t)PrefGetValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT), nullptr);
        // Set before Tail, which chooses by m_view what to request and which page to update.
        m_view = VIEW_PARTIES;
        FrameShow(Child(CHILD_PARTIES), true);
        FrameShow(Child(CHILD_LOBBY), false);
        LogPrintf(LOG_INFO, "AutoTourn: tournament %u instance %u", tournamentId, instance);
        Tail();
    }
    // Callers test for VIEW_PARTIES first; Show stores both ids before it sets that value, which
    // is what the assertions rely on.
    void Refresh() {
        ASSERT_TEXT(m_tournId, "m_tournId");
        ASSERT_TEXT(m_instanceId, "m_instanceId");
        MissionCliSetTournamentValue(m_tournId, m_instanceId);
    }
    void RefreshChild() {
        if (m_view == VIEW_PARTIES) {
            FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_CHANGED, nullptr, nullptr);
        } else if (m_view == VIEW_LOBBY) {
            // The entries are rebuilt before their markers are brought up to date, so the markers
            // apply to the new entries.
            ToLobby(ATN_LIST_MSG_REBUILD);
            ToLobby(ATN_LIST_MSG_MARKERS);
        }
    }
    // The common end of both page changes. It requests fresh data, has the page redraw from what
    // the client holds at that moment, and sets the timer, so the next request comes a full 5
    // seconds after the change.
    void Tail() {
        if (m_view == VIEW_PARTIES)
            Refresh();
        RefreshChild();
        if (m_view == VIEW_PARTIES)
            FrameSendMsg(Child(CHILD_PARTIES), ATN_VIEW_MSG_REFRESH, nullptr, nullptr);
        FrameSetTimer(m_frameId, TIMER_REFRESH, REFRESH_SECONDS);
    }
    uint32_t m_instanceId = 0, m_tournId = 0;
    unsigned m_view = VIEW_NONE;
    AgentId m_agent = 0;
    bool m_titled = false;
};

}  // namespace

int AtnLobbyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case ATN_LIST_MSG_REBUILD:
    case ATN_LIST_MSG_MARKERS:
        // The window addresses the page, not the list, so these two messages are passed on under
        // the same number. A page without its list yet ignores them.
        if (const FrameId list = FrameGetChild(hdr->frameId, L_LIST))
            FrameSendMsg(list, hdr->msgId, nullptr, nullptr);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CAtnLobby>(hdr, p1, p2);
}

int GmAutoTournProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case ATN_MSG_SHOW_TOURNAMENT:
        // The message is acted on only when the frame's instance pointer is set. The tournament's
        // id is p1 itself, not a pointer to it.
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnWindow>(*hdr)->ShowFromOutside((uint32_t)(uintptr_t)p1);
        return 0;
    default: break;
    }
    // Handled messages return 0 here and do not reach UiCtlInstanceProc, even when there is no
    // instance to take them.
    for (unsigned msg : NOTIFICATIONS)
        if (hdr->msgId == msg) {
            if (hdr->param && *hdr->param)
                UiCtlInstance::Ptr<CAtnWindow>(*hdr)->Notified(msg, p1, p2);
            return 0;
        }
    return UiCtlInstanceProc<CAtnWindow>(hdr, p1, p2);
}
