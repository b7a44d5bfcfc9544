// The mouse: the frame under it, pressed buttons captured by the frame that
// got the press, hover, ephemeral pop-ups, and drag and drop.
#include <cmath>
#include <cstring>
#include <new>

#include "base/os/win32/core/exeheap.h"
#include "engine/frame/frmint.h"

namespace {

// The one hit test answer that gives a frame the mouse focus; other nonzero answers reach only the
// nonclient focus.
const unsigned ELEMENT_CLIENT = 1;
const unsigned FIRST_KEY_BUTTON = 3;
const unsigned BUTTON_KEY_BASE = 107;  // buttons from 3 up are keys button + 107

// The frame that gets mouse messages. Hovering sets it only when the hit is on the client element.
Frame* s_focus;
// The frame under the mouse whatever element was hit. It is frozen while buttons are held.
Frame* s_nonclientFocus;
// The innermost open pop-up. Outer ones are not stored: FrameMouseDestroy finds them by walking up
// the parents.
Frame* s_ephemeral;
// Non-null exactly while a drag is on; the other drag variables have meaning only then.
Frame* s_dragSource;
Frame* s_dragTarget;
unsigned s_dragButton;
unsigned s_dragFlags;
unsigned s_dragCode;
void* s_dragData;
// True when the data is a copy made by FrameDragStart, which EndDrag must free.
bool s_dragDataOwned;
// The target's answer to the drag. Target handlers write it through accepted.word, and the source
// is then given its value.
int s_accepted;
// Nowhere until the first move.
const EventMouseData NOWHERE = {EVENT_MOUSE_MOTION, 0, INFINITY, INFINITY, 0, 0};
EventMouseData s_current = NOWHERE;
// Set when frames change in ways that may put another frame under a mouse that has not moved;
// FrameMouseUpdateHover then looks again.
bool s_hoverDirty;
// Each press is in this list and in its frame's m_dispatchList, and FreePress takes it out of
// both.
TList<FrameMousePressNode> s_pressed(&FrameMousePressNode::m_listLink);

// Buttons 0, 1 and 2 give 1, 2 and 4. Higher buttons give 0, as the event functions turn them into
// keys.
unsigned ButtonMask(unsigned button) {
    return button < FIRST_KEY_BUTTON ? 1u << button : 0;
}

bool EnabledInTree(const Frame* frame) {
    return frame && FrameIsEnabledInTree(frame->Id());
}

// Events carry positions as fractions of the root: 0.5 on a root 1024 wide is 512.
FrameVec2 RootPoint(float x, float y) {
    FrameVec2 root = FrameGetRootSize();
    return {x * root.x, y * root.y};
}

// The event position in the frame's content coordinates.
FrameVec2 ContentPoint(const Frame* frame, const EventMouseData& evt) {
    FrameVec2 point = RootPoint(evt.x, evt.y);
    const FrameRect& client = frame->m_rect.m_client;
    point = {point.x - client.x0, point.y - client.y0};
    // Normalised frames see -1 to 1 across the client area. With a client from 100 to 300 and the
    // mouse at 250, 2 * 150 / 200 - 1 gives 0.5. An empty side gives 0 instead of a division by
    // zero.
    if (frame->m_style & FRAME_STYLE_NORMALISED) {
        float width = client.x1 - client.x0, height = client.y1 - client.y0;
        point.x = width ? 2 * point.x / width - 1 : 0;
        point.y = height ? 2 * point.y / height - 1 : 0;
    }
    return point;
}

// The topmost frame taking every input of the mask whose hit test answers an
// element; nothing below a modal frame is looked at.
Frame* UnderMouse(const EventMouseData& evt, unsigned mask, unsigned* element) {
    *element = 0;
    // Before the first move the position is infinite and no frame can be under it.
    if (std::isinf(evt.x) || std::isinf(evt.y))
        return nullptr;
    TArray<Frame*> frames;
    FrameCollectRenderOrder(&frames);
    TArray<FrameId> ids;
    for (Frame* frame : frames)
        ids.Add(frame->Id());  // hit tests may destroy frames
    FrameVec2 point = RootPoint(evt.x, evt.y);
    // Backwards through the render order, so that what is drawn last is asked first.
    for (unsigned i = ids.Count(); i--;) {
        if (!CMsg::Validate(ids[i]))
            continue;
        Frame* frame = FrameFromId(ids[i]);
        if ((frame->m_mouse.m_flags & mask) == mask) {
            unsigned hit = FrameRectHitTest(frame, point);
            // The hit test may destroy the frame that answers it. Such a hit is dropped and the
            // search goes on below.
            if (hit && CMsg::Validate(ids[i])) {
                *element = hit;
                return frame;
            }
            if (!CMsg::Validate(ids[i]))
                continue;
        }
        // Ends the search even when the modal frame itself did not take the input or was not hit.
        if (frame->m_style & FRAME_STYLE_MODAL)
            break;
    }
    return nullptr;
}

// The mouse focus (bit 0x40, message 35) and the drop target (0x80, message 39).
void SetSlot(Frame** slot, Frame* next, unsigned stateBit, unsigned msgId) {
    // Callers compare first; setting the same frame again would send it a false leave and enter.
    ASSERT_TEXT(*slot != next, "currFocus[0] != nextFocus");
    // The id is taken now because the old frame's handlers may destroy next, and the pointer could
    // not be checked afterwards.
    FrameId nextId = next ? next->Id() : 0;
    if (Frame* old = *slot) {
        *slot = nullptr;
        FrameSetState(old, 0, stateBit);
        CMsgSend(old, msgId, (void*)0, nullptr);
        if (*slot)
            return;  // a handler chose another
    }
    // When next died in the meantime the slot stays empty.
    if (!next || !CMsg::Validate(nextId))
        return;
    *slot = next;
    FrameSetState(next, stateBit, 0);
    CMsgSend(next, msgId, (void*)1, nullptr);
}

// The broadcast carries the new and the old id. The new one is read from s_focus after SetSlot, as
// a handler may have chosen another frame; the old one is sent as 0 if that frame is gone.
void SetMouseFocus(Frame* next) {
    FrameId oldId = s_focus ? s_focus->Id() : 0;
    SetSlot(&s_focus, next, FRAME_STATE_MOUSE_OVER, FRAME_MSG_MOUSE_OVER);
    FrameMsgHover hover = {s_focus ? s_focus->Id() : 0, CMsg::Validate(oldId) ? oldId : 0};
    FrameBroadcastInternal(FRAME_MSG_HOVER, &hover, nullptr);
    if (auto cursor = FrameGetHooks().cursorChanged)
        cursor(s_focus);
}

void SetNonclientFocus(Frame* next) {
    s_nonclientFocus = next;
    FrameNonclientSetFocus(next);
}

void Tip(Frame* frame, const EventMouseData& evt) {
    bool valid = !std::isinf(evt.x) && !std::isinf(evt.y);
    FrameTipActivate(frame, valid ? RootPoint(evt.x, evt.y) : FrameVec2{0, 0}, valid);
}

// The button state is read at the time of the call. After FreePress it no longer has the released
// button, which is what an up message should show.
FrameMsgMouse MouseMsg(const Frame* frame, const EventMouseData& evt, bool inside) {
    FrameVec2 point = ContentPoint(frame, evt);
    return {evt.button, evt.doubleClick & 1, point.x, point.y, inside, frame->m_mouse.m_buttonState, evt.modifiers};
}

FrameMsgDrag DragMsg(const Frame* frame, const EventMouseData& evt) {
    FrameVec2 point = ContentPoint(frame, evt);
    FrameMsgDrag msg = {point.x, point.y, s_dragCode, s_dragData, {}, evt.modifiers, evt.doubleClick & 1};
    return msg;
}

// Each frame that holds one of the buttons, once.
void CollectHolders(unsigned buttons, TArray<FrameId>* ids) {
    for (FrameMousePressNode* node = s_pressed.Head(); node; node = s_pressed.Next(node)) {
        if (!(node->frame->m_mouse.m_buttonState & buttons))
            continue;
        // Ids are collected instead of pointers, so that callers can check each one after earlier
        // handlers have run.
        FrameId id = node->frame->Id();
        bool seen = false;
        for (FrameId other : *ids)
            seen = seen || other == id;
        if (!seen)
            ids->Add(id);
    }
}

// A frame can hold two presses of one button if a release never came between them. The state bit
// is cleared only with the last: of two presses of button 0, the first call keeps bit 1 set and
// the second clears it.
void FreePress(FrameMousePressNode* node) {
    Frame* frame = node->frame;
    ASSERT_TEXT(frame->m_mouse.m_buttonState & (1u << node->button), "m_buttonState & (1 << evt.button)");
    // Unlinked before the scan below, or the node would count itself as still held.
    node->m_listLink.Unlink();
    node->m_frameLink.Unlink();
    bool stillHeld = false;
    for (FrameMousePressNode* other = frame->m_mouse.m_dispatchList.Head(); other;
         other = frame->m_mouse.m_dispatchList.Next(other))
        stillHeld = stillHeld || other->button == node->button;
    if (!stillHeld)
        frame->m_mouse.m_buttonState &= ~(1u << node->button);
    node->~FrameMousePressNode();
    FREE(node);
}

void EndDrag() {
    Frame* source = s_dragSource;
    void* data = s_dragData;
    bool owned = s_dragDataOwned;
    // Cleared before any message goes out, so that a cancel in the source's handler, or its
    // destruction there, does not end the same drag a second time.
    s_dragSource = nullptr;
    s_dragData = nullptr;
    s_dragDataOwned = false;
    if (source) {
        FrameMsgDrag msg = DragMsg(source, s_current);
        msg.accepted.value = s_accepted;
        CMsgSend(source, FRAME_MSG_DRAG_END, &msg, nullptr);
    }
    // The copy outlives the source's handler and is freed through the local pointer.
    if (owned)
        FREE(data);
    FrameDragEnd();
    if (s_dragTarget)
        SetSlot(&s_dragTarget, nullptr, FRAME_STATE_DRAG_HOVER, FRAME_MSG_DRAG_HOVER);
    // A drag looks for frames with the drop flag and hovering for those with the hover flag, so
    // another frame may now be the one under the mouse.
    s_hoverDirty = true;
}

// The drop on the drag button's release, or on its press with the flag.
bool DropCheck(const EventMouseData& evt, bool down) {
    // A false result lets the event go on as an ordinary press or release, for instance when
    // another button is used during the drag.
    if (down != ((s_dragFlags & FRAME_DRAG_DROP_ON_PRESS) != 0) || evt.button != s_dragButton)
        return false;
    s_accepted = 0;
    if (Frame* target = s_dragTarget) {
        FrameId id = target->Id();
        FrameMsgDrag msg = DragMsg(target, evt);
        msg.accepted.word = &s_accepted;
        // The target is asked again at the position of this event, since its last answer may be
        // for another place. The drop follows only if it accepts, still exists and the drag has
        // not been ended by its handler.
        CMsgSend(target, FRAME_MSG_DRAG_OVER, &msg, nullptr);
        if (s_accepted && CMsg::Validate(id) && s_dragSource) {
            msg = DragMsg(target, evt);
            msg.accepted.word = &s_accepted;
            CMsgSend(target, FRAME_MSG_DROP, &msg, nullptr);
        }
    }
    // The drag ends even when nothing accepted it; the source learns the outcome from s_accepted.
    EndDrag();
    return true;
}

void HoverUpdate(const EventMouseData& evt) {
    // Cleared first, so that a handler which changes frames can ask for another look.
    s_hoverDirty = false;
    unsigned element = 0;
    if (s_dragSource) {
        Frame* under = UnderMouse(evt, FRAME_MOUSE_DROP, &element);
        // Tips come before the enabled test, so a disabled frame can still show one.
        Tip(under, evt);
        if (under && !EnabledInTree(under))
            under = nullptr;
        if (under != s_dragTarget)
            SetSlot(&s_dragTarget, under, FRAME_STATE_DRAG_HOVER, FRAME_MSG_DRAG_HOVER);
        s_accepted = 0;
        if (Frame* target = s_dragTarget) {
            FrameMsgDrag msg = DragMsg(target, evt);
            msg.accepted.word = &s_accepted;
            CMsgSend(target, FRAME_MSG_DRAG_OVER, &msg, nullptr);
        }
        // Read again, as the target's handler may have ended the drag.
        if (Frame* source = s_dragSource) {
            FrameMsgDrag msg = DragMsg(source, evt);
            msg.accepted.value = s_accepted;
            CMsgSend(source, FRAME_MSG_DRAG_MOVE, &msg, nullptr);
        }
        return;
    }

    Frame* under = UnderMouse(evt, FRAME_MOUSE_HOVER, &element);
    Tip(under, evt);
    if (under && !EnabledInTree(under))
        under = nullptr;
    FrameId underId = under ? under->Id() : 0;
    // While a button is held neither focus moves. The frames holding a press get the moves even
    // when the mouse has left them, and the message says whether it is inside.
    if (evt.buttons) {
        TArray<FrameId> ids;
        CollectHolders(evt.buttons, &ids);
        for (FrameId id : ids) {
            if (!CMsg::Validate(id))
                continue;
            Frame* frame = FrameFromId(id);
            FrameMsgMouse msg = MouseMsg(frame, evt, id == underId);
            CMsgSend(frame, FRAME_MSG_MOUSE_MOVE, &msg, nullptr);
        }
    } else {
        if (under != s_nonclientFocus)
            SetNonclientFocus(under);
        Frame* focus = element == ELEMENT_CLIENT ? s_nonclientFocus : nullptr;
        if (focus != s_focus)
            SetMouseFocus(focus);
        // Read again after SetMouseFocus, whose handlers may have changed the focus or destroyed
        // the frame.
        if (Frame* frame = s_focus) {
            FrameMsgMouse msg = MouseMsg(frame, evt, true);
            CMsgSend(frame, FRAME_MSG_MOUSE_MOVE, &msg, nullptr);
        }
    }
    // Element 0 tells the frame that the mouse is not on it, which happens while a held button
    // keeps the focus in place.
    if (Frame* nonclient = s_nonclientFocus)
        FrameNonclientMove(nonclient, underId && nonclient->Id() == underId ? element : 0, evt);
}

bool IsAncestorOrSelf(const Frame* ancestor, const Frame* frame) {
    for (; frame; frame = frame->Parent()) {
        if (frame == ancestor)
            return true;
    }
    return false;
}

}  // namespace

