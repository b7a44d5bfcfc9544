// The non-client area: which element is pressed and which is under the
// mouse, moving by the title, resizing by borders and corners, the close box.
#include <algorithm>

#include "engine/frame/frmint.h"

namespace {

// The numbers matter beyond naming: IsSizing tests a range of them, Bit shifts by them and
// SetCursorKind indexes its table with them.
enum : unsigned {
    ELEMENT_CLOSE = 2,
    ELEMENT_UPPER_LEFT = 4,
    ELEMENT_UPPER_RIGHT = 5,
    ELEMENT_LOWER_RIGHT = 6,
    ELEMENT_LOWER_LEFT = 7,
    ELEMENT_UPPER = 8,
    ELEMENT_RIGHT = 9,
    ELEMENT_LOWER = 10,
    ELEMENT_LEFT = 11,
    ELEMENT_TITLE = 12,
};

// Compared with a squared distance, so no root is taken: a way of (3, 2) gives 13 and stays
// inside, (4, 1) gives 17 and starts the drag.
const float DEAD_ZONE_SQUARED = 16;  // 4 units
const float MIN_SIZE = 10;

// The one frame that s_click and s_track speak of; null when there is none. Down, Move and Up
// ignore other frames.
Frame* s_focus;
unsigned s_click;
unsigned s_track;
// Kept as a clamped fraction of the root, not in units; Motion scales the difference.
FrameVec2 s_press;
// Set once a drag has left the dead zone, so the begin message goes out once and an end message
// only after a begin.
bool s_tracking;
FrameVec2 s_sizeAtPress;
FrameVec2 s_originAtPress;  // x0 from the parent's left edge, y1 below its upper edge
unsigned s_cursorKind;

// Holds only while the eight borders and corners stay contiguous, 4 to 11; close and title lie
// outside.
bool IsSizing(unsigned element) {
    return element >= ELEMENT_UPPER_LEFT && element <= ELEMENT_LEFT;
}
// A corner answers true to two of these four tests, which is how ResizeStep changes both
// dimensions for it.
bool ChangesLeft(unsigned e) {
    return e == ELEMENT_UPPER_LEFT || e == ELEMENT_LOWER_LEFT || e == ELEMENT_LEFT;
}
bool ChangesRight(unsigned e) {
    return e == ELEMENT_UPPER_RIGHT || e == ELEMENT_LOWER_RIGHT || e == ELEMENT_RIGHT;
}
bool ChangesUpper(unsigned e) {
    return e == ELEMENT_UPPER_LEFT || e == ELEMENT_UPPER_RIGHT || e == ELEMENT_UPPER;
}
bool ChangesLower(unsigned e) {
    return e == ELEMENT_LOWER_RIGHT || e == ELEMENT_LOWER_LEFT || e == ELEMENT_LOWER;
}

// Shifting a 32-bit value by 32 or more is undefined, hence the test. Element 0, none, has a bit
// too: a click going from 0 to 2 gives 1 | 4 = 5.
unsigned Bit(unsigned element) {
    return element < 32 ? 1u << element : 0;
}

void SetElements(unsigned click, unsigned track, unsigned flagsWord) {
    if (click == s_click && track == s_track)
        return;
    unsigned changed = 0;
    if (click != s_click)
        changed |= Bit(s_click) | Bit(click);
    if (track != s_track)
        changed |= Bit(s_track) | Bit(track);
    // Stored before sending, so a handler that calls FrameGetNonclientElements already reads the
    // new pair.
    s_click = click;
    s_track = track;
    if (s_focus) {
        FrameMsgNonclient msg = {flagsWord, changed, click, track};
        CMsgSend(s_focus, FRAME_MSG_NONCLIENT, &msg, nullptr);
    }
}

void SetCursorKind(unsigned element) {
    // Indexed by element: opposite corners share a kind, as do opposite borders. The title, and
    // elements beyond the table, get 0.
    static const unsigned s_kinds[] = {0, 0, 0, 0, 5, 4, 5, 4, 3, 2, 3, 2, 0};
    unsigned kind = element < sizeof(s_kinds) / sizeof(s_kinds[0]) ? s_kinds[element] : 0;
    if (kind == s_cursorKind)
        return;
    s_cursorKind = kind;
    if (auto cursor = FrameGetHooks().nonclientCursor)
        cursor(kind);
}

FrameVec2 Clamped(const EventMouseData& evt) {
    return {std::clamp(evt.x, 0.0f, 1.0f), std::clamp(evt.y, 0.0f, 1.0f)};
}

// The mouse's way from the press in root units; y grows upward.
FrameVec2 Motion(const EventMouseData& evt) {
    FrameVec2 p = Clamped(evt), root = FrameGetRootSize();
    return {(p.x - s_press.x) * root.x, (p.y - s_press.y) * root.y};
}

// Applies only until the drag starts; afterwards the mouse may come back near the press and the
// frame still follows.
bool InDeadZone(FrameVec2 d) {
    return !s_tracking && d.x * d.x + d.y * d.y <= DEAD_ZONE_SQUARED;
}

// The maximum comes last and wins over both lower bounds: size 5 with minimum 10, defSize 20 and
// maxSize 15 goes 10, 20, 15. A defSize or maxSize of 0 sets no bound.
float Limit(float size, float minimum, float defSize, float maxSize) {
    size = std::max(size, minimum);
    if (defSize > 0)
        size = std::max(size, defSize);
    if (maxSize > 0)
        size = std::min(size, maxSize);
    return size;
}

// Each step starts from the size and origin at the press, not from the last step, so limits and
// rounding don't pile up during the drag.
void ResizeStep(Frame* frame, FrameVec2 d) {
    if (InDeadZone(d))
        return;
    unsigned e = s_click;
    FrameVec2 defSize = FrameRectGetDefSize(frame);
    FrameVec2 field = {(float)frame->m_rect.m_sizeField.width, (float)frame->m_rect.m_sizeField.height};
    float width = s_sizeAtPress.x, height = s_sizeAtPress.y;
    if (ChangesLeft(e) || ChangesRight(e))
        width = Limit(ChangesLeft(e) ? width - d.x : width + d.x, MIN_SIZE, defSize.x, field.x);
    // With y growing upward, the upper border gains height from a positive d.y and the lower one
    // from a negative d.y.
    if (ChangesUpper(e) || ChangesLower(e))
        height = Limit(ChangesUpper(e) ? height + d.y : height - d.y, MIN_SIZE, defSize.y, field.y);
    float x0 = s_originAtPress.x, top = s_originAtPress.y;
    // Shifts by the limited width, which pins the right edge: 100 wide dragged 95 to the right is
    // held at 10, so x0 moves 90, not 95.
    if (ChangesLeft(e))
        x0 -= width - s_sizeAtPress.x;
    if (ChangesUpper(e))
        top += s_sizeAtPress.y - height;
    if (!s_tracking) {
        s_tracking = true;
        // Taken before the message, whose handler may destroy the frame; afterwards only the id
        // can be checked.
        FrameId id = frame->Id();
        FrameSetState(frame, FRAME_STATE_SIZING, 0);
        CMsgSend(frame, FRAME_MSG_SIZE_BEGIN, nullptr, nullptr);
        if (!CMsg::Validate(id))
            return;
    }
    // Both y values count down from the parent's upper edge, so the lower edge is top + height.
    FrameRectSetPosition(frame, {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP, x0, top + height, x0 + width, top});
}

void MoveStep(Frame* frame, FrameVec2 d) {
    if (InDeadZone(d))
        return;
    if (!s_tracking) {
        s_tracking = true;
        FrameId id = frame->Id();
        FrameSetState(frame, FRAME_STATE_MOVING, 0);
        CMsgSend(frame, FRAME_MSG_MOVE_BEGIN, nullptr, nullptr);
        if (!CMsg::Validate(id))
            return;
    }
    // The origin's y counts downward but the motion's upward, hence the minus: 50 below the edge,
    // moved up by 20, becomes 30.
    FrameRectMoveFromTopLeft(frame, {s_originAtPress.x + d.x, s_originAtPress.y - d.y});
}

}  // namespace

