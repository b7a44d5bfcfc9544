// The party window: a container with the roster of the own party in a
// scrolling view, titled, tinted in the party's colour and sized to the
// roster; it follows the party's membership and passes the entries' opening
// requests of commander panels to the game view.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/char/cli/charclipet.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmselectmission.h"
#include "qm/ui/game/gmview.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/party/ptform.h"
#include "qm/ui/game/party/ptint.h"

namespace {

const unsigned DLG_OPTIONS_GAME = 0x5b;
// In an outpost the view does not fill the window: the forming panel shares it.
const unsigned VIEW_STYLE = 0x20380, VIEW_STYLE_SHARED = 0x20300;
const unsigned TEXT_PARTY = 1207;
const unsigned WINDOW_STYLE = 32;
// Serves as the default size and as the floor of the measured size in PartyFrameUpdateSize.
const float MIN_WIDTH = 200, MIN_HEIGHT = 50;

FrameId View(FrameId frame) {
    return FrameGetChild(frame, PARTY_CHILD_ROSTER_VIEW);
}

// The colour travels in the pointer argument itself, not as an address. The assert means the
// dialog class must be on the frame before the first call.
void Tint(FrameId frame) {
    ASSERT_TEXT(FrameHasClass(frame, UiCtlDlgProc), "FrameHasClass(frame, UiCtlDlgProc)");
    const uint32_t tint = PtUtilPartyTint(PartyCliGetOwnPartyId());
    FrameSendMsg(frame, UI_DLG_MSG_SET_BACKGROUND, (void*)(uintptr_t)tint, nullptr);
}

// Shown while the own party has members.
void FollowParty(FrameId frame) {
    // The frame is hidden rather than destroyed when the party empties, so it still gets the
    // broadcasts that show it again.
    FrameShow(frame, PtUtilGetPartySize(PARTY_OWN) > 0);
}

class CGmParty final : public CUiCtl {
public:
    // The order matters: the dialog class goes on first because Tint asserts it, and the title and
    // visibility come last, once the children exist.
    void OnCreate(void*) override {
        FramePushClass(m_frameId, UiCtlDlgProc, DLG_OPTIONS_GAME);
        FrameApplyForm(FrameGetParent(m_frameId), L"GmView-Party");
        // Static because the page receives its address as a creation value, which must not point
        // into this call's stack.
        static const PtRosterCreate s_own = {PARTY_OWN};
        // Decided once, at creation. Afterwards the other methods test whether the formation child
        // exists instead of asking for the map again.
        const bool forming = MissionCliGetMap() == MISSION_MAP_OUTPOST && !MissionCliIsObserver();
        const FrameId view =
            FrameCreate(m_frameId, forming ? VIEW_STYLE_SHARED : VIEW_STYLE, PARTY_CHILD_ROSTER_VIEW, UiCtlViewProc, 0);
        CtlViewCreatePage(view, {0, GmPartyRosterProc, (uintptr_t)&s_own});
        Tint(m_frameId);
        PtUtilRegisterMemberNotifications(m_frameId);
        // OnMessage handles these three apart from the membership messages registered above.
        for (unsigned m : {UI_MSG_HERO_COMMANDER_OPEN, UI_MSG_PET_COMMANDER_OPEN, UI_MSG_PET_REMOVED})
            FrameRegisterBroadcast(m_frameId, m);
        PtButtonsCreate(m_frameId);
        if (forming)
            FrameCreate(m_frameId, 0, PT_CHILD_FORMATION, GmPartyFormationProc, 0, L"PartyFormation");
        PtWindowTitle(m_frameId);
        FollowParty(m_frameId);
    }
    // The answer pointer goes to the parent unchanged, so whoever handles the notification writes
    // the reply straight to the asker.
    void OnCloseQuery(void* answer) override { FrameNotify(m_frameId, PARTY_NOTIFY_CLOSE_QUERY, 0, answer); }
    // Margins are taken off before the content is measured and added back after. An inner width of
    // 220 with margins of 10 a side offers the roster 200, and the result is the content's width
    // plus 20.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const FrameId view = View(m_frameId);
        ASSERT_TEXT(view, "childFrame");
        // The view measures as its content, the roster.
        const FrameId page = CtlViewGetPage(view);
        const FrameRect margins = FrameGetMargins(m_frameId);
        const float across = margins.x0 + margins.x1, up = margins.y0 + margins.y1;
        // Without a page the view itself is measured. The height of 0 leaves the vertical extent
        // to the content.
        const FrameVec2 content = FrameMeasure(page ? page : view, {m.innerWidth - across, 0});
        *m.result = {content.x + across, content.y + up + ButtonsHeight() + FormationHeight(m.innerWidth - across)};
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // The buttons side by side along the top, the roster below them: the
        // roster's page reaches down past the view's end.
        // In an outpost the forming panel lies under the roster.
        const float width = l.client.x1 - l.client.x0, buttons = ButtonsHeight(), form = FormationHeight(width);
        if (const FrameId formation = FrameGetChild(m_frameId, PT_CHILD_FORMATION))
            FrameSetRect(formation, {l.client.x0, l.client.y0}, {width, form});
        if (const FrameId view = View(m_frameId))
            FrameSetRect(view, {l.client.x0, l.client.y0 + form}, {width, l.client.y1 - l.client.y0 - buttons - form});
        // Each button gets half the width, kick in the first half. The halves are fixed, so a
        // missing button leaves its half empty.
        for (const unsigned code : {PT_CHILD_KICK, PT_CHILD_LEAVE})
            if (const FrameId button = FrameGetChild(m_frameId, code))
                FrameSetRect(button, {l.client.x0 + (code == PT_CHILD_KICK ? 0 : width / 2), l.client.y1 - buttons},
                             {width / 2, buttons});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED && (n->childId == PT_CHILD_KICK || n->childId == PT_CHILD_LEAVE)) {
            // The selection is fetched at the moment of the click, so no copy can go stale here.
            // It starts zeroed in case nothing answers the message.
            PtSelection selection = {};
            FrameSendMsg(View(m_frameId), PT_ROSTER_MSG_GET_SELECTION, &selection, nullptr);
            PtButtonsOnClick(n->childId, selection);
            return;
        }
        if (n->childId == PT_CHILD_FORMATION && n->notifyId == PT_FORM_NOTIFY_MISSION_SELECT) {
            // Passed up with its parameter untouched; GmViewPartyChildNotify receives it and opens
            // the selection dialog.
            FrameNotify(m_frameId, PARTY_NOTIFY_MISSION_SELECT, n->notifyParam, nullptr);
            return;
        }
        // The layout is invalidated as well as the size updated: the panel's share can change
        // while the window keeps its size, for example at the minimum height.
        if (n->childId == PT_CHILD_FORMATION && n->notifyId == PT_FORM_NOTIFY_SIZE) {
            FrameInvalidateLayout(m_frameId);
            PartyFrameUpdateSize(m_frameId);
            return;
        }
        if (n->childId != PARTY_CHILD_ROSTER_VIEW || n->notifyId != CTL_VIEW_NOTIFY_CONTENT_CHANGED)
            return;
        // Starts at 0, so an unanswered message counts as no change and the window is not resized.
        uint32_t changed = 0;
        FrameSendMsg(View(m_frameId), PT_ROSTER_MSG_TAKE_CHANGED, &changed, nullptr);
        if (changed)
            PartyFrameUpdateSize(m_frameId);
    }

    // A nonzero return marks the message as handled, and GmPartyProc then stops there; 0 lets it
    // continue to the base procedure.
    int OnMessage(const FrameMsgHdr& hdr, void* p1) {
        const FrameId formation = FrameGetChild(m_frameId, PT_CHILD_FORMATION);
        switch (hdr.msgId) {
        case PARTY_MSG_PLACEMENT:
            ASSERT_TEXT(p1, "placement");
            // The caller reads its answer through p1, so the case without a formation panel must
            // still write a value.
            if (formation)
                FrameSendMsg(formation, PT_FORM_MSG_PLACEMENT, p1, nullptr);
            else
                *(uint32_t*)p1 = 0;  // no party is watched here
            return 1;
        case PARTY_MSG_TRAVEL:
        case PARTY_MSG_SELECTING:
            // For selecting, p1 is a flag carried in the pointer and may be null, so it is
            // forwarded and never dereferenced here.
            if (formation)
                FrameSendMsg(formation, hdr.msgId == PARTY_MSG_TRAVEL ? PT_FORM_MSG_TRAVEL : PT_FORM_MSG_SELECTING, p1,
                             nullptr);
            return 1;
        default: break;
        }
        // The commander panels hear of changes in any party. The title is renewed only when the
        // payload's first word names the own party, while visibility, buttons and size are
        // refreshed each time.
        if (PtUtilIsMemberNotification(hdr.msgId)) {
            PtCommandersOnPartyMsg(FrameGetParent(m_frameId), hdr.msgId, p1);
            // The broadcast's byte count is tested before the read, since p1 alone does not tell
            // whether a whole id is there.
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t) && *(const uint32_t*)p1 == PARTY_OWN)
                PtWindowTitle(m_frameId);
            FollowParty(m_frameId);
            PtButtonsUpdate(m_frameId);
            PartyFrameUpdateSize(m_frameId);
            return 1;
        }
        if (hdr.msgId == UI_MSG_PET_REMOVED) {
            // A removal without a readable id closes nothing but still counts as handled.
            if (p1 && FrameGetBroadcastBytes() >= sizeof(uint32_t))
                PtPetCommandersOnRemoved(FrameGetParent(m_frameId), *(const uint32_t*)p1);
            return 1;
        }
        if (hdr.msgId == UI_MSG_HERO_COMMANDER_OPEN || hdr.msgId == UI_MSG_PET_COMMANDER_OPEN) {
            if (!p1 || FrameGetBroadcastBytes() < sizeof(uint32_t))
                return 1;
            // The first word is a hero's or a pet's id depending on the message. The panels are
            // opened on the parent, not inside this window.
            const uint32_t id = *(const uint32_t*)p1;
            if (hdr.msgId == UI_MSG_HERO_COMMANDER_OPEN)
                PtCommanderOpen(FrameGetParent(m_frameId), id);
            else
                PtPetCommanderOpen(FrameGetParent(m_frameId), id);
            return 1;
        }
        return 0;
    }