// --- the mouse events

void FrameMouseOnDown(const EventMouseData& evt) {
    // Button 3 becomes key 110 and takes no part in the mouse focus or the press lists.
    if (evt.button >= FIRST_KEY_BUTTON) {
        FrameKeyOnDown({evt.button + BUTTON_KEY_BASE, 0, evt.modifiers});
        return;
    }
    if (s_dragSource && DropCheck(evt, true))
        return;

    unsigned element = 0;
    Frame* under = UnderMouse(evt, ButtonMask(evt.button), &element);
    FrameId underId = under ? under->Id() : 0;
    ASSERT_TEXT(!element || under, "underMouse");
    if (element) {
        // Activation runs handlers that may destroy the frame; the press then counts as one on
        // nothing.
        FrameActivate(underId);
        if (!CMsg::Validate(underId))
            under = nullptr, element = 0;
    }
    // A press outside the pop-up closes it. A press on the pop-up's direct parent does not, which
    // leaves the parent to decide.
    if (s_ephemeral && !IsAncestorOrSelf(s_ephemeral, under) && (!under || under != s_ephemeral->Parent())) {
        FrameDestroyRecord(s_ephemeral);
        if (under && !CMsg::Validate(underId))
            under = nullptr, element = 0;
    }
    // True only when no other mouse button is held. With button 0 down, pressing button 1 gives
    // buttons 3 against a mask of 2, so the second press goes to the frame that has the first.
    if (evt.buttons == ButtonMask(evt.button)) {
        if (under && !EnabledInTree(under))
            under = nullptr;
        if (under != s_nonclientFocus)
            SetNonclientFocus(under);
        Frame* focus = element == ELEMENT_CLIENT ? under : nullptr;
        if (focus != s_focus)
            SetMouseFocus(focus);
    }
    if (Frame* frame = s_focus) {
        FrameId id = frame->Id();
        auto* node = new (ALLOC(sizeof(FrameMousePressNode))) FrameMousePressNode;
        node->button = evt.button;
        node->frame = frame;
        // Recorded before the message: if the handler destroys the frame, ReleaseMouseState has to
        // find this press to undo it.
        s_pressed.Link(node);
        frame->m_mouse.m_dispatchList.Link(node);
        frame->m_mouse.m_buttonState |= 1u << evt.button;
        FrameMsgMouse msg = MouseMsg(frame, evt, true);
        CMsgSend(frame, FRAME_MSG_MOUSE_DOWN, &msg, nullptr);
        if (CMsg::Validate(id))
            FrameNotifyInternal(frame, FRAME_NOTIFY_CLICK, (uintptr_t)&msg, nullptr);
    }
    if (Frame* nonclient = s_nonclientFocus)
        FrameNonclientDown(nonclient, element, evt);
}

