// Controls written as instance objects: the object lives in the frame's class
// param slot and starts with its hook, its frame and a layout tree for the
// children it lays out.
#pragma once

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctllayout.h"

class CtlInstance {
public:
    explicit CtlInstance(FrameId frameId) : m_frameId(frameId) { m_layout.SetFrame(frameId); }
    virtual ~CtlInstance() = default;
    CtlInstance(const CtlInstance&) = delete;
    CtlInstance& operator=(const CtlInstance&) = delete;

    // Called once at creation: a derived control describes its children's
    // layout here. The default has none.
    virtual void OnCreateLayout(Ui::CLayout* layout) { (void)layout; }

    // The object in the frame's param slot.
    template <class T = CtlInstance>
    static T* Ptr(const FrameMsgHdr& hdr) {
        ASSERT_TEXT(hdr.param, "hdr.param");
        ASSERT_TEXT(*hdr.param, "*hdr.param");
        return static_cast<T*>((CtlInstance*)*hdr.param);
    }

    FrameId m_frameId;
    Ui::CLayout m_layout;
};
