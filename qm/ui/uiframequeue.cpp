/*
 * Two frame procedures share this code: one places its children by the container's anchors, the
 * other uses it as base procedure and hands out turns. The queues stand in s_queues, sorted by
 * key, while a child window carries its turn number in its own user data, where UI_QUEUED_NONE
 * means it has no turn. Add creates a hidden window, numbers it and activates it if no other is
 * active; TakeOut ends a turn and lets ChooseNext pick the successor. s_active is shared by all
 * queues, so the paths that end a turn clear it before they choose again.
 */
#include "qm/ui/uiframequeue.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/ui.h"

namespace {

const unsigned DEFAULT_ITEM_STYLES = 0x300;

// --- placement container

void PlaceChildren(FrameId id, unsigned anchors, float width, float height) {
    for (FrameId child = FrameGetRelated(id, 1, 0); child; child = FrameGetRelated(id, 5, child)) {
        const FrameVec2 size = FrameMeasure(child, {width, height});
        // Left wins over right, and with neither the child is centred. In a width of 800 a child
        // 200 wide lands at 0, 600 or 300 respectively.
        const float x = (anchors & FRAME_ANCHOR_LEFT) ? 0 : (anchors & FRAME_ANCHOR_RIGHT) ? width - size.x
                                                                                           : (width - size.x) / 2;
        // The vertical axis starts at the bottom: a bottom anchor gives 0, a top anchor the height
        // less the child's own.
        const float y = (anchors & FRAME_ANCHOR_BOTTOM) ? 0 : (anchors & FRAME_ANCHOR_TOP) ? height - size.y
                                                                                          : (height - size.y) / 2;
        FrameSetRect(child, {x, y}, size);
    }
}

// --- frame queue

struct QueueEntry {
    FrameId queue;
    // Inverting the bits makes ascending order put high priorities first: priority 5 becomes
    // 0xFFFFFFFA and sorts ahead of priority 0, which becomes 0xFFFFFFFF.
    uint32_t key;  // NOT priority: higher priorities first
};
TArray<QueueEntry> s_queues;
FrameId s_active;
uint32_t s_sequence;

bool IsQueued(FrameId window) {
    return FrameGetUserData(window) != UI_QUEUED_NONE;
}

void Register(FrameId queue, uint32_t priority) {
    const uint32_t key = ~priority;
    if (!s_queues.Count())
        s_sequence = 0;
    // The search finds the first entry whose key is not below the new one, so a queue goes in
    // ahead of those with an equal key. That order has no effect on turns, as ChooseNext compares
    // turn numbers across the whole group.
    unsigned lo = 0, hi = s_queues.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (s_queues[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    s_queues.Insert(lo, QueueEntry{queue, key});
}

void Unregister(FrameId queue) {
    for (unsigned i = 0; i < s_queues.Count(); ++i) {
        if (s_queues[i].queue == queue) {
            s_queues.RemoveAt(i);
            return;
        }
    }
    ASSERT_TEXT(false, "ptr != term");
}

uint32_t NextTurn() {
    // After 0xFFFFFFFE comes 0, so a turn number can never equal UI_QUEUED_NONE and make a waiting
    // window look unqueued.
    s_sequence = s_sequence >= UI_QUEUED_NONE - 1 ? 0 : s_sequence + 1;
    return s_sequence;
}

void BroadcastShown(bool shown) {
    FrameBroadcast(UI_MSG_FRAME_QUEUE_SHOWN, (void*)(uintptr_t)shown, 0);
}

void Activate(FrameId window, FrameId queue) {
    // Set before any message goes out, so that a handler asking for the active window already gets
    // this one.
    s_active = window;
    FrameShow(window, true);
    FrameSendMsg(window, UI_QUEUED_MSG_SHOWN, nullptr, nullptr);
    BroadcastShown(true);
    // The handlers called above can change the frames, hence the test before the queue's layout is
    // touched.
    if (FrameIsValid(queue)) {
        FrameContentSizeChanged(queue);
        FrameInvalidateLayout(queue);
    }
}

void ChooseNext() {
    FrameId candidate = 0, candidateQueue = 0;
    for (unsigned i = 0; i < s_queues.Count(); ++i) {
        // Queues with equal keys compete as one group. The scan passes groups with nothing waiting
        // and stops at the first key change after a candidate was found; a candidate implies i is
        // at least 1, so i - 1 is in range.
        if (candidate && s_queues[i].key != s_queues[i - 1].key)
            break;
        const FrameId queue = s_queues[i].queue;
        for (FrameId child = FrameGetRelated(queue, 1, 0); child; child = FrameGetRelated(queue, 5, child)) {
            if (!IsQueued(child))
                continue;
            if (!candidate || FrameGetUserData(child) < FrameGetUserData(candidate)) {
                candidate = child;
                candidateQueue = queue;
            }
            break;  // only the first waiting window of a queue
        }
    }
    if (candidate)
        Activate(candidate, candidateQueue);
}

// Out of the queue; the next window's turn when this one was shown.
void TakeOut(FrameId window, bool hide) {
    // The turn number goes first, otherwise ChooseNext below could pick the same window again.
    FrameSetUserData(window, UI_QUEUED_NONE);
    if (hide) {
        FrameShow(window, false);
        BroadcastShown(false);
    }
    if (window == s_active) {
        s_active = 0;
        ChooseNext();
    }
}

// A hidden window is destroyed at once and gives up its turn through FRAME_NOTIFY_DESTROYING. A
// shown one is only taken out of the queue, and may clear the preset 1 to stay visible; if it has
// already left the queue nothing happens.
void Remove(FrameId window) {
    if (!FrameIsShown(window)) {
        FrameDestroy(window);
        return;
    }
    if (!IsQueued(window))
        return;
    uint32_t hide = 1;
    FrameSendMsg(window, UI_QUEUED_MSG_HIDE_QUERY, nullptr, &hide);
    FrameReorder(window, 1, 0);
    TakeOut(window, hide != 0);
}

FrameId Add(FrameId queue, const UiPlacementItem& item) {
    FrameId window = 0;
    // UiFrameQueueProc has no case for this message, so it falls through to the placement
    // container, which creates the frame and writes its id.
    FrameSendMsg(queue, UI_PLACEMENT_MSG_CREATE_ITEM, (void*)&item, &window);
    FrameShow(window, false);
    if (IsQueued(window))
        FrameSetUserData(window, NextTurn());
    if (s_active && FrameGetParent(s_active) == queue)
        FrameSendMsg(s_active, UI_QUEUED_MSG_WAITING, nullptr, nullptr);
    // A window that left the queue while it was made (nothing to show) takes no turn.
    if (!s_active && IsQueued(window))
        Activate(window, queue);
    return window;
}

void OnWindowNotify(const FrameMsgHdr* hdr, const FrameMsgNotify& n) {
    const FrameId window = n.frameId;
    switch (n.notifyId) {
    case FRAME_NOTIFY_DESTROYING: {
        if (FrameIsDestroying(hdr->frameId)) {  // the queue goes with its windows
            // No successor is chosen here, since the siblings that could be picked are going too.
            FrameSetUserData(window, UI_QUEUED_NONE);
            if (window == s_active)
                s_active = 0;
            break;
        }
        TakeOut(window, true);
        if ((hdr->styles & UI_FRAME_QUEUE_STYLE_TRANSIENT) && FrameIsValid(hdr->frameId)) {
            // The dying window may still be listed among the children, so the queue also counts as
            // empty when that window is the first child and has no sibling after it.
            const FrameId first = FrameGetRelated(hdr->frameId, 1, 0);
            if (!first || (first == window && !FrameGetRelated(hdr->frameId, 5, window)))
                FrameDestroy(hdr->frameId);
        }
        break;
    }
    case UI_QUEUED_NOTIFY_DONE: TakeOut(window, true); break;
    case UI_QUEUED_NOTIFY_LEAVE: TakeOut(window, false); break;
    // s_active stays as it is, so no other window comes up until this one leaves the queue.
    case UI_QUEUED_NOTIFY_HIDE:
        FrameShow(window, false);
        BroadcastShown(false);
        break;
    case UI_QUEUED_NOTIFY_REQUEUE:
        // Only a window that has left the queue and is not active may come back; it gets a fresh
        // number and so waits behind those already numbered.
        if (window != s_active && !IsQueued(window)) {
            FrameSetUserData(window, NextTurn());
            FrameReorder(window, 1, 0);
            if (!s_active)
                ChooseNext();
        }
        break;
    case UI_QUEUED_NOTIFY_IS_ACTIVE:
        ASSERT_TEXT(n.notifyData, "isActive");
        *(uint32_t*)n.notifyData = window == s_active;
        break;
    case UI_QUEUED_NOTIFY_LATER_QUEUED: {
        ASSERT_TEXT(n.notifyData, "isSiblingEnqueued");
        uint32_t queued = 0;
        for (FrameId s = FrameGetRelated(hdr->frameId, 5, window); s && !queued; s = FrameGetRelated(hdr->frameId, 5, s))
            queued = IsQueued(s);
        *(uint32_t*)n.notifyData = queued;
        break;
    }
    }
}

}  // namespace

int UiPlacementContainerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: FrameSetMouseFlags(id, 0, 0xFFFFFFFF); return 0;
    case FRAME_MSG_MOVED: {
        const FrameMsgMoved& moved = *(const FrameMsgMoved*)p1;
        const unsigned anchors = UiRectGetAnchorEdges(moved.position, moved.size, moved.parentSize, false);
        // The frame parameter holds the anchors last used, so a move that leaves them unchanged
        // costs no new layout.
        if (anchors != *hdr->param) {
            *hdr->param = anchors;
            FrameInvalidateLayout(id);
        }
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        PlaceChildren(id, (unsigned)*hdr->param, layout.clientWidth, layout.clientHeight);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        *m->result = {m->innerWidth, m->innerHeight};
        return 0;
    }
    case UI_PLACEMENT_MSG_CREATE_ITEM: {
        const UiPlacementItem& item = *(const UiPlacementItem*)p1;
        const FrameId frame = FrameCreate(id, item.styles ? item.styles : DEFAULT_ITEM_STYLES, item.childCode,
                                          item.proc, item.createParam);
        if (p2)
            *(FrameId*)p2 = frame;
        return 0;
    }
    case UI_PLACEMENT_MSG_DESTROY_ITEM: {
        const FrameId item = FrameGetChild(id, (unsigned)(uintptr_t)p1);
        ASSERT_TEXT(item, "itemFrame");
        FrameDestroy(item);
        return 0;
    }
    case UI_PLACEMENT_MSG_GET_ITEM:
        ASSERT_TEXT(p2, "itemFrame");
        *(FrameId*)p2 = FrameGetChild(id, (unsigned)(uintptr_t)p1);
        return 0;
    }
    return 0;
}