void FrameMouseOnUp(const EventMouseData& evt) {
    s_accepted = 0;
    if (evt.button >= FIRST_KEY_BUTTON) {
        FrameKeyOnUp({evt.button + BUTTON_KEY_BASE, 0, evt.modifiers});
        return;
    }
    if (s_dragSource && DropCheck(evt, false))
        return;

    unsigned element = 0;
    Frame* under = UnderMouse(evt, ButtonMask(evt.button), &element);
    FrameId underId = under ? under->Id() : 0;
    if (Frame* nonclient = s_nonclientFocus)
        FrameNonclientUp(nonclient, nonclient == under ? element : 0, evt);
    // Starts from the head after each message, since a handler may add or remove presses. Each
    // round frees its node before sending.
    for (;;) {
        FrameMousePressNode* node = s_pressed.Head();
        while (node && node->button != evt.button)
            node = s_pressed.Next(node);
        if (!node)
            break;
        Frame* frame = node->frame;
        FreePress(node);
        FrameMsgMouse msg = MouseMsg(frame, evt, underId && frame->Id() == underId);
        CMsgSend(frame, FRAME_MSG_MOUSE_UP, &msg, nullptr);
    }
}

void FrameMouseOnMove(const EventMouseData& evt) {
    if (auto moved = FrameGetHooks().cursorMoved)
        moved(evt.x, evt.y);
    FrameDragFrameOnMouseMove(evt.x, evt.y);
    HoverUpdate(evt);
    // Kept for later calls that have no event of their own. Handlers run by HoverUpdate above
    // still see the previous position here.
    s_current = evt;
}

