// Frame ids, class stacks, message delivery, notifications and broadcasts.
#include <algorithm>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/pool.h"
#include "engine/frame/frmint.h"

namespace {

// Marks the entry of a frame that has been released but whose id is not yet free again. It is only
// compared with, never followed.
Frame* const RELEASED = (Frame*)~(uintptr_t)0;

// Entry 0 is never a frame.
TArray<Frame*> s_refArray;
// The id freed last is reused first.
TArray<FrameId> s_freeIds;
// Ids wait here until FrameIdsRecycle, so that an id held by running code does not suddenly name a
// new frame.
TArray<FrameId> s_releasedIds;
unsigned s_liveCount;

// Every procedure that has received FRAME_MSG_CLASS_INIT, sorted by address.
TArray<FrameProc> s_knownProcs;

// One for each message id, made at the first registration. It stays when its list empties and goes
// only in FrameBroadcastShutdown.
struct BroadcastRecord {
    THashKeyVal<unsigned> m_key;
    THashLink m_link;
    TList<FrameBroadcastNode> m_list;
};
HASHTABLE_DECLARE(BroadcastRecord, THashKeyVal<unsigned>, m_link) s_broadcasts;
CFixedPool s_broadcastPool;
unsigned s_broadcastBytes;  // of the broadcast being delivered

}  // namespace

static int CallProc(FrameProc proc, const FrameMsgHdr& hdr, void* p1, void* p2) {
    return proc(&hdr, p1, p2);
}

// Messages 4, 5 and 6 go to a procedure without a frame.
static int SendToProc(FrameProc proc, unsigned msgId, void* p1) {
    // The frame id is 0, so a procedure that passes such a message on to FrameCallBaseProc just
    // gets 0 back.
    FrameMsgHdr hdr = {0, msgId, nullptr, 0, 0, 0};
    return CallProc(proc, hdr, p1, nullptr);
}

static void KnowProc(FrameProc proc) {
    FrameProc* end = s_knownProcs.Term();
    FrameProc* at = std::lower_bound(s_knownProcs.Ptr(), end, proc, [](FrameProc a, FrameProc b) {
        return (uintptr_t)a < (uintptr_t)b;
    });
    if (at != end && *at == proc)
        return;
    // Inserted before the message is sent, so that a handler which creates frames of its own class
    // does not cause a second init.
    s_knownProcs.Insert((unsigned)(at - s_knownProcs.Ptr()), proc);
    SendToProc(proc, FRAME_MSG_CLASS_INIT, nullptr);
}

// Id 0 fails as well: its entry is null, or the array is still empty.
bool CMsg::Validate(FrameId id) {
    if (id >= s_refArray.Count())
        return false;
    Frame* frame = s_refArray[id];
    return frame && frame != RELEASED;
}

Frame* FrameFromId(FrameId id) {
    ASSERT(CMsg::Validate(id));
    return s_refArray[id];
}

Frame* FrameGetRecord(FrameId id) {
    ASSERT(id);
    return FrameFromId(id);
}

Frame* FrameFromIdOrRoot(FrameId id) {
    return id ? FrameFromId(id) : FrameGetRoot();
}

unsigned FrameLiveCount() {
    return s_liveCount;
}

FrameId FrameIdAlloc(Frame* frame) {
    ASSERT(frame);
    // The null put in first takes entry 0, so the first frame gets id 1.
    if (!s_refArray.Count())
        s_refArray.Add(nullptr);
    FrameId id;
    if (s_freeIds.Count()) {
        id = s_freeIds.Pop();
        s_refArray[id] = frame;
    } else {
        id = s_refArray.Add(frame);
    }
    ++s_liveCount;
    frame->m_msg.m_frameId = id;
    return id;
}

// From here on an old id can name a new frame, so code that holds ids across this call can no
// longer rely on Validate.
void FrameIdsRecycle() {
    for (FrameId id : s_releasedIds) {
        ASSERT(s_refArray[id]);
        s_refArray[id] = nullptr;
        s_freeIds.Add(id);
    }
    s_releasedIds.Clear();
}

