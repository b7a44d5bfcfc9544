// The message dialog in game style: the engine's dialog asks which classes
// go on its buttons and its message view.
#include "qm/ui/controls/uimsgdlg.h"

#include "engine/dialog/dlgmsg.h"
#include "qm/ui/controls/uictldlg.h"

int UiMsgDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = DlgMsgProc; return 0;
    case DLG_MSG_MSG_GET_CLASSES: *(DlgMsgClasses*)p1 = {UiCtlBtnProc, UiCtlViewProc}; return 1;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
