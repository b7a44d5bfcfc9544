// The party window's panel for forming a party in an outpost, under the
// roster: the invite row (a name box and the invite button, or the selected
// character as the target), the party's mode switch, the player's ready
// switch, the start button with its short-party confirmation and the
// server's notices, and the join panel listing the invitations other
// parties sent, with accept and decline.
#include <cwchar>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exetime.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/game/gmstartmenu.h"
#include "qm/ui/game/party/ptform.h"
#include "qm/ui/game/party/ptint.h"

namespace {

const unsigned BUTTON_STYLE = 0x20300, VIEW_STYLE = 0x20200, DIALOG_STYLE = 0x94000;
// TEXT_MODE is indexed by the mode number: OnCreate uses it for the button captions, and Refresh
// for the line that names the party's present mode.
const unsigned TEXT_INVITE = 68602, TEXT_MODE[2] = {64897, 61769}, TEXT_ACCEPT = 1219, TEXT_DECLINE = 1220;
const unsigned TEXT_SEARCH = 57810, TEXT_SEARCH_TIP = 52266, START_MENU_PARTY_SEARCH = 14;
const unsigned TEXT_READY = 65933, TEXT_NOT_READY = 68603;
const unsigned TEXT_SHORT_PARTY = 1223, TEXT_YES = 25, TEXT_NO = 26, TEXT_UNKNOWN = 704;
// OnLayout and Height both build on ROW and GAP, so a new value moves the controls and the
// measured height together.
const float ROW = 24, GAP = 2, INVITE_WIDTH = 64, MODE_WIDTH = 64, READY_WIDTH = 64, START_WIDTH = 120,
            JOIN_LINES_MAX = 3;
const unsigned STATE_SELECTING = 0x1, STATE_REQUESTED = 0x2;  // the start button waits while either is set
const uint32_t NOTICE_KIND_UNSHOWN = 8;
// The game view's mission choice {mission}, and its party battle window for
// the leader {1 open, 0 close}.
const unsigned MSG_MISSION_CHOSEN = 0x100001a2, MSG_PARTY_BATTLE = 0x100001a3;
// The game view opens or closes the party search window.
const unsigned MSG_PARTY_SEARCH = 0x100001a8;

// The broadcasts OnCreate registers for, besides the member notifications. Each has a case in
// OnMessage; an id added here without one would reach the default there and go on to
// UiCtlInstanceProc with no refresh.
const unsigned FOLLOWED[] = {PARTY_MSG_LEADER,        PARTY_MSG_MODE,         PARTY_MSG_MEMBERSHIP_LOCK,
                             PARTY_MSG_REQUEST_FAILED, PARTY_MSG_NOTICE,      PARTY_MSG_INVITE_IN_ADD,
                             PARTY_MSG_INVITE_REMOVE, PARTY_MSG_PLAYER_READY,  AV_MSG_SELECTION_CHANGED,
                             PARTY_MSG_LOCK_STATE,    MSG_MISSION_CHOSEN,    PARTY_MSG_MISSION_SELECT};

// The current mission's client data. An id of MISSIONS or above gives a zeroed record instead of a
// table lookup, so callers can read flags, name and party size without testing the id themselves.
const ConstMissionClientData& Mission() {
    const unsigned mission = MissionCliGetMission();
    static const ConstMissionClientData s_none = {};
    return mission < MISSIONS ? ConstMissionGetClientData(mission) : s_none;
}

bool Type4Or15Outpost() {
    return PtUtilIsType4Or15Outpost();
}

// Keeps little state of its own: the start button's wait bits, a mission waiting for the lock, and
// the invite target with its timer. Everything else is read again from the party client in
// Refresh. Clicks send requests and broadcasts bring the results back through OnMessage, which
// corrects the state and then in most cases calls Refresh. The visibility Refresh sets on the
// children is in turn what OnLayout and Height go by, so a control has to be shown or hidden
// before the panel is measured.
class CPtFormation final : public CUiCtl {
public:
    // Creates the children first, then registers for broadcasts, picks the target, and only at the
    // end sets m_made and refreshes. Refresh addresses nearly all children by code, so it must not
    // run before they exist.
    void OnCreate(void*) override {
        Button(PT_FORM_CHILD_START, PtFormStartCaption(Mission(), Type4Or15Outpost()), L"BtnStart");
        Button(PT_FORM_CHILD_INVITE, TEXT_INVITE, L"BtnInvite");
        const FrameId edit = FrameCreate(m_frameId, 0, PT_FORM_CHILD_EDIT, UiCtlEditProc, 0, L"EditInvite");
        CtlEditSetMaxChars(edit, PT_INVITE_NAME_CHARS + 1);
        for (unsigned mode = 0; mode < 2; ++mode)
            Button(PT_FORM_CHILD_MODE0 + mode, TEXT_MODE[mode], mode ? L"BtnMode1" : L"BtnMode0");
        FrameCreate(m_frameId, CTLTEXT_STYLE_ONE_LINE | CTLTEXT_STYLE_VCENTRE, PT_FORM_CHILD_MODE_TEXT, CtlTextProc,
                    0);
        // The page gets the address of this record as its creation parameter; being static, the
        // record outlives this call.
        static const PtRosterCreate s_own = {PARTY_OWN};
        const FrameId view = FrameCreate(m_frameId, VIEW_STYLE, PT_FORM_CHILD_JOIN_VIEW, UiCtlViewProc, 0);
        CtlViewCreatePage(view, {ROSTER_STYLE_INCOMING_INVITES_ONLY, GmPartyRosterProc, (uintptr_t)&s_own});
        Button(PT_FORM_CHILD_ACCEPT, TEXT_ACCEPT, L"BtnAccept");
        Button(PT_FORM_CHILD_DECLINE, TEXT_DECLINE, L"BtnDecline");
        Button(PT_FORM_CHILD_READY, TEXT_NOT_READY, L"BtnReady");
        Button(PT_FORM_CHILD_SEARCH, TEXT_SEARCH, L"BtnSearch");
        // The tip's size is passed in bytes and includes the terminator, hence the plus one and
        // the factor: with a two-byte wchar_t, 10 characters give 22 bytes.
        const wchar_t* tip = TextEncodeId(TEXT_SEARCH_TIP);
        FrameSetTip(Child(PT_FORM_CHILD_SEARCH), 0, UiTipTextProc, tip, (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
        PtUtilRegisterMemberNotifications(m_frameId);
        for (unsigned m : FOLLOWED)
            FrameRegisterBroadcast(m_frameId, m);
        SetTarget(AvSelectGetEffective());
        m_made = true;
        Refresh();
    }
    // Stacks the rows from the top edge down: y grows upwards, so top starts at the client height
    // and is lowered by a row's height before that row is placed at it. Hidden rows take no space.
    // The steps must add up to what Height returns, otherwise the last rows fall outside the panel
    // or leave a gap.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float top = l.clientHeight;
        const float w = l.clientWidth;
        if (Shown(PT_FORM_CHILD_EDIT)) {
            top -= ROW;
            Place(PT_FORM_CHILD_EDIT, 0, top, w - INVITE_WIDTH - GAP, ROW);
            Place(PT_FORM_CHILD_INVITE, w - INVITE_WIDTH, top, INVITE_WIDTH, ROW);
            top -= GAP;
        }
        top -= ROW;
        Place(PT_FORM_CHILD_MODE0, 0, top, MODE_WIDTH, ROW);
        Place(PT_FORM_CHILD_MODE1, MODE_WIDTH + GAP, top, MODE_WIDTH, ROW);
        // The text starts after both mode buttons and one extra gap: 2 * (64 + 2) + 2 = 134, and
        // it takes the rest of the width.
        const float text = 2 * (MODE_WIDTH + GAP) + GAP;
        Place(PT_FORM_CHILD_MODE_TEXT, text, top, w - text, ROW);
        // The ready switch at the left, the start button at the right.
        top -= GAP + ROW;
        Place(PT_FORM_CHILD_READY, 0, top, READY_WIDTH, ROW);
        Place(PT_FORM_CHILD_START, w - START_WIDTH, top, START_WIDTH, ROW);
        if (Shown(PT_FORM_CHILD_SEARCH)) {
            top -= GAP + ROW;
            Place(PT_FORM_CHILD_SEARCH, w - START_WIDTH, top, START_WIDTH, ROW);
        }
        // The answer buttons follow the list directly without a GAP, and share the width in
        // halves. Height counts them the same way, as a bare ROW.
        if (Shown(PT_FORM_CHILD_JOIN_VIEW)) {
            top -= GAP + JoinHeight();
            Place(PT_FORM_CHILD_JOIN_VIEW, 0, top, w, JoinHeight());
            if (Shown(PT_FORM_CHILD_ACCEPT)) {
                top -= ROW;
                Place(PT_FORM_CHILD_ACCEPT, 0, top, w / 2, ROW);
                Place(PT_FORM_CHILD_DECLINE, w / 2, top, w / 2, ROW);
            }
        }
    }
    // Takes the whole width offered; only the height depends on the content.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, Height()};
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case PT_FORM_CHILD_START:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                StartCheck();
            return;
        case PT_FORM_CHILD_INVITE:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Invite();
            return;
        case PT_FORM_CHILD_EDIT: OnEdit(n->notifyId); return;
        // The codes of the two buttons are consecutive, so the distance from PT_FORM_CHILD_MODE0
        // is the mode: code 3 asks for mode 0, code 4 for mode 1.
        case PT_FORM_CHILD_MODE0:
        case PT_FORM_CHILD_MODE1:
            // The server decides: a click always asks.
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                PartyCliRequestA2(n->childId - PT_FORM_CHILD_MODE0);
            return;
        // The answer buttons depend on the selected invitation, so a new selection or an emptied
        // list has to refresh them.
        case PT_FORM_CHILD_JOIN_VIEW:
            if (n->notifyId == PT_ROSTER_NOTIFY_SELECTION || n->notifyId == PT_ROSTER_NOTIFY_EMPTY)
                Refresh();
            return;
        case PT_FORM_CHILD_SEARCH:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                FrameBroadcast(MSG_PARTY_SEARCH, nullptr, 0);
            return;
        case PT_FORM_CHILD_READY:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                ToggleReady();
            return;
        case PT_FORM_CHILD_ACCEPT:
        case PT_FORM_CHILD_DECLINE:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Answer(n->childId == PT_FORM_CHILD_ACCEPT);
            return;
        // Yes in either dialog starts directly, without going through StartCheck again, which
        // would repeat the short-party question. Yes to a notice passes false as the confirmation,
        // yes to the short-party question passes true. Other answers start nothing here.
        case PT_FORM_CHILD_NOTICE:
        case PT_FORM_CHILD_SHORT_PARTY:
            if (n->notifyId == DLG_MSG_NOTIFY_YES)
                Start(n->childId == PT_FORM_CHILD_SHORT_PARTY);
            return;
        default: return;
        }
    }

