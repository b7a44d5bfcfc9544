// The single text page (book type 3): the first page's text on a parchment
// with the close button at its upper right.
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmtext.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/book/bk.h"

namespace {

// Shows the body text of page 1 on a parchment, with a close button. BkSingleProc turns the open,
// reopen and refresh messages into Show, which loads the text and invalidates the layout; OnLayout
// then measures that text and places it. The parchment fills the client area, and a press on the
// close button goes to the owner as BK_NOTIFY_CLOSE.
enum : unsigned { CHILD_CLOSE = 0, CHILD_TEXT = 1, CHILD_PARCHMENT = 2 };
const FrameVec2 SIZE = {400, 500}, CLOSE_AT = {391, 450};
const float MARGIN_Y = 80, MARGIN_X = 30;
const unsigned TEXT_STYLE = 12;
const unsigned TEXT_BODY = 2;

class CBkSingle : public CUiCtl {
public:
    void OnCreate(void*) override {
        FrameSetDepthLayer(BkArtImage(m_frameId, CHILD_PARCHMENT, BK_ART_PARCHMENT, SIZE), -1);
        BkButton(m_frameId, CHILD_CLOSE, true);
        const FrameId text = FrameCreate(m_frameId, 0x100, CHILD_TEXT, CtlTextMlProc, 0);
        FrameSetTextStyle(text, TEXT_STYLE);
        FrameSetMouseFlags(text, 0, ~0u);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == CHILD_CLOSE && n->notifyId == CTL_IMG_NOTIFY_MOUSE_DOWN)
            FrameNotify(m_frameId, BK_NOTIFY_CLOSE, 0, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_PARCHMENT), {0, 0}, {m.clientWidth, m.clientHeight});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_CLOSE), CLOSE_AT, {64, 36});
        const FrameId text = FrameGetChild(m_frameId, CHILD_TEXT);
        const FrameVec2 area = {m.clientWidth - 2 * MARGIN_X, m.clientHeight - 2 * MARGIN_Y};
        // The text is measured at its final width, its height capped at the area and its top edge
        // held at the upper margin. In a client height of 500 the area is 340 high; a text of 200
        // gets y = 500 - 80 - 200 = 220 and so ends at 420.
        const FrameVec2 s = FrameMeasure(text, {area.x, 0});
        const float h = s.y < area.y ? s.y : area.y;
        FrameSetRect(text, {MARGIN_X, m.clientHeight - MARGIN_Y - h}, {area.x, h});
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = SIZE; }
    void Show() {
        const FrameId text = FrameGetChild(m_frameId, CHILD_TEXT);
        const wchar_t* body = nullptr;
        // The count includes the contents, so page 1 exists only from a count of 2 on. Without it
        // body stays null and the text frame is hidden.
        if (BkPageCount() > 1) {
            BkPageInfo info;
            BkGetPageInfo(1, &info);
            body = info.texts[TEXT_BODY];
        }
        FrameShow(text, body != nullptr);
        if (body)
            CtlTextMlSetCodedText(text, body);
        FrameInvalidateLayout(m_frameId);
    }
};

}  // namespace

int BkSingleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if ((hdr->msgId == BK_MSG_OPEN || hdr->msgId == BK_MSG_REOPEN || hdr->msgId == BK_MSG_REFRESH) && hdr->param &&
        *hdr->param) {
        ((CBkSingle*)*hdr->param)->Show();
        return 0;
    }
    return UiCtlInstanceProc<CBkSingle>(hdr, p1, p2);
}
