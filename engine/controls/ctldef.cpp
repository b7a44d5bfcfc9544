// The default procedures of controls and dialogs, the tab walk and the
// shared senders.
#include "engine/controls/ctldef.h"

#include "base/os/win32/core/ederror.h"

namespace {

const unsigned KEY_TAB = 22;
const unsigned MODIFIER_SHIFT = 4;

// Child-list relations of FrameGetRelated.
const unsigned FIRST_CHILD = 1, LAST_CHILD = 3, NEXT_CHILD = 5, PREV_CHILD = 6;

// A walk callback: 0 lets the walk go on to the next frame, 1 ends it at the one that took the
// focus.
unsigned FocusFirstTabStop(FrameId frameId, uintptr_t) {
    if (!FrameTestStyles(frameId, CTL_STYLE_TABSTOP))
        return 0;
    FrameSetFocus(frameId);
    return 1;
}

// A frame disabled through one of its ancestors is left out as well.
bool IsCandidate(FrameId frameId) {
    return FrameHasClass(frameId, CtlDefProc) && FrameIsEnabledInTree(frameId) && FrameIsVisible(frameId);
}

// One walk's direction and callback. Results travel up unchanged: the first nonzero one ends every
// level of the recursion.
struct Walk {
    bool backward;
    CtlWalkFunc callback;
    uintptr_t userValue;

    FrameId First(FrameId parentId) const {
        return FrameGetRelated(parentId, backward ? LAST_CHILD : FIRST_CHILD, 0);
    }
    FrameId Next(FrameId parentId, FrameId childId) const {
        return FrameGetRelated(parentId, backward ? PREV_CHILD : NEXT_CHILD, childId);
    }

    // Goes through the children in the walk's direction, each with its whole subtree.
    unsigned VisitChildren(FrameId frameId, FrameId stopId) const {
        for (FrameId child = First(frameId); child; child = Next(frameId, child)) {
            if (const unsigned result = Visit(child, stopId))
                return result;
        }
        return 0;
    }

    // Children before their parent; reaching the stop frame ends the walk.
    unsigned Visit(FrameId frameId, FrameId stopId) const {
        // The 1 only unwinds the recursion; a caller cannot tell it from a callback that returned
        // 1. A stopId of 0 matches no frame, since the loops end at 0.
        if (frameId == stopId)
            return 1;
        if (const unsigned result = VisitChildren(frameId, stopId))
            return result;
        return IsCandidate(frameId) ? callback(frameId, userValue) : 0;
    }
};

// Gives the whole subtree the same state, except for popups, which are skipped together with
// everything below them.
void EnableDescendants(FrameId frameId, bool enable) {
    for (FrameId child = FrameGetRelated(frameId, FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, NEXT_CHILD, child)) {
        if (FrameTestStyles(child, FRAME_STYLE_POPUP))
            continue;
        FrameEnable(child, enable);
        EnableDescendants(child, enable);
    }
}

// Finds the nearest dialog above the frame. The frame itself is not considered, even if it is a
// dialog.
FrameId FindDialog(FrameId frameId) {
    for (FrameId id = FrameGetParent(frameId); id; id = FrameGetParent(id)) {
        if (FrameHasClass(id, CtlDefDlgProc))
            return id;
    }
    return 0;
}

void FocusFirstChild(FrameId dialogId) {
    // A dialog without children passes 0 as the start, which the walk answers with 0.
    CtlDlgTabWalk(FrameGetRelated(dialogId, FIRST_CHILD, 0), 0, FocusFirstTabStop, 0);
}

}  // namespace

// Visits the frames after the start in child order, climbing out of groups and wrapping round at
// the dialog, until the callback returns nonzero or the walk is back at the start. With children
// A, B, C and a start at B that is skipped, it tries C, then A, and returns B. A nonzero result
// therefore does not prove that the callback accepted a frame.
unsigned CtlDlgTabWalk(FrameId startId, unsigned flags, CtlWalkFunc callback, uintptr_t userValue) {
    ASSERT(callback);
    if (!startId)
        return 0;
    const Walk walk = {(flags & CTL_WALK_BACKWARD) != 0, callback, userValue};
    // Skipping the start skips its descendants too.
    if (!(flags & CTL_WALK_SKIP_START)) {
        if (const unsigned result = walk.Visit(startId, 0))
            return result;
    }
    for (FrameId current = startId;;) {
        const FrameId parent = FrameGetParent(current);
        // The top was reached without meeting a dialog, so there is nothing to wrap round in.
        if (!parent)
            return 0;
        FrameId sibling = walk.Next(parent, current);
        if (!sibling) {
            // The end of a plain group continues with the group's next sibling; only a dialog
            // keeps the walk inside and starts again at its other end.
            if (!FrameHasClass(parent, CtlDefDlgProc)) {
                current = parent;
                continue;
            }
            sibling = walk.First(parent);
            ASSERT_TEXT(sibling, "frameId");
        }
        if (sibling == startId)
            return sibling;
        // The start may lie deeper than this sibling. For a start B in a group G, the wrapped walk
        // enters G again and ends on meeting B; comparing siblings alone would never find it.
        if (const unsigned result = walk.VisitChildren(sibling, startId))
            return result;
        if (IsCandidate(sibling)) {
            if (const unsigned result = callback(sibling, userValue))
                return result;
        }
        current = sibling;
    }
}

