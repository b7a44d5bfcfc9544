// CUiCtl::Dispatch: one frame message to one handler, then to the base.
#include "qm/ui/controls/uictl.h"

// Turns one frame message into one virtual call, then hands the same message to the class below
// and returns that class's answer. Because the base runs second, it can still write over what a
// handler stored through its pointer, and a handler has no say in the returned value.
int CUiCtl::Dispatch(const FrameMsgHdr& hdr, void* p1, void* p2) {
    switch (hdr.msgId) {
    case FRAME_MSG_PRE_RENDER: OnPreRender(p1); break;
    case FRAME_MSG_TICK: OnUpdate(p1); break;
    case FRAME_MSG_FILL: OnFill(p1); break;
    case FRAME_MSG_CHAR: OnChar(p1); break;
    // The close query and the margins pass p2, where the answer is written, while most other
    // handlers get the input in p1.
    case FRAME_MSG_CLOSE_QUERY: OnCloseQuery(p2); break;
    case FRAME_MSG_BUILD_CONTENT: OnBuildContent(p1); break;
    case FRAME_MSG_CREATE: OnCreate(p1); break;
    // The object is still whole here; UiCtlInstanceProc deletes it after Dispatch returns.
    case FRAME_MSG_DESTROY: OnDestroy(); break;
    case FRAME_MSG_ENABLE: OnEnable(p1); break;
    case FRAME_MSG_GET_MARGINS: OnGetMargins(p2); break;
    case FRAME_MSG_KEY_DOWN: OnKeyDown(p1); break;
    case FRAME_MSG_KEY_REMAP: OnKeyRemap(); break;
    case FRAME_MSG_UI_SCALE: OnUiScale(p1); break;
    case FRAME_MSG_MOUSE_DOWN: OnMouseButton(p1); break;
    case FRAME_MSG_MOUSE_OVER: OnMouseOver(p1); break;
    case FRAME_MSG_MOUSE_MOVE: OnMouse(p1); break;
    case FRAME_MSG_MOUSE_UP: OnMouseUp(p1); break;
    case FRAME_MSG_EVENT: OnPostedEvent(p1); break;
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify((const FrameMsgNotify*)p1); break;
    case FRAME_MSG_NOTIFY: OnNotify((const FrameMsgNotify*)p1, p2); break;
    case FRAME_MSG_MOVED: OnMoved(p1); break;
    case FRAME_MSG_RENDER: OnRender(p1); break;
    case FRAME_MSG_VIEWPORT: OnViewport(p1); break;
    case FRAME_MSG_SHOW: OnShow(p1); break;
    case FRAME_MSG_LAYOUT: OnLayout(p1); break;
    case FRAME_MSG_MEASURE: OnMeasure(p1); break;
    case FRAME_MSG_TEXT_READY: OnTextReady(p1); break;
    case FRAME_MSG_TIMER: OnTimer((const FrameMsgTimer*)p1); break;
    default: break;
    }
    return FrameCallBaseProc(&hdr, p1, p2);
}
