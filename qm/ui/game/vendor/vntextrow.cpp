// The vendor pages' text rows: a title and a mark at the right, the title
// in the selection's colour while selected; presses and double clicks go to
// the page with the row's child code.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltext.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Shows one list row as two text children and hands mouse presses on as notices, so the page
// decides what is selected. The page creates the row through VnTextRowProc with a VnTextRowCreate,
// then drives it with the select and set-mark messages, which end in Select and SetMark.
// VnTextRowsLayout lets the page stack such rows by their child codes.
enum : unsigned { ROW_TITLE = 1, ROW_MARK = 2 };
const float MARK_W = 110, INSET = 4, LINE = 16;

class CVnTextRow : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The create message carries the address of a slot that holds the pointer, hence the
        // double indirection.
        const VnTextRowCreate* create = *(const VnTextRowCreate* const*)createParam;
        ASSERT_TEXT(create && create->title, "msg.createParam");
        const FrameId title = FrameCreate(m_frameId, 0x20300, ROW_TITLE, CtlTextProc, 0, L"Title");
        CtlTextSetCodedText(title, create->title);
        FrameSetMouseFlags(title, 0, ~0u);
        const FrameId mark = FrameCreate(m_frameId, 0x28300, ROW_MARK, CtlTextProc, 0, L"Mark");
        FrameSetMouseFlags(mark, 0, ~0u);
        if (create->mark)
            CtlTextSetCodedText(mark, create->mark);
        // Comes after the title's creation, since Select finds that child by its code.
        Select(false);
    }
    // In a client 380 wide and 38 high the mark starts at x 266 and the title spans 4 to 262, both
    // at y 11. Below a width of 122 the title's width is held at 0.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float y = (c.y0 + c.y1 - LINE) / 2, w = c.x1 - c.x0;
        FrameSetRect(FrameGetChild(m_frameId, ROW_MARK), {c.x1 - INSET - MARK_W, y}, {MARK_W, LINE});
        FrameSetRect(FrameGetChild(m_frameId, ROW_TITLE), {c.x0 + INSET, y},
                     {std::max(0.0f, w - MARK_W - 3 * INSET), LINE});
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button == 0)
            FrameNotify(m_frameId, m.doubleClick ? VN_TEXT_ROW_NOTIFY_DOUBLE : VN_TEXT_ROW_NOTIFY_PRESSED,
                        FrameGetChildCode(m_frameId), nullptr);
    }
    void Select(bool selected) {
        const uint32_t colour = selected ? VN_COLOUR_SELECTED : VN_COLOUR_TEXT;
        FrameSendMsg(FrameGetChild(m_frameId, ROW_TITLE), CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    }
    // A null argument leaves that part as it is, so text and colour can change separately.
    void SetMark(const wchar_t* coded, const uint32_t* colour) {
        const FrameId mark = FrameGetChild(m_frameId, ROW_MARK);
        if (coded)
            CtlTextSetCodedText(mark, coded);
        if (colour)
            FrameSendMsg(mark, CTLTEXT_MSG_SET_COLOR, (void*)colour, nullptr);
    }
};

}  // namespace

int VnTextRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    // p1 is a flag here, not an address: non-null means selected.
    case VN_TEXT_ROW_MSG_SELECT: UiCtlInstance::Ptr<CVnTextRow>(*hdr)->Select(p1 != nullptr); return 0;
    case VN_TEXT_ROW_MSG_SET_MARK:
        UiCtlInstance::Ptr<CVnTextRow>(*hdr)->SetMark((const wchar_t*)p1, (const uint32_t*)p2);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnTextRow>(hdr, p1, p2);
}

// y grows upwards and top is the first row's upper edge: with top 360 and height 38 the rows sit
// at 322, 284 and so on, in the order of codes.
void VnTextRowsLayout(FrameId page, const std::vector<unsigned>& codes, float x, float width, float top, float height) {
    for (unsigned code : codes) {
        top -= height;
        FrameSetRect(FrameGetChild(page, code), {x, top}, {width, height});
    }
}