void FrameMouseOnRelative(const EventMouseData& evt) {
    if (!evt.buttons)
        return;  // a replayed stream may carry one without a held button
    // A motion, not a place: it is scaled to the root size but not moved to the client origin or
    // normalised.
    FrameVec2 motion = RootPoint(evt.x, evt.y);
    TArray<FrameId> ids;
    CollectHolders(evt.buttons, &ids);
    for (FrameId id : ids) {
        if (!CMsg::Validate(id))
            continue;
        Frame* frame = FrameFromId(id);
        FrameMsgMouse msg = {evt.button, evt.doubleClick & 1, motion.x, motion.y, 0, frame->m_mouse.m_buttonState,
                             evt.modifiers};
        CMsgSend(frame, FRAME_MSG_MOUSE_DELTA, &msg, nullptr);
    }
}

void FrameMouseOnLeave() {
    // Only the mouse focus goes; the nonclient focus and the last position stay.
    if (s_focus)
        SetMouseFocus(nullptr);
}

void FrameMouseOnWheel(const EventMouseData& evt) {
    unsigned element = 0;
    Frame* under = UnderMouse(evt, FRAME_MOUSE_WHEEL, &element);
    // A disabled frame that takes the wheel swallows it; frames below are not tried.
    if (!under || !EnabledInTree(under))
        return;
    FrameMsgMouse msg = MouseMsg(under, evt, true);
    CMsgSend(under, FRAME_MSG_MOUSE_WHEEL, &msg, nullptr);
}

