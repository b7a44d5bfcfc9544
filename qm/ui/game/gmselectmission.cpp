// The mission selection dialog: the list of the missions offered (a random
// pick of them first) over the panel of the forces met and the OK and
// Cancel buttons; confirming raises the choice to the game view.
#include "qm/ui/game/gmselectmission.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"

namespace {

// Builds its children once from the create parameter and then passes messages between them.
// Selecting a row sends its mission id to the forces' panel, activating one clicks OK, and OK
// joins the list's selection and the panel's value into one choice. The list's item codes are
// mission ids, so what the list reports is used as an id without a lookup. The choice is raised
// while the dialog still exists, and the dialog is destroyed afterwards. Cancelling destroys it
// without raising a choice.
const unsigned TEXT_OK = 31436, TEXT_CANCEL = 24;
const unsigned BUTTON_STYLE = 0x20100, VIEW_STYLE = 0x20000, PAGE_STYLE = 0x18000, FOES_STYLE = 0x100;
const unsigned MISSIONS_STEP = 64;
const float BUTTON_MIN_WIDTH = 100;
// The dialog's size until the player sizes it: the random row and two
// missions over the forces' panel.
const FrameVec2 DEFAULT_SIZE = {460, 560};

class CSelectMission : public CUiCtl {
public:
    // The parameter is a pointer to a slot holding the pointer, hence the double indirection. The
    // order matters: the list's page must exist before rows are added, and the forces' panel
    // before a row is selected, since a selection notice is forwarded to that panel.
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const PartyCliMissionChoice& choice = **(const PartyCliMissionChoice* const*)createParam;
        ASSERT_TEXT(choice.missionCount && choice.missionCount <= PARTY_CHOICE_MISSIONS_MAX, "createParam.list");
        m_missions = TArray<uint32_t>(MISSIONS_STEP);
        for (unsigned i = 0; i < choice.missionCount; ++i) {
            ASSERT_TEXT(choice.missions[i] < MISSIONS, "mission < MISSIONS");
            // The ids are copied because Confirm draws from them long after creation. An id
            // offered twice would be twice as likely in a random pick.
            m_missions.Add(choice.missions[i]);
        }
        ASSERT_TEXT(m_missions.Count(), "m_missionList.Count()");
        FrameVec2 position, size, parentSize;
        FrameGetGeometry(FrameGetParent(m_frameId), &position, &size, &parentSize, nullptr);
        // Centres the dialog in its parent and clamps at 0: a parent of 1024 by 768 gives (282,
        // 104), while one 400 wide gives x 0 and lets the dialog run over the right edge.
        const FrameVec2 offset = {std::max(0.f, (size.x - DEFAULT_SIZE.x) / 2),
                                  std::max(0.f, (size.y - DEFAULT_SIZE.y) / 2)};
        FrameSetAnchoredRect(m_frameId, offset, DEFAULT_SIZE, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        FrameCreate(m_frameId, BUTTON_STYLE, GM_SELECT_MISSION_CHILD_OK, UiCtlBtnProc, (uintptr_t)TextEncodeId(TEXT_OK),
                    L"BtnOk");
        FrameCreate(m_frameId, BUTTON_STYLE, GM_SELECT_MISSION_CHILD_CANCEL, UiCtlBtnProc,
                    (uintptr_t)TextEncodeId(TEXT_CANCEL), L"BtnCancel");
        const FrameId view =
            FrameCreate(m_frameId, VIEW_STYLE, GM_SELECT_MISSION_CHILD_LIST, UiCtlViewProc, 0, L"Missions");
        CtlViewCreatePage(view, {PAGE_STYLE, CtlFrameListSelectProc, 0});
        FramePushClass(view, UiCtlBorderProc, 0);
        FrameCreate(m_frameId, FOES_STYLE, GM_SELECT_MISSION_CHILD_FOES, GmSelectMissionFoePanelProc,
                    (uintptr_t)&choice, L"Foes");
        AddRow(GM_SELECT_MISSION_RANDOM);
        for (unsigned i = 0; i < m_missions.Count(); ++i)
            AddRow(m_missions[i]);
        // The random row starts selected, as the forces' panel names it: OK
        // always has a choice to confirm.
        CtlFrameListSelectItem(List(), GM_SELECT_MISSION_RANDOM);
        // The count leaves out the random row: three missions offered make four rows.
        LogPrintf(LOG_INFO, "SelectMission: %u missions offered", m_missions.Count());
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = DEFAULT_SIZE; }
    // Coordinates grow upwards from the bottom left, so the dialog is stacked from the foot:
    // buttons, forces' panel, then the list in whatever height remains.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float w = l.clientWidth, h = l.clientHeight;
        float right = w, buttons = 0;
        // Cancel is placed first and so takes the right edge, with OK to its left. In a width of
        // 460, two buttons measuring 80 are widened to 100 and start at 360 and 260.
        for (const unsigned code : {GM_SELECT_MISSION_CHILD_CANCEL, GM_SELECT_MISSION_CHILD_OK}) {
            const FrameVec2 s = FrameMeasure(Child(code), {0, 0});
            const float width = std::max(BUTTON_MIN_WIDTH, s.x);
            FrameSetRect(Child(code), {right - width, 0}, {width, s.y});
            right -= width;
            buttons = std::max(buttons, s.y);
        }
        const float foes = FrameMeasure(Child(GM_SELECT_MISSION_CHILD_FOES), {w, 0}).y;
        FrameSetRect(Child(GM_SELECT_MISSION_CHILD_FOES), {0, buttons}, {w, foes});
        const float bottom = buttons + foes;
        // With buttons 24 high and a panel of 160, the list starts at 184 and gets 376 of a height
        // of 560. A dialog too low for both leaves it a height of 0, not a negative one.
        FrameSetRect(Child(GM_SELECT_MISSION_CHILD_LIST), {0, bottom}, {w, std::max(0.f, h - bottom)});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        switch (n->childId) {
        case GM_SELECT_MISSION_CHILD_OK:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Confirm();
            return;
        case GM_SELECT_MISSION_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                LogPrintf(LOG_INFO, "SelectMission: cancelled");
                FrameDestroy(m_frameId);
            }
            return;
        case GM_SELECT_MISSION_CHILD_LIST:
            // The row's own notice arrives wrapped in the list's, so the inner message has to be
            // unpacked to tell an activation. It is turned into a click on OK so that both ways of
            // confirming share one path.
            if (n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
                ((const FrameMsgNotify*)n->notifyParam)->notifyId == GM_SELECT_MISSION_ROW_NOTIFY_ACTIVATED)
                FrameSendMsg(Child(GM_SELECT_MISSION_CHILD_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
            else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
                FrameSendMsg(Child(GM_SELECT_MISSION_CHILD_FOES), GM_SELECT_MISSION_FOE_MSG_MISSION,
                             (void*)n->notifyParam, nullptr);
            return;
        default: return;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    FrameId List() const { return CtlViewGetPage(Child(GM_SELECT_MISSION_CHILD_LIST)); }
    void AddRow(unsigned mission) {
        // The mission id is given twice: as the item's code, which selection reports, and as the
        // row's create parameter.
        CtlFrameListAddItem(List(), {0, mission, GmSelectMissionRowProc, mission});
    }
    void Confirm() {
        unsigned selected = 0;
        const bool haveSelection = CtlFrameListGetSelection(List(), &selected);
        ASSERT_TEXT(haveSelection, "haveSelection");
        // The foe value starts as all ones and keeps that if the panel has no instance to answer
        // the message.
        GmSelectMissionChoice chosen = {selected, (uint32_t)-1};
        // The random row's code is replaced here, so the receiver gets a mission from the list.
        // With missions 12, 30 and 7, a random number of 8 gives index 2, mission 7. The modulo
        // needs a list that is not empty, as OnCreate asserts.
        if (chosen.mission == GM_SELECT_MISSION_RANDOM)
            chosen.mission = m_missions[RandomGetUnsigned() % m_missions.Count()];
        FrameSendMsg(Child(GM_SELECT_MISSION_CHILD_FOES), GM_SELECT_MISSION_FOE_MSG_VALUE, &chosen.foeValue, nullptr);
        LogPrintf(LOG_INFO, "SelectMission: mission %u chosen with option %u", chosen.mission, chosen.foeValue);
        // The id is kept in a local because the receiver may destroy the dialog, and this object
        // with it, during the notice; no member may be read after that. The choice lives on this
        // stack frame, so a receiver that needs it later must copy it.
        const FrameId id = m_frameId;
        FrameNotify(id, GM_SELECT_MISSION_NOTIFY_CHOSEN, (uintptr_t)&chosen, nullptr);
        if (FrameIsValid(id))
            FrameDestroy(id);
    }
    TArray<uint32_t> m_missions;
};

}  // namespace

// The class query is answered here, before the instance path, because it concerns the class and
// not one dialog.
int GmSelectMissionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CSelectMission>(hdr, p1, p2);
}