void FrameMsgRelease(Frame* frame) {
    CMsg& msg = frame->m_msg;
    ASSERT(CMsg::Validate(msg.m_frameId));
    s_refArray[msg.m_frameId] = RELEASED;
    s_releasedIds.Add(msg.m_frameId);
    // The node's destructor takes it out of both its lists, which moves the head on. Only then may
    // its memory go back to the pool.
    while (FrameBroadcastNode* node = msg.m_broadcasts.Head()) {
        node->~FrameBroadcastNode();
        s_broadcastPool.Free(node);
    }
    msg.m_classes.Clear();
    ASSERT(s_liveCount);
    // Procedures hear the exit only when no frame is left. The array is kept by address, so they
    // go from the highest address down and not in reverse order of use. A frame made later starts
    // again with an init.
    if (--s_liveCount)
        return;
    // The last frame is gone: every procedure used says goodbye, last first.
    while (s_knownProcs.Count()) {
        FrameProc proc = s_knownProcs.Pop();
        ASSERT(proc);
        SendToProc(proc, FRAME_MSG_CLASS_EXIT, nullptr);
    }
    s_knownProcs.Clear();
}

// --- delivery

static int SendToClass(Frame* frame, unsigned index, unsigned msgId, void* p1, void* p2) {
    FrameClass& entry = frame->m_msg.m_classes[index];
    FrameMsgHdr hdr = {frame->Id(), msgId, &entry.param, frame->m_style, entry.flags, index};
    return CallProc(entry.proc, hdr, p1, p2);
}

int CMsgSend(Frame* frame, unsigned msgId, void* p1, void* p2) {
    ASSERT(msgId != FRAME_MSG_CREATE);
    ASSERT(msgId != FRAME_MSG_DESTROY);
    TArray<FrameClass>& classes = frame->m_msg.m_classes;
    // Only the topmost dispatchable class gets the message; lower ones see it when that class
    // calls FrameCallBaseProc. During destruction the upper classes have lost the flag, so the
    // message goes to the next one down.
    for (unsigned index = classes.Count(); index--;) {
        const FrameClass& entry = classes[index];
        if (entry.proc && (entry.flags & CLASS_FLAG_DISPATCHABLE))
            return SendToClass(frame, index, msgId, p1, p2);
    }
    return 0;
}

// The header's reserved field is the index of the calling class, and the search starts just below
// it: from 2 it tries 1, then 0. Entries without a procedure are skipped, and the dispatchable
// flag is not tested.
int FrameCallBaseProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    FrameId id = hdr->frameId;
    if (!id || id >= s_refArray.Count() || !s_refArray[id])
        return 0;
    // The frame was released while its handler was running; -1 tells this apart from the 0 for no
    // base.
    if (s_refArray[id] == RELEASED)
        return -1;
    // Create and destroy are sent to each class in turn by the loops below, so passing them down
    // as well would deliver them twice.
    if (hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY)
        return (int)hdr->msgId;
    Frame* frame = FrameFromId(id);
    ASSERT(frame);
    TArray<FrameClass>& classes = frame->m_msg.m_classes;
    ASSERT(hdr->reserved < classes.Count());
    for (unsigned index = hdr->reserved; index--;) {
        FrameClass& entry = classes[index];
        if (!entry.proc)
            continue;
        FrameMsgHdr base = {id, hdr->msgId, &entry.param, hdr->styles, entry.flags, index};
        return CallProc(entry.proc, base, p1, p2);
    }
    return 0;
}

int FrameSendMsg(FrameId frameId, unsigned msgId, void* p1, void* p2) {
    ASSERT(frameId);
    ASSERT(msgId >= FRAME_MSG_EX);
    return CMsgSend(FrameFromId(frameId), msgId, p1, p2);
}

// --- class stacks

