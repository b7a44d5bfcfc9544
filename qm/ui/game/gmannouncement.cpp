// The announcement dialog: one marked-up text from the services in a
// scrolling view that fills the dialog.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmviewdlg.h"

namespace {

const unsigned VIEW_STYLES = 0x20080;
// The dialog's size until a form places it: the table keeps no placement.
const FrameVec2 DEFAULT_SIZE = {420, 300};

void Create(FrameId dialog, uintptr_t codedText) {
    ASSERT_TEXT(codedText, "msg.createParam");
    const FrameId view = FrameCreate(dialog, VIEW_STYLES, GM_ANNOUNCEMENT_CHILD_VIEW, UiCtlViewProc, 0);
    CtlViewCreatePage(view, {0, CtlTextMlProc, codedText});
    // Centred in the view.
    FrameVec2 position, size, parentSize;
    FrameGetGeometry(FrameGetParent(dialog), &position, &size, &parentSize, nullptr);
    const FrameVec2 offset = {std::max(0.0f, (size.x - DEFAULT_SIZE.x) / 2), std::max(0.0f, (size.y - DEFAULT_SIZE.y) / 2)};
    FrameSetAnchoredRect(dialog, offset, DEFAULT_SIZE, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
}

}  // namespace

int GmAnnouncementProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: Create(hdr->frameId, *(const uintptr_t*)p1); break;
    case FRAME_MSG_LAYOUT: {
        const FrameRect& client = ((const FrameMsgLayout*)p1)->client;
        FrameSetRect(FrameGetChild(hdr->frameId, GM_ANNOUNCEMENT_CHILD_VIEW), {client.x0, client.y0},
                     {client.x1 - client.x0, client.y1 - client.y0});
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