    // Returns 1 when the message is used up and 0 to let GmPartyFormationProc hand it on. Cases
    // that break end in the common Refresh; those that return 1 themselves either refreshed
    // already, only answered a query, or leave the refresh to the method they call.
    int OnMessage(const FrameMsgHdr& hdr, void* p1) {
        // A change of members can make the selected character a party member or free it again, so
        // the target is tested before Refresh uses it for the invite button and the hint.
        if (PtUtilIsMemberNotification(hdr.msgId)) {
            RetestTarget();
            Refresh();
            return 1;
        }
        switch (hdr.msgId) {
        // The failed request also takes its pending mission with it; kept, it would be sent at the
        // next lock state, long after the player's choice. Clearing the bit lets the start button
        // become live again.
        case PARTY_MSG_REQUEST_FAILED:
            m_pendingMission = 0;
            m_state &= ~STATE_REQUESTED;
            break;
        case PARTY_MSG_MEMBERSHIP_LOCK: m_state &= ~STATE_REQUESTED; break;
        case PARTY_MSG_NOTICE: OnNotice((const PartyCliNotice*)p1); break;
        // The state changes before the parent is notified: if the parent reports back during the
        // notification with PT_FORM_MSG_SELECTING or PT_FORM_MSG_TRAVEL, its change comes last and
        // stays.
        case PARTY_MSG_MISSION_SELECT:
            if (!p1 || FrameGetBroadcastBytes() < sizeof(PartyCliMissionChoice))
                return 1;
            // The start button waits while the leader chooses.
            m_state = (m_state & ~STATE_REQUESTED) | STATE_SELECTING;
            Refresh();
            FrameNotify(m_frameId, PT_FORM_NOTIFY_MISSION_SELECT, (uintptr_t)p1, nullptr);
            return 1;
        case PT_FORM_MSG_PLACEMENT:
            ASSERT_TEXT(p1, "placement");
            *(uint32_t*)p1 = PtFormPlacement(Mission(), Shown(PT_FORM_CHILD_JOIN_VIEW));
            return 1;
        case PT_FORM_MSG_MEMBERS_HEIGHT: *(float*)p1 = MembersHeight(); return 1;
        // The selection ends and the travel request begins in one step: a state of 0x1 becomes
        // 0x2, so the start button stays disabled until an answer clears the bit.
        case PT_FORM_MSG_TRAVEL: {
            const PtFormTravel& travel = *(const PtFormTravel*)p1;
            ASSERT_TEXT(travel.mission < MISSIONS, "msg.mission < MISSIONS");
            m_state = (m_state & ~STATE_SELECTING) | STATE_REQUESTED;
            PartyCliRequestTravel(travel.mission, travel.value, false);
            break;
        }
        // p1 is a plain truth value here and is not dereferenced.
        case PT_FORM_MSG_SELECTING:
            m_state = p1 ? m_state | STATE_SELECTING : m_state & ~STATE_SELECTING;
            break;
        // The payload is read only if it is present and large enough; a shorter one is dropped,
        // yet the message still counts as handled.
        case PARTY_MSG_LOCK_STATE:
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t))
                OnLockState(*(const uint32_t*)p1);
            return 1;
        case MSG_MISSION_CHOSEN:
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t))
                OnMissionChosen(*(const uint32_t*)p1);
            return 1;
        case AV_MSG_SELECTION_CHANGED:
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t))
                SetTarget(*(const uint32_t*)p1);
            break;
        case PARTY_MSG_LEADER:
        case PARTY_MSG_MODE:
        case PARTY_MSG_INVITE_IN_ADD:
        case PARTY_MSG_INVITE_REMOVE:
        case PARTY_MSG_PLAYER_READY: break;
        default: return 0;
        }
        Refresh();
        return 1;
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    bool Shown(unsigned code) const { return FrameIsShown(Child(code)); }
    void Button(unsigned code, unsigned text, const wchar_t name[]) {
        FrameCreate(m_frameId, BUTTON_STYLE, code, UiCtlBtnProc, (uintptr_t)TextEncodeId(text), name);
    }
    void Place(unsigned code, float x, float y, float w, float h) {
        FrameSetRect(Child(code), {x, y}, {w, h});
    }
    // The roster of the own party over the panel, measured without limits.
    float MembersHeight() const {
        const FrameId view = FrameGetChild(FrameGetParent(m_frameId), PARTY_CHILD_ROSTER_VIEW);
        const FrameId page = view ? CtlViewGetPage(view) : 0;
        return page ? FrameMeasureUnbounded(page).y : 0;
    }
    // One line for each invitation, up to JOIN_LINES_MAX: two invitations give 2 lines, five give
    // 3.
    float JoinHeight() const {
        const unsigned n = PartyCliGetInviteCount(PARTY_INVITE_IN);
        return PT_LINE_HEIGHT * (float)(n < JOIN_LINES_MAX ? n : JOIN_LINES_MAX);
    }
    // The sum of the rows OnLayout places. The two fixed rows need 24 + 2 + 24 = 50; the invite
    // row and the search row add 26 each, which makes 102. Two invitations with answer buttons add
    // another 2 + 2 * PT_LINE_HEIGHT + 24. A row added in one of the two methods has to be added
    // in the other.
    float Height() const {
        float h = ROW + GAP + ROW;  // the mode row, the ready and start row
        if (Shown(PT_FORM_CHILD_EDIT))
            h += ROW + GAP;
        if (Shown(PT_FORM_CHILD_SEARCH))
            h += GAP + ROW;
        if (Shown(PT_FORM_CHILD_JOIN_VIEW))
            h += GAP + JoinHeight() + (Shown(PT_FORM_CHILD_ACCEPT) ? ROW : 0);
        return h;
    }
    // Shows or hides a child; true when that changed.
    bool Show(unsigned code, bool show) {
        const FrameId f = Child(code);
        if (FrameIsShown(f) == show)
            return false;
        FrameShow(f, show);
        return true;
    }

    // Brings every control in line with the party client and m_state. It takes no hint of what
    // changed, so callers update their state first and then call it. Show reports each change of
    // visibility, and such a change makes the panel lay itself out again and tells the party
    // window.
    void Refresh() {
        if (!m_made)
            return;  // the join roster selects while being made
        const bool leader = PartyCliIsLeader(), locked = PartyCliIsMembershipLocked();
        bool changed = false;
        // The invite row.
        const bool invite = PtFormCanInvite(Mission(), leader, locked, PtUtilGetPartySize(PARTY_OWN),
                                            PartyCliGetPlayerCount(PARTY_OWN));
        changed |= Show(PT_FORM_CHILD_EDIT, invite);
        changed |= Show(PT_FORM_CHILD_INVITE, invite);
        // Either source of a name is enough: text in the box or a selected character. Invite
        // relies on this state as its own precondition.
        FrameEnable(Child(PT_FORM_CHILD_INVITE),
                    invite && (CtlEditGetTextLength(Child(PT_FORM_CHILD_EDIT)) > 0 || m_targetAgent || m_targetPlayer));
        if (invite)
            CtlEditSetCueText(Child(PT_FORM_CHILD_EDIT), TargetName());
        // The mode switch: the buttons of the modes the leader may switch to are live.
        for (unsigned mode = 0; mode < 2; ++mode)
            FrameEnable(Child(PT_FORM_CHILD_MODE0 + mode),
                        PtFormModeState(mode, PartyCliIsFlag4(), leader, locked) == 0);
        CtlTextSetCodedText(Child(PT_FORM_CHILD_MODE_TEXT), TextEncodeId(TEXT_MODE[PartyCliIsFlag4() ? 1 : 0]));
        // The start button.
        changed |= Show(PT_FORM_CHILD_START, leader && !locked);
        FrameEnable(Child(PT_FORM_CHILD_START), !(m_state & (STATE_SELECTING | STATE_REQUESTED)));
        CtlBtnSetCodedText(Child(PT_FORM_CHILD_START), TextEncodeId(PtFormStartCaption(Mission(), Type4Or15Outpost())));
        CtlBtnSetCodedText(Child(PT_FORM_CHILD_READY), TextEncodeId(Ready() ? TEXT_READY : TEXT_NOT_READY));
        // The party search while the membership is free (and the party is
        // known: the search wants one).
        changed |= Show(PT_FORM_CHILD_SEARCH, !locked && GmStartMenuIsItemEnabled(START_MENU_PARTY_SEARCH));
        // The join panel: the invitations for all, the answers for the leader.
        const bool invited = PartyCliGetInviteCount(PARTY_INVITE_IN) > 0;
        changed |= Show(PT_FORM_CHILD_JOIN_VIEW, invited);
        for (unsigned code : {PT_FORM_CHILD_ACCEPT, PT_FORM_CHILD_DECLINE}) {
            // The order of the conditions matters: the join view is asked for its selection only
            // when there are invitations and the player is the leader.
            changed |= Show(code, invited && leader);
            FrameEnable(Child(code), invited && leader && SelectedInvite());
        }
        if (changed || invited != m_wasInvited) {
            m_wasInvited = invited;
            FrameInvalidateLayout(m_frameId);
            FrameNotify(m_frameId, PT_FORM_NOTIFY_SIZE, 0, nullptr);
        }
    }

    // --- the invite row
    void SetTarget(AgentId agent) {
        m_lastInviteMs = 0;
        m_targetAgent = m_targetPlayer = 0;
        if (agent && agent != CharCliAgentGetControlled()) {
            if (const uint32_t player = CharCliAgentGetPlayer(agent))
                m_targetPlayer = player;
            else
                m_targetAgent = agent;
        }
        // The own party's members are nobody to invite.
        if ((m_targetPlayer && PartyCliFindPlayer(PARTY_OWN, m_targetPlayer, nullptr)) ||
            (m_targetAgent && (PartyCliFindHenchman(PARTY_OWN, m_targetAgent, nullptr) ||
                               PartyCliFindHero(PARTY_OWN, m_targetAgent, nullptr))))
            m_targetAgent = m_targetPlayer = 0;
    }
    // A member joined or left: the selected character may have become a
    // target or stopped being one (the timer only restarts for a new target).
    void RetestTarget() {
        // SetTarget clears all three fields, so they are saved first. If the same target comes
        // out, its timer is put back: after an invitation at 5000 ms and a member joining at 5300,
        // a press at 5600 is still only 600 ms late and sends nothing.
        const AgentId agent = m_targetAgent, player = m_targetPlayer;
        const uint32_t last = m_lastInviteMs;
        SetTarget(AvSelectGetEffective());
        if (agent == m_targetAgent && player == m_targetPlayer)
            m_lastInviteMs = last;
    }
    // The hint: the target's name, a player's as the literal text it is.
    const wchar_t* TargetName() const {
        if (m_targetPlayer) {
            const wchar_t* name = CharCliPlayerGetName(m_targetPlayer);
            return name && *name ? TextEncodeLiteral(name) : TextEncodeId(TEXT_UNKNOWN);
        }
        return m_targetAgent ? PtUtilAgentName(m_targetAgent) : nullptr;
    }
    void OnEdit(unsigned notifyId) {
        switch (notifyId) {
        case CTL_EDIT_NOTIFY_CHANGED: Refresh(); return;
        // A typed name lasts only as long as the focus. The refresh afterwards makes the invite
        // button depend on the selected target again.
        case CTL_EDIT_NOTIFY_FOCUS_LOST:
            CtlEditSetText(Child(PT_FORM_CHILD_EDIT), L"");
            Refresh();
            return;
        // Invite has to come first: giving up the focus empties the box, and the name would be
        // gone before it was read.
        case CTL_EDIT_NOTIFY_ENTER:
            Invite();
            FrameSetFocus(0);
            return;
        case CTL_EDIT_NOTIFY_ESCAPE:
        case CTL_EDIT_NOTIFY_TAB: FrameSetFocus(0); return;
        default: return;
        }
    }
    // Reached from the button and from Enter in the box. Enter does not pass through the button,
    // so its enabled state is tested here for both.
    void Invite() {
        const uint32_t now = ExeTimeGetMs();
        if (!FrameIsEnabled(Child(PT_FORM_CHILD_INVITE)) || !PtFormInviteMaySend(m_lastInviteMs, now))
            return;
        // 0 means that nothing was sent yet, so a clock reading of exactly 0 is stored as 1.
        m_lastInviteMs = now ? now : 1;
        // Room for 20 characters and the terminator; the size passed below counts characters, not
        // bytes.
        wchar_t name[PT_INVITE_NAME_CHARS + 1] = {};
        CtlEditGetText(Child(PT_FORM_CHILD_EDIT), (unsigned)std::size(name), name);
        // A typed name goes before the target, and stays in the box.
        if (name[0]) {
            PartyCliInviteByName(name);
            return;
        }
        if (m_targetPlayer)
            PartyCliRequestA7(m_targetPlayer);
        else if (m_targetAgent)
            PartyCliRequestA6(m_targetAgent);
    }

    // --- the ready switch: it offers the other state
    static bool Ready() { return PartyCliGetPlayerReady(PARTY_OWN, MissionCliGetPlayerId()); }
    // Asks for the opposite of the present state: a player who is ready makes choice 2, which
    // becomes request 0 and sends false; one who is not makes choice 1 and sends true. The caption
    // changes when the party client reports the new state, not here.
    static void ToggleReady() {
        const bool ready = Ready();
        const int request = PtFormReadyRequest(ready ? PT_READY_CHOICE_NOT_READY : PT_READY_CHOICE_READY, ready);
        if (request >= 0)
            PartyCliRequestB6(request != 0);
    }

    // --- the join panel
    uint32_t SelectedInvite() const {
        PtSelection s = {};
        FrameSendMsg(Child(PT_FORM_CHILD_JOIN_VIEW), PT_ROSTER_MSG_GET_SELECTION, &s, nullptr);
        if (!s.selected)
            return 0;
        ASSERT_TEXT(s.memberType == MEMBER_TYPE_INVITE_IN, "selection.memberType == MEMBER_TYPE_INVITE_IN");
        ASSERT_TEXT(s.id, "selection.partyId");
        return s.id;
    }
    // The selection is read anew at the click, and without one nothing is sent.
    void Answer(bool accept) {
        const uint32_t party = SelectedInvite();
        if (!party)
            return;
        if (accept)
            PartyCliRequestA3(party);
        else
            PartyCliRequestA5(party);
        // Both wait for the next refresh: the server's answer ends the invitation.
        FrameEnable(Child(PT_FORM_CHILD_ACCEPT), false);
        FrameEnable(Child(PT_FORM_CHILD_DECLINE), false);
    }

    // --- the start button
    void StartCheck() {
        const unsigned size = PtUtilGetPartySize(PARTY_OWN);
        const ConstMissionClientData& mission = Mission();
        if (!PtFormAsksShortParty(mission, size)) {
            Start(true);
            return;
        }
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, TextEncodeId(mission.words[CONST_MISSION_WORD_NAME])},
                                    {TEXT_PARAM_NUM1, mission.words[CONST_MISSION_WORD_FULL_PARTY]},
                                    {TEXT_PARAM_NUM1 + 1, size},
                                    {}};
        ShowDialog(PT_FORM_CHILD_SHORT_PARTY, TextEncodeParams(TEXT_SHORT_PARTY, params));
    }
    // PtFormStartRequest picks one of five requests from the outpost, the lock, the mission's
    // flags and the building state; confirmed matters only to START_AC. The wait bit is set before
    // the request goes out, so an answer that arrives during the call can still clear it, and the
    // closing Refresh disables the button.
    void Start(bool confirmed) {
        const PtStartRequest request =
            PtFormStartRequest(Type4Or15Outpost(), PartyCliIsFlag6(), Mission().words[CONST_MISSION_WORD_FLAGS],
                               PartyCliIsBuilding());
        m_state |= PtFormStartFlag(request);
        switch (request) {
        case PtStartRequest::LOCKED_9F: PartyCliRequest9F(); break;
        case PtStartRequest::UNLOCK_A0: PartyCliRequestA0(); break;
        case PtStartRequest::BUILT_AA: PartyCliRequestAA(); break;
        case PtStartRequest::START_AC: PartyCliRequestAC(confirmed); break;
        case PtStartRequest::SELECT_A1: PartyCliRequestA1(); break;
        }
        Refresh();
    }
    // A mission chosen while the party is not locked waits for the lock.
    void OnMissionChosen(uint32_t mission) {
        if (PartyCliIsFlag6()) {
            PartyCliRequestB5(mission);
            uint32_t close = 0;
            FrameBroadcast(MSG_PARTY_BATTLE, &close, sizeof(close));
            return;
        }
        m_pendingMission = mission;
        StartCheck();
    }
    void OnLockState(uint32_t locked) {
        // Taken and cleared in one go, so a mission is sent for one lock message only. With
        // mission 40 pending, the first message requests 40 and opens no window; a later one with
        // locked 1 opens the battle window.
        const uint32_t mission = m_pendingMission;
        m_pendingMission = 0;
        if (mission) {
            PartyCliRequestB5(mission);
        } else if (locked == 1) {
            uint32_t open = 1;
            FrameBroadcast(MSG_PARTY_BATTLE, &open, sizeof(open));
        }
    }
    void OnNotice(const PartyCliNotice* notice) {
        // The request counts as answered even if the notice is not shown, for instance to a player
        // who is not the leader; the bit is therefore cleared before the tests, and OnMessage
        // refreshes the button afterwards.
        m_state &= ~STATE_REQUESTED;
        if (!notice || FrameGetBroadcastBytes() < sizeof(PartyCliNotice) || !PartyCliIsLeader() ||
            notice->kind == NOTICE_KIND_UNSHOWN)
            return;
        // The party client passes on only notices with coded text.
        ASSERT_TEXT(notice->coded && notice->coded[0], "msg.codedText && msg.codedText[0]");
        ShowDialog(PT_FORM_CHILD_NOTICE, notice->coded);
    }
    // One dialog for each code: an older one is destroyed before its successor takes the code. The
    // code is also the childId under which the answer reaches OnChildNotify.
    void ShowDialog(unsigned code, const wchar_t coded[]) {
        if (const FrameId old = Child(code))
            FrameDestroy(old);
        const FrameId dialog = FrameCreate(m_frameId, DIALOG_STYLE, code, UiMsgDlgProc, (uintptr_t)coded);
        FramePushClass(dialog, UiCtlDlgProc, 0);
        FrameSendMsg(dialog, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(TEXT_YES), nullptr);
        FrameSendMsg(dialog, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(TEXT_NO), nullptr);
    }

    // STATE_SELECTING and STATE_REQUESTED; 0 leaves the start button live.
    unsigned m_state = 0;
    // 0 means none is waiting.
    uint32_t m_pendingMission = 0;  // chosen before the party was locked
    uint32_t m_lastInviteMs = 0;
    // This or m_targetPlayer names the selected character, or both are 0; SetTarget keeps it so.
    AgentId m_targetAgent = 0;
    uint32_t m_targetPlayer = 0;
    bool m_wasInvited = false, m_made = false;
};

}  // namespace

// Messages from FRAME_MSG_EX up go to the panel's own handler first, provided the instance already
// exists. Lower ids, messages before creation and those OnMessage does not use go to
// UiCtlInstanceProc.
int GmPartyFormationProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param &&
        ((CPtFormation*)*hdr->param)->OnMessage(*hdr, p1))
        return 0;
    return UiCtlInstanceProc<CPtFormation>(hdr, p1, p2);
}