void FrameClassesBuild(Frame* frame, FrameProc proc, uintptr_t createParam, TArray<uintptr_t>* createParams) {
    // Starts at the most derived procedure and asks each for its base. If D names B and B names
    // none, D and then B are added, and the reversal puts B at 0 and D at 1. The info holds a
    // pointer to the frame's style, so a class can change it before creation.
    Frame* parent = frame->Parent();
    FrameMsgClassInfo info = {parent ? parent->Id() : 0, &frame->m_style, createParam, nullptr, 0, 0};
    TArray<FrameClass>& classes = frame->m_msg.m_classes;
    unsigned flags = 0;
    while (proc) {
        KnowProc(proc);
        classes.Add({proc, 0, flags});
        createParams->Add(info.createParam);
        // Reset for each procedure, so one that does not fill in a base ends the chain.
        info.baseProc = nullptr;
        info.baseFlags = 0;
        // A class that does not set a parameter for its base passes on its own.
        info.baseParam = info.createParam;
        SendToProc(proc, FRAME_MSG_CLASS_INFO, &info);
        ASSERT(!(info.baseFlags & CLASS_FLAG_DISPATCHABLE));
        ASSERT(info.baseProc != proc);
        flags = info.baseFlags;
        proc = info.baseProc;
        info.createParam = info.baseParam;
    }
    // Both arrays are turned, as FrameClassesCreate pairs them by index.
    std::reverse(classes.begin(), classes.end());
    std::reverse(createParams->begin(), createParams->end());
}

void FrameClassesCreate(Frame* frame, TArray<uintptr_t>* createParams) {
    // A class pushed by a create handler has had its own create message.
    for (unsigned index = 0; index < createParams->Count(); ++index) {
        FrameClass& entry = frame->m_msg.m_classes[index];
        FrameMsgHdr hdr = {frame->Id(), FRAME_MSG_CREATE, &entry.param, frame->m_style, entry.flags, 0};
        // Set just before the class's own create, base classes first. Messages sent while it is
        // being created reach this class, but not those above it.
        entry.flags |= CLASS_FLAG_DISPATCHABLE;
        CallProc(entry.proc, hdr, &(*createParams)[index], nullptr);
    }
}

void FrameClassesDestroy(Frame* frame) {
    FrameId id = frame->Id();
    // The most derived class goes first, so its handler can still use its bases.
    for (unsigned index = frame->m_msg.m_classes.Count(); index--;) {
        if (!CMsg::Validate(id))
            return;
        // The class stops taking messages as its destroy begins, so that a
        // destruction started again from its handler does not destroy it twice.
        FrameClass& entry = frame->m_msg.m_classes[index];
        if (!entry.proc || !(entry.flags & CLASS_FLAG_DISPATCHABLE))
            continue;
        FrameMsgHdr hdr = {id, FRAME_MSG_DESTROY, &entry.param, frame->m_style, entry.flags, 0};
        entry.flags &= ~CLASS_FLAG_DISPATCHABLE;
        CallProc(entry.proc, hdr, nullptr, nullptr);
    }
}

// Puts a class into an existing slot. A previous class there gets its destroy message first; one
// pushed by FramePushClass finds the slot empty and skips that.
static unsigned FillClass(Frame* frame, unsigned index, FrameProc proc, unsigned flags) {
    FrameClass* entry = &frame->m_msg.m_classes[index];
    if (entry->proc) {
        FrameMsgHdr hdr = {frame->Id(), FRAME_MSG_DESTROY, &entry->param, frame->m_style, entry->flags, index};
        CallProc(entry->proc, hdr, nullptr, nullptr);
        // Fetched again by index after the call, because the handler may have pushed a class and
        // so moved the array.
        entry = &frame->m_msg.m_classes[index];
    }
    entry->proc = proc;
    entry->flags = flags | CLASS_FLAG_DISPATCHABLE;
    KnowProc(proc);
    // Classes added to a living frame get a create parameter of 0.
    uintptr_t createParam = 0;
    entry = &frame->m_msg.m_classes[index];
    FrameMsgHdr hdr = {frame->Id(), FRAME_MSG_CREATE, &entry->param, frame->m_style, entry->flags, index};
    int result = CallProc(proc, hdr, &createParam, nullptr);
    frame->m_msg.m_classes[index].flags |= CLASS_FLAG_DISPATCHABLE;
    return (unsigned)result;
}

