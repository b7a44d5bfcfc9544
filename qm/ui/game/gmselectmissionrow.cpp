// A row of the mission selection's list: the mission's picture at the left,
// its name and description beside it over a selection highlight; mission 0
// stands for a random pick of the list.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/gmselectmission.h"
#include "qm/ui/uireauth.h"

namespace {

// Shows one mission, or the random entry, and leaves the selection itself to the list that owns
// the row. A press asks the list to select the row, and the list answers with select and deselect
// messages that switch the highlight. A double click raises a second notice after the first, so
// that whoever confirms on it finds this row already selected. The child frames ignore the mouse,
// which leaves the row to take clicks anywhere on its surface.
const unsigned TEXT_RANDOM_DESC = 840, TEXT_RANDOM_NAME = 841;
const unsigned VIEW_STYLE = 0x20100, NAME_STYLE = 0x80100, PICTURE_STYLE = 0x100;

class CSelectMissionRow : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam, "msg.createParam");
        // The parameter points to a pointer-sized slot that holds the id, so it is read at that
        // width and then narrowed.
        const unsigned mission = (unsigned)*(const uintptr_t*)createParam;
        ASSERT_TEXT(mission < MISSIONS, "mission < MISSIONS");
        unsigned name = TEXT_RANDOM_NAME, desc = TEXT_RANDOM_DESC;
        // The random entry keeps the fixed texts; its id is not looked up in the mission table.
        if (mission != GM_SELECT_MISSION_RANDOM) {
            const ConstMissionClientData& record = ConstMissionGetClientData(mission);
            name = record.words[CONST_MISSION_WORD_NAME];
            desc = record.words[CONST_MISSION_WORD_DESCRIPTION];
        }
        const FrameId selection =
            FrameCreate(m_frameId, 0, GM_SELECT_MISSION_ROW_CHILD_SELECTION, GmCtlSelectionProc, 0, L"Select");
        // The highlight covers the whole row, so it is put on a lower layer to stay behind the
        // texts and the picture.
        FrameSetDepthLayer(selection, -1);
        const FrameId view =
            FrameCreate(m_frameId, VIEW_STYLE, GM_SELECT_MISSION_ROW_CHILD_DESC, UiCtlViewProc, 0, L"Desc");
        // The page is a frame of its own. It has to be listed in the loop below along with its
        // view, or it could take the clicks made on the description.
        CtlViewCreatePage(view, {0, CtlTextMlProc, (uintptr_t)TextEncodeId(desc)});
        const FrameId nameText = FrameCreate(m_frameId, NAME_STYLE, GM_SELECT_MISSION_ROW_CHILD_NAME, CtlTextProc,
                                             (uintptr_t)TextEncodeId(name), L"TxtName");
        FrameSetTextStyle(nameText, 8);
        const FrameId picture = FrameCreate(m_frameId, PICTURE_STYLE, GM_SELECT_MISSION_ROW_CHILD_PICTURE,
                                            UiMissionImageProc, mission, L"Picture");
        // The row takes the clicks: none of its parts does.
        for (const FrameId part : {selection, view, CtlViewGetPage(view), nameText, picture})
            FrameSetMouseFlags(part, 0, (unsigned)-1);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, GM_SELECT_MISSION_ROW_HEIGHT};
    }
    // With a height of 100, a font height of 16 and a picture 100 wide in a row of 460, the texts
    // start at x 108 and are 352 wide. A name 20 high lies at y 72, just under a margin of half a
    // font height.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float w = l.clientWidth, h = l.clientHeight, font = FrameGetFontHeight(m_frameId);
        const float half = std::ceil(font / 2);
        FrameSetRect(Child(GM_SELECT_MISSION_ROW_CHILD_SELECTION), {0, 0}, {w, h});
        // The picture decides its own width, and the texts take what is left, never less than 1.
        const FrameVec2 picture = FrameMeasure(Child(GM_SELECT_MISSION_ROW_CHILD_PICTURE), {w, h});
        FrameSetRect(Child(GM_SELECT_MISSION_ROW_CHILD_PICTURE), {0, 0}, {picture.x, h});
        const float left = picture.x + half, width = std::max(1.f, w - left);
        const FrameVec2 name = FrameMeasure(Child(GM_SELECT_MISSION_ROW_CHILD_NAME), {width, 0});
        const float nameTop = h - half;
        FrameSetRect(Child(GM_SELECT_MISSION_ROW_CHILD_NAME), {left, nameTop - name.y},
                     {std::min(name.x, width), name.y});
        // The description under the name, a font height below it and above the foot.
        const float descTop = nameTop - name.y - font, room = std::max(0.f, descTop - font);
        // In the example above, descTop is 56 and room 40. A text 30 high lies at y 26, and one 60
        // high is cut to 40 and ends at 16, one font height above the foot.
        const FrameVec2 desc = FrameMeasure(Child(GM_SELECT_MISSION_ROW_CHILD_DESC), {width, room});
        const float descHeight = std::min(desc.y, room);
        FrameSetRect(Child(GM_SELECT_MISSION_ROW_CHILD_DESC), {left, descTop - descHeight}, {width, descHeight});
    }
    // Buttons other than 0 are ignored. What is needed after the first notice, the frame id and
    // the double click flag, is copied beforehand, because neither this object nor the message
    // should be relied on once the list has handled it.
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button != 0)
            return;
        const FrameId id = m_frameId;
        const bool twice = mouse.doubleClick != 0;
        FrameNotify(id, CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME, 0, nullptr);
        // The selection may have taken the row away.
        if (twice && FrameIsValid(id))
            FrameNotify(id, GM_SELECT_MISSION_ROW_NOTIFY_ACTIVATED, 0, nullptr);
    }
    // The hover state is handed on as received; the highlight interprets it.
    void OnMouseOver(void* p1) override {
        FrameSendMsg(Child(GM_SELECT_MISSION_ROW_CHILD_SELECTION), GM_CTL_SELECTION_MSG_HIGHLIGHT, p1, nullptr);
    }
    void Selected(bool selected) {
        FrameSendMsg(Child(GM_SELECT_MISSION_ROW_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SELECT,
                     (void*)(uintptr_t)selected, nullptr);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
};

}  // namespace

// The list's two item messages share a branch and differ only in the flag passed on. They are
// dropped if the frame has no instance yet, or no longer has one.
int GmSelectMissionRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case CTL_FRAMELIST_ITEM_MSG_DESELECT:
    case CTL_FRAMELIST_ITEM_MSG_SELECT:
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CSelectMissionRow>(*hdr)->Selected(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECT);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CSelectMissionRow>(hdr, p1, p2);
}