private:
    // Presence of the kick button stands for the whole row; a leave button alone would reserve no
    // height.
    float ButtonsHeight() const { return FrameGetChild(m_frameId, PT_CHILD_KICK) ? PT_BUTTON_HEIGHT : 0; }
    // The panel's height may depend on its width, so measuring and layout each pass the width the
    // panel will really get.
    float FormationHeight(float width) const {
        const FrameId formation = FrameGetChild(m_frameId, PT_CHILD_FORMATION);
        return formation ? FrameMeasure(formation, {width, 0}).y : 0;
    }
};

}  // namespace

// Links the party window and the mission selection in both directions: a request from the party
// opens the dialog, and the dialog's choice or end goes back as a message. True means the
// notification was consumed.
bool GmViewPartyChildNotify(FrameId view, const FrameMsgNotify& notify) {
    const FrameId party = FrameGetChild(view, GMVIEW_CHILD_PARTY_MAIN);
    if (notify.childId == GM_VIEW_CHILD_DIALOG_FIRST + DLG_SELECT_MISSION) {
        // The selection's choice travels; its end frees the start button.
        if (notify.notifyId == GM_SELECT_MISSION_NOTIFY_CHOSEN) {
            ASSERT_TEXT(notify.notifyParam, "msg.choice");
            const GmSelectMissionChoice& chosen = *(const GmSelectMissionChoice*)notify.notifyParam;
            // Lives on this call's stack, so the receiver must copy what it needs before the send
            // returns.
            const PtFormTravel travel = {chosen.mission, chosen.foeValue};
            if (party)
                FrameSendMsg(party, PARTY_MSG_TRAVEL, (void*)&travel, nullptr);
            return true;
        }
        if (notify.notifyId == FRAME_NOTIFY_DESTROYING) {
            // A null parameter says that no selection is open any more, the counterpart of the
            // flag sent after opening.
            if (party)
                FrameSendMsg(party, PARTY_MSG_SELECTING, nullptr, nullptr);
            return true;
        }
        return false;
    }
    if (notify.childId != GMVIEW_CHILD_PARTY_MAIN || notify.notifyId != PARTY_NOTIFY_MISSION_SELECT)
        return false;
    // Nothing to choose with: the start button must not wait for a choice
    // that cannot come. A selection still open is made anew, and its end
    // must not free the button while the new one is open.
    const PartyCliMissionChoice* choice = (const PartyCliMissionChoice*)notify.notifyParam;
    // The state is sent only after this call returns. If replacing an open dialog sends the null
    // of its end during the call, the later message has the last word.
    const bool opened = GmViewOpenDialog(view, DLG_SELECT_MISSION, true, (uintptr_t)choice) != 0;
    if (party)
        FrameSendMsg(party, PARTY_MSG_SELECTING, (void*)(uintptr_t)opened, nullptr);
    return true;
}

