// Inside the controls: what several of them share.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"

// The size of "no limit" when text is measured: as large as the frame
// system's unbounded measure, and small enough that a float still tells a
// line's top from its bottom there.
const float CTL_TEXT_NO_LIMIT = 100000;

// A quad of one colour over the rectangle, for the flat default faces.
void CtlAddSolidQuad(FrameId frameId, const FrameRect& rect, uint32_t colour, unsigned layer,
                     HGrModel* outModel = nullptr);

// Records on the program heap, named by the file and line that made them.
#define CtlNew(T, ...) new (ALLOC(sizeof(T))) T(__VA_ARGS__)
template <class T>
void CtlDelete(T* record) {
    if (record) {
        record->~T();
        ExeHeapFree(record);
    }
}

// The record of a control held in its class param slot; null for the
// messages to the procedure alone (4 to 6), which have no slot.
template <class T>
T* CtlRecord(const FrameMsgHdr* hdr) {
    return hdr->param ? (T*)*hdr->param : nullptr;
}

// The procedure of a control on CtlDefProc whose record T lives in its class
// param slot: made at creation and put in the slot before create (hdr,
// record, p1) runs, so that messages the control sends itself there find it;
// deleted at destruction (T's destructor lets go of what it holds). Every
// other message goes to handle, which answers false for one that is not
// passed on; nothing is passed on once a handler destroyed the frame.
template <class T>
struct CtlRecordProcs {
    void (*create)(const FrameMsgHdr* hdr, T* record, void* p1);
    bool (*handle)(const FrameMsgHdr* hdr, T* record, void* p1, void* p2);
};

template <class T>
int CtlRecordProc(const FrameMsgHdr* hdr, void* p1, void* p2, const CtlRecordProcs<T>& procs) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        T* record = CtlNew(T);
        *hdr->param = (uintptr_t)record;
        procs.create(hdr, record, p1);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (T* record = CtlRecord<T>(hdr)) {
            CtlDelete(record);
            *hdr->param = 0;
        }
        break;
    default: {
        T* record = CtlRecord<T>(hdr);
        ASSERT_TEXT(record || !hdr->param, "ptr");
        if (record && !procs.handle(hdr, record, p1, p2))
            return 0;
        if (!FrameIsValid(hdr->frameId))
            return 0;
        break;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The out parameter a message writes; a missing one is the caller's fault.
template <class T>
T& CtlOut(void* p, const char text[]) {
    ASSERT_TEXT(p, text);
    return *(T*)p;
}

// A caption: coded text followed by its display text once decoded, or a
// plain text alone. Coded text is decoded through the frame system's text
// requests (FrameRequestText), answered with FRAME_MSG_TEXT_READY.
class CCtlCaption {
public:
    CCtlCaption() : m_text(128) {}

    void SetCoded(FrameId frameId, const wchar_t coded[], uintptr_t requestParam);
    void SetPlain(const wchar_t text[], unsigned maxChars = (unsigned)-1);
    // The decoded text arrived.
    void Decoded(const wchar_t text[]);
    void Clear() {
        m_text.Clear();
        m_displayIndex = -1;
    }
    // Coded text only: the display text goes and is asked for again.
    bool Redecode(FrameId frameId, uintptr_t requestParam);

    bool IsCoded() const { return m_text.Count() && m_displayIndex != 0; }
    bool IsPending() const { return m_displayIndex < 0; }
    // Null while there is none (nothing set, or decoding pending).
    const wchar_t* Display() const;
    const wchar_t* Coded() const;  // empty for plain text
    unsigned DisplayLength() const;

private:
    TArray<wchar_t> m_text;
    int m_displayIndex = -1;  // -1 pending (or no text), 0 plain
};

// Handles a control keeps: a duplicate of the one given (null stays null).
template <class H>
H CtlDuplicate(H handle) {
    return handle ? HandleFromRec<H>(HandleDuplicate(HandleToRec(handle))) : nullptr;
}
template <class H>
void CtlReplace(H* kept, H handle) {
    H old = *kept;
    *kept = CtlDuplicate(handle);
    HandleCloseSafe(HandleToRec(old));
}

// The image controls tell their parent of presses (7, the mouse record),
// hover (6, entered or left) and drag ends (8, the drag record).
void CtlNotifyPointer(const FrameMsgHdr* hdr, void* p1);
