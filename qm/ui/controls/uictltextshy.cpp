// The shy text fades to 0.2 while the mouse is over its watched sibling (or
// anything inside it) and back to full when the mouse leaves.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uictlhint.h"

namespace {

// Watched code of a text that watches nothing yet; Sibling answers 0 for it, so OnHover returns
// early.
const unsigned NONE = (unsigned)-1;

struct Shy {
    FrameId frameId;
    unsigned watchedCode;
};

FrameId Sibling(FrameId frameId, unsigned code) {
    if (code == NONE)
        return 0;
    const FrameId parentId = FrameGetParent(frameId);
    ASSERT_TEXT(parentId, "parentFrameId");
    return FrameGetChild(parentId, code);
}

// A null on either side counts as outside, and the id is checked for validity before its ancestry
// is asked for.
bool Inside(FrameId watched, FrameId frameId) {
    return watched && frameId && FrameIsValid(frameId) && FrameIsAncestor(watched, frameId);
}

void Fade(FrameId frameId, bool entering) {
    if (entering)
        FrameFadeOpacity(frameId, 1.0f, 0.2f, 0.2f, 0);
    else
        FrameFadeOpacity(frameId, 0.2f, 1.0f, 0.6f, 0);
}

void OnHover(const Shy& shy, const FrameMsgHover& hover) {
    const FrameId watched = Sibling(shy.frameId, shy.watchedCode);
    if (!watched)
        return;
    const bool wasIn = Inside(watched, hover.oldId);
    const bool isIn = Inside(watched, hover.newId);
    // Moving between two children of the watched frame leaves both tests true, so the running fade
    // is not started again.
    if (wasIn != isIn)
        Fade(shy.frameId, isIn);
}

// Switches the watched sibling without waiting for a mouse move: if the mouse already stands in
// the new one and not in the old, the text fades to 0.2 at once.
void OnWatch(Shy* shy, unsigned code) {
    if (code == shy->watchedCode)
        return;
    const FrameId mouse = FrameGetMouseOver();
    const bool inOld = Inside(Sibling(shy->frameId, shy->watchedCode), mouse);
    const bool inNew = Inside(Sibling(shy->frameId, code), mouse);
    if (inOld != inNew)
        Fade(shy->frameId, inNew);
    // Stored last, because the comparison above still needs the old code.
    shy->watchedCode = code;
}

}  // namespace

int UiCtlTextShyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlTextProc; return 0;
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        *hdr->param = (uintptr_t) new Shy{hdr->frameId, NONE};
        // The hover changes that matter happen on another frame, so they have to be heard as a
        // broadcast.
        FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_HOVER);
        break;
    case FRAME_MSG_DESTROY:
        delete (Shy*)*hdr->param;
        *hdr->param = 0;
        break;
    case FRAME_MSG_HOVER:
        if (*hdr->param)
            OnHover(*(const Shy*)*hdr->param, *(const FrameMsgHover*)p1);
        return 0;
    case UI_TEXT_SHY_MSG_WATCH:
        if (*hdr->param)
            OnWatch((Shy*)*hdr->param, (unsigned)(uintptr_t)p1);
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