FrameId UiPlacementContainerCreateItem(FrameId container, unsigned styles, unsigned childCode, FrameProc proc,
                                       uintptr_t createParam) {
    const UiPlacementItem item = {styles, childCode, proc, createParam};
    FrameId frame = 0;
    FrameSendMsg(container, UI_PLACEMENT_MSG_CREATE_ITEM, (void*)&item, &frame);
    return frame;
}

FrameId UiPlacementContainerGetItem(FrameId container, unsigned childCode) {
    FrameId frame = 0;
    FrameSendMsg(container, UI_PLACEMENT_MSG_GET_ITEM, (void*)(uintptr_t)childCode, &frame);
    return frame;
}

int UiFrameQueueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    // Messages not answered below, such as layout and item creation, reach the container through
    // this base procedure.
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiPlacementContainerProc; return 0;
    case FRAME_MSG_CREATE: {
        const uint32_t* priority = *(const uint32_t* const*)p1;
        ASSERT_TEXT(priority, "priority");
        Register(id, *priority);
        FrameSetMouseFlags(id, 0, 0xFFFFFFFF);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        // The queue leaves the list before ChooseNext runs, so none of its own windows can be
        // chosen while it is being destroyed.
        Unregister(id);
        if (s_active && (!FrameIsValid(s_active) || FrameGetParent(s_active) == id)) {
            s_active = 0;
            ChooseNext();
        }
        return 0;
    case UI_FRAME_QUEUE_MSG_ADD: {
        const FrameId window = Add(id, *(const UiPlacementItem*)p1);
        if (p2)
            *(FrameId*)p2 = window;
        return 0;
    }
    case UI_FRAME_QUEUE_MSG_REMOVE:
        if (const FrameId window = FrameGetChild(id, (unsigned)(uintptr_t)p1))
            Remove(window);
        return 0;
    case UI_FRAME_QUEUE_MSG_GET: {
        const FrameId window = FrameGetChild(id, (unsigned)(uintptr_t)p1);
        ASSERT_TEXT(window && p2, "childFrame");
        *(FrameId*)p2 = window;
        return 0;
    }
    case UI_FRAME_QUEUE_MSG_CLEAR: FrameDestroyChildren(id); return 0;
    case FRAME_MSG_CHILD_NOTIFY: OnWindowNotify(hdr, *(const FrameMsgNotify*)p1); return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

FrameId UiFrameQueueGetActive() {
    return s_active;
}