// Can be called repeatedly: an existing window is returned as it is. The observer and party size
// tests apply only to making a new one, and 0 means there is no window.
FrameId GmPartyWindowEnsure(FrameId view) {
    if (const FrameId window = FrameGetChild(view, GMVIEW_CHILD_PARTY_MAIN))
        return window;
    if (MissionCliIsObserver() || PtUtilGetPartySize(PARTY_OWN) == 0)
        return 0;
    const FrameId window = FrameCreate(view, WINDOW_STYLE, GMVIEW_CHILD_PARTY_MAIN, GmPartyProc, 0, L"Party");
    if (window)
        FrameSetTitle(window, TextEncodeId(TEXT_PARTY));
    return window;
}

// The current width is kept as the measuring width and the height follows the content. A frame 240
// wide whose content measures 240 by 30 ends at 240 by 50 because of the minimum.
void PartyFrameUpdateSize(FrameId frame) {
    FrameSetDefSize(frame, {MIN_WIDTH, MIN_HEIGHT});
    FrameVec2 size = {};
    FrameGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    // A width of 0 gives nothing to measure against, so only the default size is set.
    if (size.x == 0)
        return;
    const FrameVec2 measured = FrameMeasure(frame, {size.x, 0});
    FrameSetSize(frame, {measured.x > MIN_WIDTH ? measured.x : MIN_WIDTH,
                         measured.y > MIN_HEIGHT ? measured.y : MIN_HEIGHT});
}

// OnMessage needs the instance, so both the slot and the pointer in it are tested first. Messages
// below FRAME_MSG_EX, and those OnMessage leaves unhandled, go to UiCtlInstanceProc, which also
// serves the virtual handlers.
int GmPartyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && ((CGmParty*)*hdr->param)->OnMessage(*hdr, p1))
        return 0;
    return UiCtlInstanceProc<CGmParty>(hdr, p1, p2);
}