void FrameNonclientSetFocus(Frame* frame) {
    if (s_focus == frame)
        return;
    // Must precede the switch: the message that clears the elements goes to s_focus, which is
    // still the old frame here.
    SetElements(0, 0, 0);
    s_focus = frame;
    s_tracking = false;
}

void FrameNonclientDown(Frame* frame, unsigned element, const EventMouseData& evt) {
    if (frame != s_focus || evt.button != 0 || evt.buttons != 1)
        return;
    s_press = Clamped(evt);
    s_tracking = false;
    if (IsSizing(element) || element == ELEMENT_TITLE) {
        s_originAtPress = FrameRectGetParentRelativeFromTop(frame);
        const FrameRect& r = frame->m_rect.m_frame;
        const FramePosition& p = frame->m_rect.m_position;
        s_sizeAtPress = {r.x1 - r.x0, r.y1 - r.y0};
        // Equal x0 and x1 mean the position holds no width of its own. Starting from 0 keeps it so
        // when only the height is dragged, instead of fixing the current width.
        if ((element == ELEMENT_UPPER || element == ELEMENT_LOWER) && p.x0 == p.x1)
            s_sizeAtPress.x = 0;
        if ((element == ELEMENT_RIGHT || element == ELEMENT_LEFT) && p.y0 == p.y1)
            s_sizeAtPress.y = 0;
    }
    if (element != ELEMENT_CLOSE && !IsSizing(element) && element != ELEMENT_TITLE)
        return;
    SetCursorKind(element);
    SetElements(element, element, evt.doubleClick);
}