// Apart from fill 0, which ends here, each message also goes on to the base procedure, even after
// it was acted on.
int CtlDefProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_FILL:
        // The control drew its own face already, or wants none.
        if (((const FrameMsgFill*)p1)->fill == 0)
            return 0;
        break;
    case FRAME_MSG_CLASS_INFO:
        ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc;
        break;
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(FrameHasClass(hdr->frameId, CtlDefProc), "FrameHasClass(frameId, CtlDefProc)");
        break;
    case FRAME_MSG_KEY_DOWN: {
        const FrameMsgKey* key = (const FrameMsgKey*)p1;
        // Tab counts only with no modifier or with Shift alone, and only below a dialog, as the
        // walk has nowhere to wrap otherwise.
        if (key->key == KEY_TAB && (key->modifiers == 0 || key->modifiers == MODIFIER_SHIFT) &&
            FindDialog(hdr->frameId)) {
            // Only 0 or Shift gets this far, so any modifier means backward.
            const unsigned flags = CTL_WALK_SKIP_START | (key->modifiers ? CTL_WALK_BACKWARD : 0);
            CtlDlgTabWalk(hdr->frameId, flags, FocusFirstTabStop, 0);
        }
        break;
    }
    case FRAME_MSG_MOUSE_DOWN:
        // A click focuses only controls that Tab can reach too.
        if (((const FrameMsgMouse*)p1)->button == 0 && (hdr->styles & CTL_STYLE_TABSTOP))
            FrameSetFocus(hdr->frameId);
        break;
    default:
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int CtlDefDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_ACTIVATE:
    case FRAME_MSG_MOUSE_DOWN:
        // An activation counts only when p1 is set. If the focus is already inside the dialog it
        // stays where it is, so a click on the background does not move it to the first control.
        if ((hdr->msgId == FRAME_MSG_MOUSE_DOWN || p1) && !FrameIsAncestor(hdr->frameId, FrameGetFocus()))
            FocusFirstChild(hdr->frameId);
        break;
    case FRAME_MSG_CLASS_INFO:
        ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc;
        break;
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(FrameHasClass(hdr->frameId, CtlDefDlgProc), "FrameHasClass(frameId, CtlDefDlgProc)");
        break;
    case FRAME_MSG_ENABLE:
        EnableDescendants(hdr->frameId, p1 != nullptr);
        break;
    case FRAME_MSG_FOCUS:
        if (p1) {
            FocusFirstChild(hdr->frameId);
            // The focus is still on the dialog, so no child took it. It is then dropped, leaving
            // the dialog itself without it.
            if (FrameGetFocus() == hdr->frameId)
                FrameSetFocus(0);
        }
        break;
    default:
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// --- senders

namespace {

int SendValue(FrameId frameId, unsigned msgId, uintptr_t value) {
    return FrameSendMsg(frameId, msgId, (void*)value, nullptr);
}

// The result starts at 0, so a frame that does not answer reads as 0. T must be the type the
// receiver writes through p2.
template <class T>
T SendOut(FrameId frameId, unsigned msgId, uintptr_t value = 0) {
    T out = 0;
    FrameSendMsg(frameId, msgId, (void*)value, &out);
    return out;
}

}  // namespace

// Message numbers from 70 up belong to the receiving class: 73 asks a button whether it is pushed,
// but gives a 3D model view its file name. The caller must know the frame's class.
int CtlSendMsg72(FrameId frameId) {
    return FrameSendMsg(frameId, 72, nullptr, nullptr);
}
// Sends no p2, so it does not suit a button, whose message 72 asserts one; CtlSendMsg72Out passes
// it.
int CtlSendMsg72Arg(FrameId frameId, uintptr_t value) {
    return SendValue(frameId, 72, value);
}
int CtlSendMsg73Arg(FrameId frameId, uintptr_t value) {
    return SendValue(frameId, 73, value);
}
int CtlSendMsg74Arg(FrameId frameId, uintptr_t value) {
    return SendValue(frameId, 74, value);
}
int CtlSendMsg75Arg(FrameId frameId, uintptr_t value) {
    return SendValue(frameId, 75, value);
}
int CtlSendMsg76Arg(FrameId frameId, const void* pointer) {
    return SendValue(frameId, 76, (uintptr_t)pointer);
}
unsigned CtlSendMsg72Out(FrameId frameId) {
    return SendOut<unsigned>(frameId, 72);
}
unsigned CtlSendMsg73Out(FrameId frameId) {
    return SendOut<unsigned>(frameId, 73);
}
unsigned CtlTextSelectableIsSelectable(FrameId frameId) {
    return SendOut<unsigned>(frameId, 73);
}
unsigned CtlTextSelectableIsSelected(FrameId frameId) {
    return SendOut<unsigned>(frameId, 74);
}
unsigned CtlProgressGetMax(FrameId frameId) {
    return SendOut<unsigned>(frameId, 71);
}
// The record travels as a pointer in p1 and the new frame's id comes back through p2, 0 if nothing
// answers.
FrameId CtlPageAddPage(FrameId frameId, const uintptr_t pageRecord[5]) {
    return SendOut<FrameId>(frameId, 70, (uintptr_t)pageRecord);
}
FrameId CtlPageGetPageFrame(FrameId frameId, unsigned pageCode) {
    return SendOut<FrameId>(frameId, 74, pageCode);
}
unsigned CtlPageGetPageCode(FrameId frameId, unsigned buttonCode) {
    return SendOut<unsigned>(frameId, 75, buttonCode);
}
unsigned CtlPageIsPageEnabled(FrameId frameId, unsigned pageCode) {
    return SendOut<unsigned>(frameId, 76, pageCode);
}
