// The drag frame: the one frame that follows the mouse during drag and drop.
#include <cmath>

#include "engine/frame/frmint.h"

namespace {

// Keeps at most one popup frame under the root and places it at the last finite mouse point less
// the grab offset. Begin, mouse moves, end and destruction all meet in s_dragFrame, which is null
// while nothing is dragged.
const unsigned DRAG_CHILD_CODE = (unsigned)-2;

Frame* s_dragFrame;
FrameVec2 s_dragOffset;  // the grab offset in root units
FrameVec2 s_mousePos = {0, 0};  // normalised

// With a root 800 wide, a mouse x of 0.5 and a grab offset of 10, x is 390.
FrameVec2 MousePoint() {
    FrameVec2 root = FrameGetRootSize();
    return {s_mousePos.x * root.x - s_dragOffset.x, s_mousePos.y * root.y - s_dragOffset.y};
}

}  // namespace

FrameId FrameDragBegin(unsigned style, FrameProc frameProc, uintptr_t param, FrameVec2 size, FrameVec2 grabOffset) {
    ASSERT_TEXT(frameProc && !s_dragFrame, "frameProc && !s_dragFrame");
    Frame* frame = FrameCreateRecord(FrameGetRoot(), style | FRAME_STYLE_POPUP, DRAG_CHILD_CODE, frameProc, param,
                                     nullptr);
    if (!frame)
        return 0;
    // Set before the activation, so that a close during it can clear the pointer and the check
    // below sees it.
    s_dragFrame = frame;
    s_dragOffset = grabOffset;
    frame->m_mouse.m_flags = 0;
    FrameRelationSetDragFrame(frame);
    FrameActivate(frame->Id());
    if (s_dragFrame != frame)
        return 0;  // its activation closed it
    FrameRectSetAnchored(frame, MousePoint(), size, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
    return frame->Id();
}

void FrameDragEnd() {
    Frame* frame = s_dragFrame;
    // Cleared before the close, so the frame's destruction finds no drag left to end.
    s_dragFrame = nullptr;
    if (frame)
        FrameCloseRecord(frame);
}

void FrameDragFrameOnMouseMove(float x, float y) {
    if (std::isinf(x) || std::isinf(y))
        return;
    s_mousePos = {x, y};
    if (s_dragFrame)
        FrameRectMoveTo(s_dragFrame, MousePoint());
}

void FrameDragFrameDestroyed(Frame* frame) {
    if (frame == s_dragFrame)
        s_dragFrame = nullptr;
}