void FrameMouseMarkHover() {
    s_hoverDirty = true;
}

void FrameMouseUpdateHover() {
    if (s_hoverDirty)
        HoverUpdate(s_current);
}

// One key press does one thing: it ends the drag if there is one, otherwise it closes the pop-up.
// The result says whether the key was used.
bool FrameMouseCancelByKey() {
    if (s_dragSource) {
        s_accepted = 0;
        EndDrag();
        return true;
    }
    if (s_ephemeral) {
        FrameDestroyRecord(s_ephemeral);
        return true;
    }
    return false;
}

// --- the frame's life

void FrameMouseCreated(Frame* frame) {
    s_hoverDirty = true;
    if (!(frame->m_style & FRAME_STYLE_EPHEMERAL))
        return;
    FrameId id = frame->Id();
    // A pop-up opened inside the current one leaves it open, to be found again through the
    // parents. Any other closes it first, and that may destroy the new frame too.
    if (s_ephemeral && !IsAncestorOrSelf(s_ephemeral, frame)) {
        FrameDestroyRecord(s_ephemeral);
        if (!CMsg::Validate(id))
            return;
    }
    s_ephemeral = frame;
}

// Its presses end with message 44, its drag ends, and it leaves every slot.
static void ReleaseMouseState(Frame* frame) {
    // Each step below can run handlers that destroy the frame, so its id is checked after each one
    // before the pointer is used again.
    FrameId id = frame->Id();
    while (FrameMousePressNode* node = frame->m_mouse.m_dispatchList.Head()) {
        EventMouseData evt = s_current;
        evt.button = node->button;
        FreePress(node);
        FrameMsgMouse msg = MouseMsg(frame, evt, false);
        CMsgSend(frame, FRAME_MSG_MOUSE_UP, &msg, nullptr);
        if (!CMsg::Validate(id))
            return;
    }
    if (frame == s_dragSource) {
        s_accepted = 0;
        EndDrag();
        if (!CMsg::Validate(id))
            return;
    }
    if (frame == s_dragTarget) {
        SetSlot(&s_dragTarget, nullptr, FRAME_STATE_DRAG_HOVER, FRAME_MSG_DRAG_HOVER);
        if (!CMsg::Validate(id))
            return;
    }
    if (frame == s_focus) {
        SetMouseFocus(nullptr);
        if (!CMsg::Validate(id))
            return;
    }
    if (frame == s_nonclientFocus)
        SetNonclientFocus(nullptr);
}

