// A location's tag on the world view: the location's name on a game button,
// whose click and double click the world view takes. The zoomed-out look
// hides the name. Its mission is its child code less the first tag's.
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/mapwindow/gmmapworld.h"

namespace {

const unsigned TEXT_NO_NAME = 3;

unsigned Mission(FrameId tag) {
    const unsigned code = FrameGetChildCode(tag);
    return code >= GM_MAP_WORLD_CHILD_TAG_FIRST && code - GM_MAP_WORLD_CHILD_TAG_FIRST < MISSIONS
               ? code - GM_MAP_WORLD_CHILD_TAG_FIRST
               : MISSIONS;
}

void SetLook(FrameId tag, bool zoomedOut) {
    const unsigned mission = Mission(tag);
    const unsigned name = mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_NAME] : 0;
    if (zoomedOut)
        CtlBtnSetText(tag, L"");
    else
        CtlBtnSetCodedText(tag, TextEncodeId(name ? name : TEXT_NO_NAME));
}

}  // namespace

int GmMapLocationLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId tag = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlBtnProc; return 0;
    case FRAME_MSG_CREATE:
        FrameCallBaseProc(hdr, p1, p2);
        SetLook(tag, false);
        return 0;
    case FRAME_MSG_MOUSE_DOWN:
        if (p1 && ((const FrameMsgMouse*)p1)->doubleClick && ((const FrameMsgMouse*)p1)->button == 0) {
            FrameNotify(tag, GM_MAP_TAG_NOTIFY_DOUBLE, 0, nullptr);
            return 0;
        }
        break;
    case GM_MAP_TAG_MSG_MISSION:
        if (p2)
            *(uint32_t*)p2 = Mission(tag);
        return 0;
    case GM_MAP_TAG_MSG_LOOK: SetLook(tag, p1 != nullptr); return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
