// Game window objects: every game window kind is a class derived from CUiCtl.
// One generic frame procedure per class (UiCtlInstanceProc<T>) creates the
// object on the frame's create message, turns each frame message into a call
// of one of the 31 virtual handlers below and deletes the object after the
// destroy message. Handlers never end a message: after the handler the
// message goes on to the next class down, and answers travel through the
// parameter a handler is given.
#pragma once

#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frame.h"

class CUiCtl {
public:
    CUiCtl() = default;
    CUiCtl(const CUiCtl&) = delete;
    CUiCtl& operator=(const CUiCtl&) = delete;

    // The handler of the header's message (none for other ids), then the
    // classes below; returns their answer.
    int Dispatch(const FrameMsgHdr& hdr, void* p1, void* p2);

    // The handlers in table order; the defaults do nothing. The reserved
    // slots keep the order and are never called.
    virtual void OnPreRender(void* p1) { (void)p1; }
    virtual void OnUpdate(void* p1) { (void)p1; }
    virtual void OnFill(void* p1) { (void)p1; }
    virtual void OnChar(void* p1) { (void)p1; }
    virtual void OnCloseQuery(void* answer) { (void)answer; }
    virtual void OnBuildContent(void* p1) { (void)p1; }
    virtual void OnCreate(void* createParam) { (void)createParam; }
    virtual void Reserved7() {}
    virtual void OnDestroy() {}
    virtual void OnEnable(void* p1) { (void)p1; }
    virtual void OnGetMargins(void* margins) { (void)margins; }
    virtual void Reserved11(void* p1) { (void)p1; }
    virtual void Reserved12(void* p1) { (void)p1; }
    virtual void OnKeyDown(void* p1) { (void)p1; }
    virtual void OnKeyRemap() {}
    virtual void OnUiScale(void* p1) { (void)p1; }
    virtual void OnMouseButton(void* p1) { (void)p1; }
    virtual void OnMouseOver(void* p1) { (void)p1; }
    virtual void OnMouse(void* p1) { (void)p1; }
    virtual void OnMouseUp(void* p1) { (void)p1; }
    virtual void OnPostedEvent(void* p1) { (void)p1; }
    virtual void OnChildNotify(const FrameMsgNotify* notify) { (void)notify; }
    virtual void OnNotify(const FrameMsgNotify* notify, void* p2) { (void)notify, (void)p2; }
    virtual void OnMoved(void* p1) { (void)p1; }
    virtual void OnRender(void* p1) { (void)p1; }
    virtual void OnViewport(void* p1) { (void)p1; }
    virtual void OnShow(void* p1) { (void)p1; }
    virtual void OnLayout(void* p1) { (void)p1; }
    virtual void OnMeasure(void* p1) { (void)p1; }
    virtual void OnTextReady(void* p1) { (void)p1; }
    virtual void OnTimer(const FrameMsgTimer* timer) { (void)timer; }

    FrameId m_frameId = 0;

protected:
    // No virtual destructor: the class's own procedure knows the concrete
    // class and destroys it.
    ~CUiCtl() = default;
};

namespace UiCtlInstance {

// The object in the header's param slot.
template <class T>
T* Ptr(const FrameMsgHdr& hdr) {
    ASSERT_TEXT(hdr.param, "hdr.param");
    T* ptr = (T*)*hdr.param;
    ASSERT_TEXT(ptr, "ptr");
    return ptr;
}

}  // namespace UiCtlInstance

// The frame procedure of one window class. A class that needs control
// messages or notifications handles them in its own procedure first and then
// calls this one.
template <class T>
int UiCtlInstanceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        void* memory = ExeHeapAlloc(sizeof(T), 0, "qm\\ui\\controls\\uictl.h", __LINE__);
        T* object = new (memory) T();
        *hdr->param = (uintptr_t)object;
        object->m_frameId = hdr->frameId;
    }
    if (!hdr->param || !*hdr->param)
        return FrameCallBaseProc(hdr, p1, p2);
    T* object = (T*)*hdr->param;
    const int result = object->Dispatch(*hdr, p1, p2);
    if (hdr->msgId == FRAME_MSG_DESTROY) {
        object->~T();
        ExeHeapFree(object);
        *hdr->param = 0;
    }
    return result;
}