void FrameMouseDestroy(Frame* frame) {
    s_hoverDirty = true;
    if (frame == s_ephemeral) {
        Frame* ancestor = frame->Parent();
        while (ancestor && !(ancestor->m_style & FRAME_STYLE_EPHEMERAL))
            ancestor = ancestor->Parent();
        // The slot passes to the nearest enclosing pop-up, or becomes null, before handlers run in
        // ReleaseMouseState.
        s_ephemeral = ancestor;
    }
    ReleaseMouseState(frame);
}

// The next frame system knows no pointer until its own first move: hovering
// this one's last position at its first render would deliver a move that no
// event brought, and that a playback of its events would not see.
void FrameMouseShutdown() {
    ASSERT(!s_focus && !s_nonclientFocus && !s_dragSource && !s_dragTarget);
    s_current = NOWHERE;
    s_hoverDirty = false;
}

// The last check before the frame goes: a slot or press still naming it would be left as a
// dangling pointer.
void FrameMouseRelease(Frame* frame) {
    ASSERT_TEXT(frame != s_dragSource, "Frame::FromMouse(this) != s_dragSource");
    ASSERT_TEXT(frame != s_dragTarget, "Frame::FromMouse(this) != s_dragTarget");
    ASSERT_TEXT(frame != s_ephemeral, "Frame::FromMouse(this) != s_ephemeral");
    ASSERT_TEXT(frame != s_focus, "Frame::FromMouse(this) != s_focus");
    ASSERT_TEXT(frame != s_nonclientFocus, "Frame::FromMouse(this) != s_nonclientFocus");
    ASSERT_TEXT(!frame->m_mouse.m_buttonState, "!m_buttonState");
    ASSERT_TEXT(!frame->m_mouse.m_dispatchList.Head(), "!m_dispatchList.Head()");
}