unsigned FramePushClass(FrameId frameId, FrameProc proc, unsigned flags) {
    ASSERT(frameId);
    ASSERT(proc);
    Frame* frame = FrameFromId(frameId);
    unsigned index = frame->m_msg.m_classes.Add({nullptr, 0, 0});
    FillClass(frame, index, proc, flags);
    return index;
}

// Nothing is shifted: the class at index is replaced. Its param must already be 0, because the new
// class takes over the same field.
void FrameInsertClass(FrameId frameId, unsigned index, FrameProc proc, unsigned flags) {
    ASSERT(frameId);
    ASSERT(proc);
    Frame* frame = FrameFromId(frameId);
    TArray<FrameClass>& classes = frame->m_msg.m_classes;
    ASSERT(index < classes.Count());
    ASSERT(!classes[index].param);
    FillClass(frame, index, proc, flags);
}

void FramePopClass(FrameId frameId, unsigned index) {
    ASSERT(frameId);
    TArray<FrameClass>& classes = FrameFromId(frameId)->m_msg.m_classes;
    // Only the top class can go, so the indexes of the others stay valid. No destroy message is
    // sent from here.
    ASSERT(index == classes.Count() - 1);
    classes.Pop();
}

bool FrameHasClass(FrameId frameId, FrameProc proc) {
    ASSERT(frameId);
    for (const FrameClass& entry : FrameFromId(frameId)->m_msg.m_classes) {
        if (entry.proc == proc)
            return true;
    }
    return false;
}

void FrameModifyClassFlags(FrameId frameId, FrameProc proc, unsigned setFlags, unsigned clearFlags) {
    ASSERT(frameId);
    ASSERT_TEXT(proc, "subclassFrameProc");
    // The dispatchable flag belongs to creation and destruction alone; changing it here would
    // upset which class gets messages.
    ASSERT(!(setFlags & CLASS_FLAG_DISPATCHABLE));
    ASSERT(!(clearFlags & CLASS_FLAG_DISPATCHABLE));
    for (FrameClass& entry : FrameFromId(frameId)->m_msg.m_classes) {
        if (entry.proc == proc)
            entry.flags = setFlags | (entry.flags & ~clearFlags);
    }
}

// --- notifications

int FrameNotifyInternal(Frame* child, unsigned notifyId, uintptr_t notifyParam, void* notifyData) {
    Frame* parent = child->Parent();
    if (!parent)
        return 0;
    FrameId childId = child->Id();
    FrameMsgNotify notify = {childId, child->m_msg.m_childCode, notifyId, notifyParam, notifyData, 0};
    // The child's own classes see the notification first and can stop it by setting handled, which
    // they reach through the last argument.
    CMsgSend(child, FRAME_MSG_NOTIFY, &notify, &notify.handled);
    if (!CMsg::Validate(childId) || notify.handled)
        return 0;
    // The parent is read again, not taken from above, as the handler may have changed it.
    return CMsgSend(child->Parent(), FRAME_MSG_CHILD_NOTIFY, &notify, nullptr);
}

int FrameNotify(FrameId childId, unsigned notifyId, uintptr_t notifyParam, void* notifyData) {
    ASSERT(childId);
    ASSERT(notifyId >= FRAME_NOTIFY_EX);
    return FrameNotifyInternal(FrameFromId(childId), notifyId, notifyParam, notifyData);
}

// --- broadcasts

static BroadcastRecord* FindBroadcast(unsigned msgId) {
    // The table has no slots until the first registration, so a broadcast before that must not
    // search it.
    if (!s_broadcasts.SlotCount())
        return nullptr;
    return s_broadcasts.Find(THashKeyVal<unsigned>(msgId));
}

