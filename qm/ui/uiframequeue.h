// The placement container keeps its children aligned to the screen edge it
// lies nearest to, so that a window moved near an edge grows away from it.
// The frame queue is a placement container whose children wait their turn:
// of all the windows of all frame queues exactly one is shown at a time, the
// highest priority first and, within a priority, the first queued.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Messages 70 and 75: an item to create; the output (p2) receives its frame id.
struct UiPlacementItem {
    unsigned styles;  // 0: 0x300
    unsigned childCode;
    FrameProc proc;
    uintptr_t createParam;
};
enum : unsigned {
    UI_PLACEMENT_MSG_CREATE_ITEM = 70,   // p1: const UiPlacementItem*, p2: FrameId*
    UI_PLACEMENT_MSG_DESTROY_ITEM = 71,  // p1: child code
    UI_PLACEMENT_MSG_GET_ITEM = 72,      // p1: child code, p2: FrameId*
};
int UiPlacementContainerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
FrameId UiPlacementContainerCreateItem(FrameId container, unsigned styles, unsigned childCode, FrameProc proc,
                                       uintptr_t createParam);
FrameId UiPlacementContainerGetItem(FrameId container, unsigned childCode);

// The frame queue. Create parameter: a pointer to its 32-bit priority. With
// style UI_FRAME_QUEUE_STYLE_TRANSIENT it destroys itself when its last
// window goes.
const unsigned UI_FRAME_QUEUE_STYLE_TRANSIENT = 0x1000;
enum : unsigned {
    UI_FRAME_QUEUE_MSG_CLEAR = 73,
    UI_FRAME_QUEUE_MSG_REMOVE = 74,  // p1: child code
    UI_FRAME_QUEUE_MSG_ADD = 75,     // p1: const UiPlacementItem*, p2: FrameId*
    UI_FRAME_QUEUE_MSG_GET = 77,     // p1: child code, p2: FrameId*
};
// What the queue sends its windows.
enum : unsigned {
    UI_QUEUED_MSG_SHOWN = 70,
    UI_QUEUED_MSG_HIDE_QUERY = 71,  // p2: uint32_t*, preset 1: hide me when taken out
    UI_QUEUED_MSG_WAITING = 72,     // another window joined the active window's queue
};
// What the windows tell their queue (FrameNotify).
enum : unsigned {
    UI_QUEUED_NOTIFY_DONE = 6,        // out of the queue and hidden
    UI_QUEUED_NOTIFY_LEAVE = 7,       // out of the queue, still visible
    UI_QUEUED_NOTIFY_HIDE = 8,        // hidden, still queued and active
    UI_QUEUED_NOTIFY_REQUEUE = 9,
    UI_QUEUED_NOTIFY_IS_ACTIVE = 10,  // data: uint32_t*
    UI_QUEUED_NOTIFY_LATER_QUEUED = 11,  // data: uint32_t*
};
// Broadcast when a queued window was shown (payload pointer 1) or hidden (0).
const unsigned UI_MSG_FRAME_QUEUE_SHOWN = 0x1000009a;
const uint32_t UI_QUEUED_NONE = 0xFFFFFFFF;  // a window's user data while it is not queued

int UiFrameQueueProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The window shown now, or 0.
FrameId UiFrameQueueGetActive();
