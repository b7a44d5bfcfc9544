// The parties view: the tournament's details, a title by its state, the
// choice of the instance and of the arrangement, and the instance's parties.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/autotourn/atnint.h"

namespace {

enum : unsigned { C_DETAIL = 0, C_BACK = 1, C_CLOSE = 2, C_TITLE = 3, C_INSTANCES = 4, C_ARRANGE = 5, C_PARTIES = 6 };
const unsigned TEXT_BACK = 27, TEXT_CLOSE = 40;
const unsigned TEXT_TITLE_WAITING = 59860, TEXT_TITLE_NEXT = 59858, TEXT_TITLE_MATCH = 73505;
const unsigned TEXT_INSTANCE_BEFORE = 63454, TEXT_INSTANCE_OWN = 63060, TEXT_INSTANCE = 63059;
const unsigned TEXT_ARRANGE_STANDINGS = 64053, TEXT_ARRANGE_PAIRS = 64051;
// The phase before a tournament is set. It differs from 0, the phase that Instances and
// Arrangement test for.
const unsigned PHASE_NONE = 4;
const float SIDE = 6, DROP_WIDTH = 120;

// Clicks do not change this view directly: OnChildNotify reports them to the parent, and the view
// changes when a message comes back through Handle. The tournament has to be set first, then the
// instance; the changed and refresh messages do nothing until then.
class CAtnViewParties : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0x100, C_DETAIL, AtnTournamentDetailProc, 0, L"Detail");
        FrameCreate(m_frameId, 0x20100, C_BACK, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_BACK), L"BtnBack");
        FrameCreate(m_frameId, 0x20100, C_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_CLOSE), L"BtnClose");
        FrameSetTextStyle(FrameCreate(m_frameId, 0x80100, C_TITLE, CtlTextProc, 0, L"TxtTitle"), 8);
        FrameCreate(m_frameId, 0x100, C_INSTANCES, UiCtlDropListProc, 0, L"Instances");
        // Names the standings because m_arrangement starts with the pairs. The two have to agree.
        FrameCreate(m_frameId, 0x20100, C_ARRANGE, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_ARRANGE_STANDINGS),
                    L"BtnArrange");
        FrameCreate(m_frameId, 0x100, C_PARTIES, AtnPartyListProc, 0, L"PartyList");
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case C_BACK:
            if (n->notifyId == 6)
                FrameNotify(m_frameId, ATN_NOTIFY_BACK, 0, nullptr);
            return;
        case C_CLOSE:
            if (n->notifyId == 6)
                FrameNotify(m_frameId, ATN_NOTIFY_CLOSE, 0, nullptr);
            return;
        case C_INSTANCES:
            // The drop list counts from 0 and the instances from 1, so index 0 is reported as
            // instance 1. An empty selection is not passed on.
            if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTION && n->notifyParam != CTL_DROPLIST_INDEX_NULL)
                FrameNotify(m_frameId, ATN_NOTIFY_INSTANCE, n->notifyParam + 1, nullptr);
            return;
        case C_ARRANGE:
            // The arrangement toggles between the pairs and the standings.
            if (n->notifyId == 6)
                FrameNotify(m_frameId, ATN_NOTIFY_ARRANGEMENT,
                            m_arrangement == ATN_ARRANGE_PAIRS ? ATN_ARRANGE_STANDINGS : ATN_ARRANGE_PAIRS, nullptr);
            return;
        default: return;
        }
    }
    // Stacks the view from the top down: details, the title's row, the buttons, then the party
    // list in all that remains above the bottom edge.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE), font = FrameGetFontHeight(m_frameId);
        float top = l.clientHeight;
        const FrameVec2 d = FrameMeasure(Child(C_DETAIL), {width, 0});
        FrameSetRect(Child(C_DETAIL), {SIDE, top - d.y}, {width, d.y});
        top -= d.y + font;
        float right = SIDE + width, row = FrameMeasure(Child(C_TITLE), {width, 0}).y;
        // A first pass finds the tallest member of the row, as the second needs the final height
        // to place them.
        for (unsigned code : {C_INSTANCES, C_ARRANGE}) {
            if (!FrameIsShown(Child(code)))
                continue;
            const FrameVec2 s = FrameMeasure(Child(code), {DROP_WIDTH, 0});
            row = std::max(row, s.y);
        }
        // Works from the right edge to the left. At a client width of 600 the edge is 594: the
        // instances start at 474, the arrangement at 350, and the title keeps 336 from 6 on. A
        // hidden control leaves its room to the title.
        for (unsigned code : {C_INSTANCES, C_ARRANGE}) {
            if (!FrameIsShown(Child(code)))
                continue;
            const FrameVec2 s = FrameMeasure(Child(code), {DROP_WIDTH, 0});
            FrameSetRect(Child(code), {right - DROP_WIDTH, top - row}, {DROP_WIDTH, std::max(s.y, row)});
            right -= DROP_WIDTH + 4;
        }
        FrameSetRect(Child(C_TITLE), {SIDE, top - row}, {std::max(1.f, right - SIDE - 4), row});
        top -= row + font / 2;
        float buttons = 0, bright = SIDE + width;
        // Close comes first and so keeps the right edge whether or not the back button is shown.
        for (unsigned code : {C_CLOSE, C_BACK}) {
            if (!FrameIsShown(Child(code)))
                continue;
            const FrameVec2 s = FrameMeasure(Child(code), {ATN_BUTTON_WIDTH, 0});
            FrameSetRect(Child(code), {bright - ATN_BUTTON_WIDTH, top - s.y}, {ATN_BUTTON_WIDTH, s.y});
            bright -= ATN_BUTTON_WIDTH + 4;
            buttons = std::max(buttons, s.y);
        }
        top -= buttons + font;
        // When the parts above use up the height, the list gets a height of 0 and not a negative
        // one.
        FrameSetRect(Child(C_PARTIES), {SIDE, 0}, {width, std::max(0.f, top)});
    }

    void Handle(unsigned msg, void* p1) {
        switch (msg) {
        case ATN_VIEW_MSG_BACK_SHOWN:
            // The button's visibility has a second use: Check reads it to decide where to send the
            // user when the tournament is gone.
            FrameShow(Child(C_BACK), p1 != nullptr);
            FrameInvalidateLayout(m_frameId);
            return;
        case ATN_VIEW_MSG_TOURNAMENT: {
            m_tournId = (uint32_t)(uintptr_t)p1;
            // This hands over just the id. The panel's text is drawn by the changed or refresh
            // message, which send it the update.
            FrameSendMsg(Child(C_DETAIL), ATN_DETAIL_MSG_SET, p1, nullptr);
            const MissionCliTournament* t = MissionCliFindTournament(m_tournId);
            ASSERT_TEXT(t, "tourn");
            // Both values have to be stored before the two calls below, which read them from the
            // members.
            m_instanceCount = t->instanceCount;
            m_phase = AtnTournamentGetPhase(*t);
            Instances();
            Arrangement();
            return;
        }
        case ATN_VIEW_MSG_INSTANCE: {
            m_instance = (uint32_t)(uintptr_t)p1;
            // Instances are numbered from 1; 0 stands for none and would give a wrong index below.
            ASSERT_TEXT(m_instance, "instanceId");
            unsigned count = 0;
            FrameSendMsg(Child(C_INSTANCES), CTL_DROPLIST_MSG_GET_COUNT, &count, nullptr);
            // The list may not reach this far yet. Instance 3 needs at least 3 items and selects
            // index 2; otherwise Instances selects it once the list has been filled far enough.
            if (count >= m_instance)
                FrameSendMsg(Child(C_INSTANCES), CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)(m_instance - 1),
                             nullptr);
            // The party list gets both ids together, by the address of a local that lives until
            // the call returns.
            const uint32_t which[] = {m_tournId, m_instance};
            FrameSendMsg(Child(C_PARTIES), ATN_PARTIES_MSG_SET, (void*)which, nullptr);
            return;
        }
        case ATN_VIEW_MSG_ARRANGEMENT: {
            m_arrangement = (uint32_t)(uintptr_t)p1;
            // Kept as a preference, so the choice outlasts this view.
            PrefSetValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT, m_arrangement);
            // The button names the other arrangement, the one a click shows.
            const bool shown = FrameIsShown(Child(C_ARRANGE));
            // The label is given at creation, so the button is replaced to change it. The new one
            // takes the same child code, which lets Child find it, and gets back the visibility
            // read before the old one was destroyed.
            FrameDestroy(Child(C_ARRANGE));
            const unsigned text = m_arrangement == ATN_ARRANGE_PAIRS ? TEXT_ARRANGE_STANDINGS : TEXT_ARRANGE_PAIRS;
            FrameShow(FrameCreate(m_frameId, 0x20100, C_ARRANGE, UiCtlBtnProc, (uintptr_t)TextEncodeId(text), L"BtnArrange"),
                      shown);
            FrameInvalidateLayout(m_frameId);
            FrameSendMsg(Child(C_PARTIES), ATN_PARTIES_MSG_ARRANGEMENT, p1, nullptr);
            return;
        }
        case ATN_VIEW_MSG_CHANGED: {
            // A failed Check has already told the parent, so nothing more is done here. Past it,
            // the lookup below can rely on finding the tournament.
            if (!m_tournId || !Check())
                return;
            FrameSendMsg(Child(C_DETAIL), ATN_DETAIL_MSG_UPDATE, nullptr, nullptr);
            const MissionCliTournament* t = MissionCliFindTournament(m_tournId);
            const unsigned phase = AtnTournamentGetPhase(*t);
            // Compared before the members are overwritten, since both old values are needed. The
            // instance list is refilled just on a change, so an ordinary update does not disturb
            // the drop list.
            const bool changed = phase != m_phase || t->instanceCount != m_instanceCount;
            m_instanceCount = t->instanceCount;
            if (phase != m_phase) {
                m_phase = phase;
                Arrangement();
            }
            if (changed)
                Instances();
            return;
        }
        case ATN_VIEW_MSG_REFRESH: {
            // The party list needs an instance as well as a tournament, so a refresh before both
            // are set is dropped.
            if (!m_tournId || !m_instance || !Check())
                return;
            FrameSendMsg(Child(C_PARTIES), ATN_PARTIES_MSG_REFRESH, nullptr, nullptr);
            FrameSendMsg(Child(C_DETAIL), ATN_DETAIL_MSG_UPDATE, nullptr, nullptr);
            const MissionCliTournament* t = MissionCliFindTournament(m_tournId);
            // A tournament not yet started and one that is over share this title.
            if (t->period == 0 || t->period == 5) {
                CtlTextSetCodedText(Child(C_TITLE), TextEncodeId(TEXT_TITLE_WAITING));
            } else if (t->period == 1) {
                CtlTextSetCodedText(Child(C_TITLE), TextEncodeId(TEXT_TITLE_NEXT));
            } else {
                // Periods 2 to 4 show the match, encoded into a local buffer that lives until the
                // title is set.
                TArray<wchar_t> match;
                const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, AtnMatchText(*t, &match)}, {}};
                CtlTextSetCodedText(Child(C_TITLE), TextEncodeParams(TEXT_TITLE_MATCH, p));
            }
            FrameInvalidateLayout(m_frameId);
            return;
        }
        default: return;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // Returns whether the tournament is still known. If not, it asks the parent to go back when
    // the back button is shown and to close otherwise; the caller has to stop on false.
    bool Check() {
        if (MissionCliFindTournament(m_tournId))
            return true;
        LogPrintf(LOG_INFO, "AtnViewParties: tournament %u is gone", m_tournId);
        FrameNotify(m_frameId, FrameIsShown(Child(C_BACK)) ? ATN_NOTIFY_BACK : ATN_NOTIFY_CLOSE, 0, nullptr);
        return false;
    }
    // Refills the drop list from the stored count and phase. In phase 0 all instances have the
    // same text; after that the player's own one stands out. With 3 instances and own instance 2,
    // the second item gets TEXT_INSTANCE_OWN. If own is 0 no item matches, as i starts at 1.
    void Instances() {
        const FrameId list = Child(C_INSTANCES);
        FrameSendMsg(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
        FrameShow(list, m_instanceCount != 0);
        const uint32_t own = MissionCliGetOwnTournamentInstance(m_tournId);
        for (uint32_t i = 1; i <= m_instanceCount; ++i) {
            const unsigned text = m_phase == 0 ? TEXT_INSTANCE_BEFORE : i == own ? TEXT_INSTANCE_OWN : TEXT_INSTANCE;
            const TextParam p[] = {{TEXT_PARAM_NUM1, i}, {}};
            const CtlDropListAdd add = {TextEncodeParams(text, p), i};
            FrameSendMsg(list, CTL_DROPLIST_MSG_ADD, (void*)&add, nullptr);
        }
        // The refilled list has to be given its selection again. An instance beyond the count is
        // not selected.
        if (m_instance && m_instance <= m_instanceCount)
            FrameSendMsg(list, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)(m_instance - 1), nullptr);
        FrameInvalidateLayout(m_frameId);
    }
    // The choice of arrangement is offered once the tournament has left phase 0 and has at least
    // one instance.
    void Arrangement() {
        FrameShow(Child(C_ARRANGE), m_phase != 0 && m_instanceCount != 0);
        FrameInvalidateLayout(m_frameId);
    }
    // 0 means not set for the instance and the tournament, and Handle tests for it before it looks
    // anything up.
    uint32_t m_instanceCount = 0, m_instance = 0, m_phase = PHASE_NONE, m_tournId = 0;
    uint32_t m_arrangement = ATN_ARRANGE_PAIRS;
};

}  // namespace

int AtnViewPartiesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    default: break;
    }
    // One range test covers the view's messages, so those that Handle knows have to be numbered
    // from ATN_VIEW_MSG_BACK_SHOWN to ATN_VIEW_MSG_TOURNAMENT. One outside this range would go to
    // the instance procedure instead.
    if (hdr->msgId >= ATN_VIEW_MSG_BACK_SHOWN && hdr->msgId <= ATN_VIEW_MSG_TOURNAMENT) {
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CAtnViewParties>(*hdr)->Handle(hdr->msgId, p1);
        return 0;
    }
    return UiCtlInstanceProc<CAtnViewParties>(hdr, p1, p2);
}