void FrameRegisterBroadcast(FrameId frameId, unsigned msgId) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    TList<FrameBroadcastNode>& mine = frame->m_msg.m_broadcasts;
    // A frame registers once for each message; a repeat is ignored, so it does not get the
    // broadcast twice.
    for (FrameBroadcastNode* node = mine.Head(); node; node = mine.Next(node)) {
        if (node->m_id == msgId)
            return;
    }
    BroadcastRecord* record = FindBroadcast(msgId);
    if (!record) {
        if (!s_broadcasts.SlotCount())
            s_broadcasts.Init(&BroadcastRecord::m_link);
        record = new (ALLOC(sizeof(BroadcastRecord))) BroadcastRecord;
        record->m_key.SetValue(msgId);
        // Nodes sit in two lists through two links. The list here must use m_idLink, or it would
        // disturb the frame's own list.
        record->m_list.SetLinkOffset(ListMemberOffset(&FrameBroadcastNode::m_idLink));
        s_broadcasts.Insert(record);
    }
    auto* node = new (s_broadcastPool.Alloc(sizeof(FrameBroadcastNode), "FrameBroadcastNode")) FrameBroadcastNode;
    node->m_frame = frame;
    node->m_id = msgId;
    record->m_list.Link(node);
    mine.Link(node);
}

void FrameUnregisterBroadcast(FrameId frameId, unsigned msgId) {
    ASSERT(frameId);
    TList<FrameBroadcastNode>& mine = FrameFromId(frameId)->m_msg.m_broadcasts;
    for (FrameBroadcastNode* node = mine.Head(); node; node = mine.Next(node)) {
        if (node->m_id == msgId) {
            node->~FrameBroadcastNode();
            s_broadcastPool.Free(node);
            // Returns at once: the node is gone and cannot lead to the next.
            return;
        }
    }
}

void FrameBroadcastInternal(unsigned msgId, void* p1, void* p2) {
    ASSERT(msgId != FRAME_MSG_CREATE);
    ASSERT(msgId != FRAME_MSG_DESTROY);
    BroadcastRecord* record = FindBroadcast(msgId);
    if (!record)
        return;
    // Frames registered during the delivery wait for the next broadcast; a
    // node unregistered before its turn leaves the private list with its frame.
    TList<FrameBroadcastNode> pending(&FrameBroadcastNode::m_idLink);
    // All nodes move to a private list, and each goes back just before its frame is called. The
    // handler may therefore unregister or destroy frames freely. With A, B and C registered, the
    // same broadcast sent again from A's handler reaches A but not B and C, which still wait in
    // the outer list.
    pending.Splice(&record->m_list, nullptr, nullptr);
    while (FrameBroadcastNode* node = pending.Head()) {
        ASSERT(node->m_id == record->m_key.GetValue());
        record->m_list.Link(node);
        CMsgSend(node->m_frame, msgId, p1, p2);
    }
}

void FrameBroadcast(unsigned msgId, void* data, unsigned bytes) {
    ASSERT(msgId >= FRAME_MSG_EX);
    // Saved and restored, so that a handler which broadcasts in turn does not leave its own size
    // behind for the outer delivery.
    const unsigned outer = s_broadcastBytes;
    s_broadcastBytes = bytes;
    FrameBroadcastInternal(msgId, data, nullptr);
    s_broadcastBytes = outer;
}

unsigned FrameGetBroadcastBytes() {
    return s_broadcastBytes;
}

// Runs after all frames are released: FrameMsgRelease has by then removed their nodes, as the
// assertion checks. The pool goes last, once no list uses its memory.
void FrameBroadcastShutdown() {
    while (BroadcastRecord* record = s_broadcasts.Head()) {
        ASSERT(!record->m_list.Head());
        s_broadcasts.Unlink(record);
        record->~BroadcastRecord();
        FREE(record);
    }
    s_broadcasts.Destroy();
    s_broadcastPool.Destroy();
}