void FrameNonclientMove(Frame* frame, unsigned element, const EventMouseData& evt) {
    if (frame != s_focus)
        return;
    FrameId id = frame->Id();
    unsigned track = s_click;
    // While sizing or moving, the pressed element stays the tracked one wherever the mouse goes.
    // With the close box pressed, tracking follows the mouse, so the frame learns when it leaves
    // the box.
    if (IsSizing(s_click)) {
        ResizeStep(frame, Motion(evt));
    } else if (s_click == ELEMENT_CLOSE) {
        track = element;
    } else if (s_click == ELEMENT_TITLE) {
        MoveStep(frame, Motion(evt));
    } else {
        SetCursorKind(element);
        track = element;
    }
    // The step's handlers may have destroyed the frame or moved the focus, and SetElements would
    // then write to another frame.
    if (CMsg::Validate(id) && s_focus == frame)
        SetElements(s_click, track, evt.doubleClick);
}

void FrameNonclientUp(Frame* frame, unsigned element, const EventMouseData& evt) {
    if (frame != s_focus)
        return;
    FrameId id = frame->Id();
    if (IsSizing(s_click) && s_tracking) {
        s_tracking = false;
        FrameSetState(frame, 0, FRAME_STATE_SIZING);
        // A press released inside the dead zone doesn't get here, having sent no begin.
        CMsgSend(frame, FRAME_MSG_SIZE_END, nullptr, nullptr);
    } else if (s_click == ELEMENT_CLOSE && element == ELEMENT_CLOSE) {
        if (FrameCloseRecord(frame))
            return;
    } else if (s_click == ELEMENT_TITLE && s_tracking) {
        s_tracking = false;
        FrameSetState(frame, 0, FRAME_STATE_MOVING);
        CMsgSend(frame, FRAME_MSG_MOVE_END, nullptr, nullptr);
    }
    if (!CMsg::Validate(id) || s_focus != frame)
        return;
    SetCursorKind(element);
    SetElements(0, element, evt.doubleClick);
}

void FrameNonclientRelease(Frame* frame) {
    // The focus has to be moved away before a frame is released, or s_focus would keep pointing at
    // it.
    ASSERT_TEXT(frame != s_focus, "this != s_focus");
}

void FrameGetNonclientElements(FrameId frameId, unsigned* clickElement, unsigned* trackElement) {
    ASSERT_TEXT(clickElement, "clickElement");
    ASSERT_TEXT(trackElement, "trackElement");
    bool tracked = s_focus && s_focus->Id() == frameId;
    *clickElement = tracked ? s_click : 0;
    *trackElement = tracked ? s_track : 0;
}