void FrameMouseStateChanged(Frame* frame, unsigned state, unsigned changed) {
    if (FrameDrawabilityChanged(state, changed))
        s_hoverDirty = true;
    // Only the change to disabled counts. Presses, drag and focus are given up at once, so the
    // frame does not keep the mouse while disabled.
    if ((changed & FRAME_STATE_DISABLED) && (state & FRAME_STATE_DISABLED))
        ReleaseMouseState(frame);
}

// --- public forms

unsigned FrameSetMouseFlags(FrameId frameId, unsigned setFlags, unsigned clearFlags) {
    ASSERT(frameId);
    unsigned& flags = FrameFromId(frameId)->m_mouse.m_flags;
    // Setting wins over clearing: a bit in both arguments ends up set. The result is the new
    // value.
    flags = setFlags | (flags & ~clearFlags);
    return flags;
}

FrameId FrameGetMouseOver() {
    return s_focus ? s_focus->Id() : 0;
}

bool FrameIsButtonDown(unsigned button) {
    return EventIsButtonDown(button);
}

// With bytes nonzero the data is copied and the drag owns the copy. With bytes 0 the pointer is
// passed on as it is, and what it points to must last as long as the drag.
void FrameDragStart(FrameId sourceFrameId, unsigned button, unsigned flags, unsigned code, void* data,
                    unsigned bytes) {
    ASSERT_TEXT(sourceFrameId, "sourceFrameId");
    if (s_dragSource) {
        s_accepted = 0;
        // A drag already on ends as refused first. Its source's handler may destroy the new
        // source, hence the check that follows.
        EndDrag();
        if (!CMsg::Validate(sourceFrameId))
            return;
    }
    s_dragButton = button;
    s_dragFlags = flags;
    s_dragCode = code;
    s_dragDataOwned = bytes != 0;
    if (bytes) {
        s_dragData = ALLOC(bytes);
        memcpy(s_dragData, data, bytes);
    } else {
        s_dragData = data;
    }
    s_accepted = -1;
    Frame* source = FrameFromId(sourceFrameId);
    s_dragSource = source;
    if (s_focus != source)
        SetMouseFocus(source);
    // Finds the target under the resting mouse at once, without waiting for a move.
    HoverUpdate(s_current);
}

void FrameDragCancel() {
    s_accepted = 0;
    if (s_dragSource)
        EndDrag();
}

void FrameCaptureMouse(unsigned button) {
    EventCaptureMouse(button);
}
