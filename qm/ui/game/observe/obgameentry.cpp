// A game of the observer's list: its special event's line, when it has one,
// over both teams' names, highlighted while selected.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/controls/gmctlskwidget.h"
#include "qm/ui/game/observe/obint.h"
#include "qm/ui/game/observe/obrules.h"

namespace {

const unsigned TEXT_TEAMS = 835, TEXT_NO_TEAM = 834, TEXT_NONE = 3;
// E_EVENT exists only for a special event; the code below finds that out by asking for the child
// rather than keeping a flag.
enum : unsigned { E_SELECT = 1, E_EVENT = 2, E_TITLE = 3 };
const float SIDE = 4;

// The game is read only in OnCreate and no pointer to it is kept, so the texts stay as they were
// when the item was added.
class CObGameEntry : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const MissionCliObserveGame& game = **(const MissionCliObserveGame* const*)createParam;
        FrameCreate(m_frameId, 0x300, E_SELECT, GmCtlSelectionProc, 0, L"Select");
        if (ObIsSpecialEvent(game.event)) {
            const FrameId event = FrameCreate(m_frameId, 0xa0000, E_EVENT, CtlTextProc, 0, L"TxtEvent");
            FrameSetTextStyle(event, 7);
            CtlTextSetCodedText(event, TextEncodeId(ObEventNameText(game.event)));
        }
        const FrameId title = FrameCreate(m_frameId, ObIsSpecialEvent(game.event) ? 0xa0000 : 0x20000, E_TITLE,
                                          CtlTextProc, 0, L"TxtTitle");
        FrameSendMsg(title, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)64, nullptr);
        CtlTextSetCodedText(title, ObEntryTitle(game));
        // Sets the unselected colour and highlight. It comes last because it sends to both the
        // title and the selection frame, which have to exist by then.
        Selected(false);
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        // Only button 0 counts. A single click merely asks the frame list to select this item; the
        // highlight follows when the list sends the select message back. A double click is
        // reported as an activation.
        if (mouse.button == 0)
            FrameNotify(m_frameId, mouse.doubleClick ? OB_ENTRY_NOTIFY_ACTIVATED : CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME, 0,
                        nullptr);
    }
    void OnMouseOver(void* p1) override {
        FrameSendMsg(Child(E_SELECT), GM_CTL_SELECTION_MSG_HIGHLIGHT, p1, nullptr);
    }
    // The selection frame fills the item while the texts are stacked from the top down, the event
    // before the title. In an item 44 high with an event of 18 and a title of 22, the event starts
    // at y 26 and the title at y 4.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(Child(E_SELECT), {0, 0}, {l.clientWidth, l.clientHeight});
        // Keeps the width positive in a very narrow item: a client 6 wide would otherwise give 6 -
        // 8 = -2.
        const float width = std::max(1.f, l.clientWidth - 2 * SIDE);
        float top = l.clientHeight;
        for (unsigned code : {(unsigned)E_EVENT, (unsigned)E_TITLE})
            if (const FrameId text = Child(code)) {
                const FrameVec2 s = FrameMeasure(text, {width, 0});
                FrameSetRect(text, {SIDE, top - s.y}, {width, s.y});
                top -= s.y;
            }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // The 4 is the space left under the last text, so an event of 18 and a title of 22 ask for
        // 44. The texts are measured at the same width as in OnLayout; a different width could
        // wrap them differently and make the height wrong.
        float height = 4;
        for (unsigned code : {(unsigned)E_EVENT, (unsigned)E_TITLE})
            if (const FrameId text = Child(code))
                height += FrameMeasure(text, {std::max(1.f, m.innerWidth - 2 * SIDE), 0}).y;
        *m.result = {m.innerWidth, height};
    }
    // The item keeps no selected flag of its own; the state lives in the frame list and is only
    // displayed here. The colour is passed by the address of a local, so it has to be read before
    // the send returns.
    void Selected(bool selected) {
        const uint32_t colour = selected ? UI_TEXT_SELECTED : UI_TEXT_NORMAL;
        FrameSendMsg(Child(E_TITLE), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        FrameSendMsg(Child(E_SELECT), GM_CTL_SELECTION_MSG_SELECT, (void*)(uintptr_t)selected, nullptr);
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
};

}  // namespace

const wchar_t* ObEntryTitle(const MissionCliObserveGame& game) {
    // With no team or more than two there is no pairing to show, and the fixed text stands in for
    // the title.
    if (game.teamCount != 1 && game.teamCount != 2)
        return TextEncodeId(TEXT_NONE);
    TArray<wchar_t> second;
    // A lone team is paired with the placeholder text, so the pattern still gets both of its
    // segments.
    if (game.teamCount == 1)
        TextBufferEncodeId(&second, TEXT_NO_TEAM);
    // teams[1] is read only when there are two teams. The buffer behind second has to live until
    // the encoding call below is done, and the empty element ends the list.
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, game.teams[0].name},
                                {TEXT_PARAM_SEGMENT1 + 1, 0, game.teamCount == 2 ? game.teams[1].name : second.Ptr()},
                                {}};
    return TextEncodeParams(TEXT_TEAMS, params);
}

int GmObGameEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // Both messages end in one method, with the select message giving true and the deselect
    // message false.
    if (hdr->param && *hdr->param &&
        (hdr->msgId == CTL_FRAMELIST_ITEM_MSG_DESELECT || hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECT)) {
        UiCtlInstance::Ptr<CObGameEntry>(*hdr)->Selected(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECT);
        return 0;
    }
    return UiCtlInstanceProc<CObGameEntry>(hdr, p1, p2);
}
