// Keyboard focus, the modal stack and the routing of keys and characters.
#include <new>

#include "base/os/win32/core/exeheap.h"
#include "engine/event/event.h"
#include "engine/frame/frmint.h"

namespace {

using KeyValue = THashKeyVal<unsigned>;

// The registrations of one key.
struct KeyEntry {
    KeyValue m_key;
    THashLink m_link;
    // May run empty: the entry stays in the table until FrameKeyShutdown. Each node also hangs in
    // its frame's m_registerList.
    TList<FrameKeyRegNode> m_list{&FrameKeyRegNode::m_keyLink};
};

// A key that is down and the frames its key-down reached.
struct KeyDownRecord {
    KeyValue m_key;
    THashLink m_link;
    // Empty when no frame took the key-down or the frames have been released since; the record
    // alone still marks the key as down.
    TList<FrameKeyDispatchNode> m_list{&FrameKeyDispatchNode::m_recordLink};
};

const unsigned CATCH_ALL = (unsigned)-1;
const unsigned REMAP_KEYS = 117;

// Null when nothing has the focus, and also while SetFocus tells the old frame that it lost it.
Frame* s_focus;
TArray<Frame*> s_modalStack;
// Runs parallel to s_modalStack, index by index, so both are added to and removed from together.
// An entry becomes null when its frame is destroyed.
TArray<Frame*> s_savedFocus;  // the focus when each modal frame was pushed
unsigned s_remapTable[REMAP_KEYS];
THashTable<KeyEntry, KeyValue> s_registerTable(&KeyEntry::m_link);
TList<FrameKeyRegNode> s_catchAllList(&FrameKeyRegNode::m_keyLink);
THashTable<KeyDownRecord, KeyValue> s_keysDown(&KeyDownRecord::m_link);
unsigned s_focusSerial;  // counts focus changes, to see a handler's
// The result of the last completed change, for an outer SetFocus that a handler's nested call
// overtook.
int s_focusResult;

// Fills the table with the identity during static initialisation, so no key is remapped until
// FrameSetKeyRemapTable is called.
const bool s_remapInit = [] {
    for (unsigned i = 0; i < REMAP_KEYS; ++i)
        s_remapTable[i] = i;
    return true;
}();

template <class T>
T* NewNode() {
    // The memory comes from ALLOC, so a node must go back through FreeNode, which runs the
    // destructor and then FREE; a plain delete would not match.
    return new (ALLOC(sizeof(T))) T;
}

template <class T>
void FreeNode(T* node) {
    node->~T();
    FREE(node);
}

Frame* ModalTop() {
    unsigned count = s_modalStack.Count();
    return count ? s_modalStack[count - 1] : nullptr;
}

bool Eligible(const Frame* frame) {
    if (!frame || !FrameRecordIsVisible(frame) || !FrameIsEnabledInTree(frame->Id()))
        return false;
    // The focus frame is exempt from the modal test below; any other frame must be the top modal
    // frame or a descendant of it.
    if (frame == s_focus)
        return true;
    const Frame* top = ModalTop();
    if (!top)
        return true;
    for (; frame; frame = frame->Parent()) {
        if (frame == top)
            return true;
    }
    return false;
}

// Whether the candidate is drawn after the best.
bool DrawnLater(const Frame* candidate, const Frame* best) {
    TArray<Frame*> frames;
    FrameCollectRenderOrder(&frames);
    // The list runs back to front, so the walk from its end meets the frame drawn later first. A
    // candidate that is not in the list never wins.
    for (unsigned i = frames.Count(); i--;) {
        if (frames[i] == candidate)
            return true;
        if (frames[i] == best)
            return false;
    }
    return false;
}

bool Better(const Frame* best, unsigned bestFlags, const Frame* candidate, unsigned candidateFlags,
            unsigned key) {
    // The tests run from strongest to weakest and the first that tells the two apart decides. A
    // null or ineligible best loses to any eligible candidate.
    if (!Eligible(candidate))
        return false;
    if (!Eligible(best))
        return true;
    // Only flags that differ can decide. For keys 32 to 43 a registration beats the plain focus,
    // which competes with flags 0, before precedence and focus are looked at; for other keys the
    // focus wins unless the registration has FRAME_KEY_PRECEDENCE.
    unsigned diff = bestFlags ^ candidateFlags;
    if (key >= 32 && key <= 43 && (diff & FRAME_KEY_REGISTERED))
        return candidateFlags & FRAME_KEY_REGISTERED;
    if (diff & FRAME_KEY_PRECEDENCE)
        return candidateFlags & FRAME_KEY_PRECEDENCE;
    if (best == s_focus)
        return false;
    if (candidate == s_focus)
        return true;
    // A registration for exact modifiers beats one that takes any.
    if (diff & FRAME_KEY_ANY_MODIFIERS)
        return !(candidateFlags & FRAME_KEY_ANY_MODIFIERS);
    // Draw order comes last, as it collects the whole render order for one comparison. Two
    // registrations of the same frame tie here, and the one found first stays.
    return candidate != best && DrawnLater(candidate, best);
}

bool ModifiersMatch(const FrameKeyRegNode* node, unsigned modifiers) {
    if (node->flags & FRAME_KEY_ANY_MODIFIERS)
        return true;
    unsigned required = 0;
    if (node->flags & FRAME_KEY_ALT)
        required |= EVENT_MOD_ALT;
    if (node->flags & FRAME_KEY_CTRL)
        required |= EVENT_MOD_CTRL;
    if (node->flags & FRAME_KEY_SHIFT)
        required |= EVENT_MOD_SHIFT;
    if (node->key < 3)
        required |= 1u << node->key;  // the modifier key itself is held
    // Equality, not a subset: a registration with only FRAME_KEY_CTRL does not match while Ctrl
    // and Shift are both held. For key 1 without flags, required is 1 << 1 = 2, the key's own bit.
    return modifiers == required;
}

// The best registration for key as it competes for ruleKey.
const FrameKeyRegNode* BestRegistration(unsigned key, unsigned modifiers, unsigned ruleKey) {
    // key picks the list, ruleKey only steers Better. If key 50 is remapped to 35, the list of 35
    // is searched, but the rule for keys 32 to 43 stays off because 50 was pressed.
    KeyEntry* entry = s_registerTable.Find(KeyValue(key));
    if (!entry)
        return nullptr;
    const FrameKeyRegNode* best = nullptr;
    for (const FrameKeyRegNode* node = entry->m_list.Head(); node; node = entry->m_list.Next(node)) {
        ASSERT_TEXT(node->key == key, "regNode->key == key");
        if (!ModifiersMatch(node, modifiers))
            continue;
        if (Better(best ? best->frame : nullptr, best ? best->flags : 0, node->frame, node->flags, ruleKey))
            best = node;
    }
    return best;
}

void UnlinkDispatch(FrameKeyDispatchNode* node) {
    node->m_recordLink.Unlink();
    node->m_frameLink.Unlink();
    FreeNode(node);
}

// Key-ups for every key still dispatched to the frame; stops when it dies.
void ReleaseDispatched(Frame* frame) {
    // The id is taken first because a key-up handler may destroy the frame, after which only the
    // id can be checked. The head is read anew on each round since a handler may also change the
    // list.
    FrameId id = frame->Id();
    while (FrameKeyDispatchNode* node = frame->m_key.m_dispatchList.Head()) {
        ASSERT_TEXT(node->frame == frame, "node->frame == frame");
        FrameMsgKey msg = {node->key, 0, 0};
        // Unlinked before the send, so a nested release cannot deliver the same key-up twice. The
        // KeyDownRecord stays, and the real key-up later finds nothing left for this frame.
        UnlinkDispatch(node);
        CMsgSend(frame, FRAME_MSG_KEY_UP, &msg, nullptr);
        if (!CMsg::Validate(id))
            return;
    }
}

void FreeRegistrations(Frame* frame) {
    // m_registerList holds both the per-key registrations and the catch-all one, so this ends a
    // FrameCaptureKeys too.
    while (FrameKeyRegNode* node = frame->m_key.m_registerList.Head()) {
        node->m_keyLink.Unlink();
        node->m_frameLink.Unlink();
        FreeNode(node);
    }
}

int SetFocus(Frame* frame) {
    if (frame == s_focus)
        return 0;
    // Refused without touching the current focus. Only visibility counts here; Eligible tests the
    // enabled state and the modal stack when keys are routed.
    if (frame && !FrameRecordIsVisible(frame))
        return 0;
    FrameId id = frame ? frame->Id() : 0;
    int result = 0;
    if (Frame* old = s_focus) {
        // Cleared before any message, so a handler that sets the focus itself runs a complete
        // change of its own. Example: the serial goes to 8 here, the handler focuses another frame
        // and makes it 9, and the mismatch below stops this call from overriding that choice.
        s_focus = nullptr;
        unsigned serial = ++s_focusSerial;
        FrameSetState(old, 0, FRAME_STATE_FOCUS);
        result = CMsgSend(old, FRAME_MSG_FOCUS, (void*)0, nullptr);
        if (serial != s_focusSerial)
            return s_focusResult;  // a handler moved the focus itself
        // The handler may have destroyed the frame that was to get the focus; then nothing has it.
        if (id && !CMsg::Validate(id))
            return 0;
    }
    if (frame) {
        // Set before the message, so the handler already sees itself as the focus. The frame's
        // answer is returned; when the focus is only cleared, the old frame's answer is.
        s_focus = frame;
        ++s_focusSerial;
        FrameSetState(frame, FRAME_STATE_FOCUS, 0);
        result = CMsgSend(frame, FRAME_MSG_FOCUS, (void*)1, nullptr);
    }
    s_focusResult = result;
    return result;
}

void RemoveFrameNodes(Frame* frame, unsigned key, bool (*match)(const FrameKeyRegNode*, unsigned), unsigned flags) {
    TList<FrameKeyRegNode>& list = frame->m_key.m_registerList;
    FrameKeyRegNode* node = list.Head();
    while (node) {
        // Read before the node may be freed.
        FrameKeyRegNode* next = list.Next(node);
        if (node->key == key && match(node, flags)) {
            node->m_keyLink.Unlink();
            node->m_frameLink.Unlink();
            FreeNode(node);
        }
        node = next;
    }
}

void LinkNode(Frame* frame, TList<FrameKeyRegNode>* keyList, unsigned key, unsigned flags) {
    FrameKeyRegNode* node = NewNode<FrameKeyRegNode>();
    node->key = key;
    node->flags = flags;
    node->frame = frame;
    // Every registration sits in two lists: the key's, for routing, and the frame's, for cleanup.
    // Whoever frees the node must unlink both.
    keyList->Link(node);
    frame->m_key.m_registerList.Link(node);
}

}  // namespace

// --- routing of the key events

void FrameKeyOnDown(const FrameMsgKey& event) {
    // A cancel that the mouse part uses up leaves no record, so its key-up is ignored as well.
    if (event.key == FRAME_KEY_CANCEL && FrameMouseCancelByKey())
        return;
    KeyDownRecord* record = s_keysDown.Find(KeyValue(event.key));
    if (!event.repeat) {
        // A second press without a key-up between them is dropped; repeats pass and reuse the
        // record.
        if (record)
            return;
        record = NewNode<KeyDownRecord>();
        record->m_key = KeyValue(event.key);
        s_keysDown.Insert(record);
    }

    // The focus is the default target, and a registration has to beat it.
    Frame* target = s_focus;
    unsigned flags = 0;
    unsigned delivered = event.key;
    if (const FrameKeyRegNode* node = BestRegistration(event.key, event.modifiers, event.key)) {
        if (Better(target, 0, node->frame, node->flags, event.key)) {
            target = node->frame;
            flags = node->flags;
        }
    }
    // Keys from REMAP_KEYS up have no table slot and stand for themselves.
    unsigned remapped = event.key < REMAP_KEYS ? s_remapTable[event.key] : event.key;
    if (remapped != event.key) {
        const FrameKeyRegNode* node = BestRegistration(remapped, event.modifiers, event.key);
        // The remapped registration must beat the winner so far, so a tie goes to the key as
        // pressed. Example: with s_remapTable[20] = 30, a win here delivers 30, while the record
        // stays under 20, where the key-up will look for it.
        if (node && Better(target, flags, node->frame, node->flags, event.key)) {
            target = node->frame;
            flags = node->flags;
            delivered = remapped;
        }
    }
    if (!target)
        return;
    // Repeats go to the focus, or to a registration that asked for them with FRAME_KEY_REPEATS.
    if (event.repeat && target != s_focus && !(flags & FRAME_KEY_REPEATS))
        return;
    // Linked before the send: if the handler destroys the target, FrameKeyDestroy finds the node
    // and removes it. Repeats add none, so one press gives one key-up.
    if (!event.repeat && record) {
        FrameKeyDispatchNode* node = NewNode<FrameKeyDispatchNode>();
        node->key = delivered;
        node->flags = flags;
        node->frame = target;
        record->m_list.Link(node);
        target->m_key.m_dispatchList.Link(node);
    }
    FrameMsgKey msg = {delivered, event.repeat, event.modifiers};
    CMsgSend(target, FRAME_MSG_KEY_DOWN, &msg, nullptr);
}

void FrameKeyOnUp(const FrameMsgKey& event) {
    KeyDownRecord* record = s_keysDown.Find(KeyValue(event.key));
    if (!record)
        return;
    s_keysDown.Unlink(record);  // a handler's new press of the key starts a new record
    // The head is read again each time because a handler may destroy other frames in the record,
    // which takes their nodes out. The key sent is the one stored at key-down, so a remap table
    // changed meanwhile does no harm.
    while (FrameKeyDispatchNode* node = record->m_list.Head()) {
        Frame* frame = node->frame;
        FrameMsgKey msg = {node->key, event.repeat, event.modifiers};
        UnlinkDispatch(node);
        CMsgSend(frame, FRAME_MSG_KEY_UP, &msg, nullptr);
    }
    FreeNode(record);
}

void FrameKeyOnChar(const FrameMsgKey& event) {
    const FrameKeyRegNode* best = nullptr;
    for (const FrameKeyRegNode* node = s_catchAllList.Head(); node; node = s_catchAllList.Next(node)) {
        ASSERT_TEXT(node->key == CATCH_ALL, "regNode->key == (unsigned)-1");
        if (Better(best ? best->frame : nullptr, best ? best->flags : 0, node->frame, node->flags, CATCH_ALL))
            best = node;
    }
    FrameMsgKey msg = event;
    if (best) {
        // A capturing frame uses up the character even when it does not want repeats; the focus
        // does not get it instead.
        if (!event.repeat || (best->flags & FRAME_KEY_REPEATS))
            CMsgSend(best->frame, FRAME_MSG_CHAR, &msg, nullptr);
        return;
    }
    // The focus gets characters only while some key is dispatched to it. When another frame's
    // registration took the key-down and the focus holds no other key, the character is dropped.
    if (Eligible(s_focus) && s_focus->m_key.m_dispatchList.Head())
        CMsgSend(s_focus, FRAME_MSG_CHAR, &msg, nullptr);
}

void FrameKeyOnImeChar(const FrameMsgKey& event) {
    FrameMsgKey msg = event;
    // IME characters skip the catch-all registrations and need no dispatched key.
    if (Eligible(s_focus))
        CMsgSend(s_focus, FRAME_MSG_CHAR, &msg, nullptr);
}

// --- the frame's life

void FrameKeyCreated(Frame* frame) {
    if (!(frame->m_style & FRAME_STYLE_MODAL))
        return;
    s_modalStack.Add(frame);
    // Saved before the focus is cleared, or null would be restored later.
    s_savedFocus.Add(s_focus);
    SetFocus(nullptr);
}

void FrameKeyDestroy(Frame* frame) {
    FrameId id = frame->Id();
    if (frame->m_style & FRAME_STYLE_MODAL) {
        ASSERT_TEXT(s_modalStack.Count(), "s_modalStack.Count()");
        // Searched from the top, since a modal frame below it can be destroyed first. If nothing
        // matches, index wraps to (unsigned)-1, which the assert catches.
        unsigned index = s_modalStack.Count();
        while (index-- && s_modalStack[index] != frame) {
        }
        ASSERT_TEXT(index != (unsigned)-1, "index != (unsigned)-1");
        Frame* saved = s_savedFocus[index];
        // Off both stacks before SetFocus, so its handlers already see the modal stack without
        // this frame.
        s_modalStack.RemoveAt(index);
        s_savedFocus.RemoveAt(index);
        SetFocus(saved);
        if (!CMsg::Validate(id))
            return;
    }
    // A saved focus that cannot take the focus back leaves it here: clear it.
    if (s_focus == frame) {
        SetFocus(nullptr);
        if (!CMsg::Validate(id))
            return;
    }
    // Other modal frames may have saved this frame as their focus; a stale pointer would be handed
    // to SetFocus when they close.
    for (Frame*& saved : s_savedFocus) {
        if (saved == frame)
            saved = nullptr;
    }
    // Registrations go first, so the handlers of the key-ups below cannot route a new key here
    // through an old one.
    FreeRegistrations(frame);
    ReleaseDispatched(frame);
}

void FrameKeyRelease(Frame* frame) {
    ASSERT_TEXT(frame != s_focus, "Frame::FromKey(this)!= s_focus");
    ASSERT_TEXT(!frame->m_key.m_dispatchList.Head(), "!m_dispatchList.Head()");
    ASSERT_TEXT(!frame->m_key.m_registerList.Head(), "!m_registerList.Head()");
}

void FrameKeyStateChanged(Frame* frame, unsigned state, unsigned changed) {
    const unsigned HIDING = FRAME_STATE_UNDRAWABLE;
    // state ^ changed is the state before the change. Only a step between no HIDING bit and at
    // least one counts; adding a bit to one already set would not.
    bool hidingChanged = (changed & HIDING) && !(state & HIDING) != !((state ^ changed) & HIDING);
    // Tests the focus, not the frame that changed, since they may be different frames.
    if (hidingChanged && s_focus && !FrameRecordIsVisible(s_focus))
        SetFocus(nullptr);
    // A frame that becomes disabled gets its key-ups at once instead of keeping keys pressed.
    if ((changed & FRAME_STATE_DISABLED) && (state & FRAME_STATE_DISABLED) && CMsg::Validate(frame->Id()))
        ReleaseDispatched(frame);
}

void FrameKeyShutdown() {
    ASSERT(!s_focus && !s_modalStack.Count());
    s_savedFocus.Clear();
    s_modalStack.Clear();
    // Drops the records without sending key-ups.
    while (KeyDownRecord* record = s_keysDown.Head()) {
        while (FrameKeyDispatchNode* node = record->m_list.Head())
            UnlinkDispatch(node);
        s_keysDown.Unlink(record);
        FreeNode(record);
    }
    while (KeyEntry* entry = s_registerTable.Head()) {
        // Destroyed frames have freed their registrations, so an entry with nodes means a frame
        // outlived the key part.
        ASSERT(!entry->m_list.Head());
        s_registerTable.Unlink(entry);
        FreeNode(entry);
    }
}

// --- public forms

int FrameSetFocus(FrameId frameId) {
    // Id 0 clears the focus.
    return SetFocus(frameId ? FrameFromId(frameId) : nullptr);
}

FrameId FrameGetFocus() {
    return s_focus ? s_focus->Id() : 0;
}

void FrameRegisterKey(FrameId frameId, unsigned key, unsigned flags) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    KeyEntry* entry = s_registerTable.Find(KeyValue(key));
    if (!entry) {
        entry = NewNode<KeyEntry>();
        entry->m_key = KeyValue(key);
        s_registerTable.Insert(entry);
    }
    for (FrameKeyRegNode* node = frame->m_key.m_registerList.Head(); node;
         node = frame->m_key.m_registerList.Next(node)) {
        // Nothing is added for an identical registration, or when the frame already takes the key
        // with any modifiers, even if the other flags differ.
        if (node->key == key &&
            (node->flags == (flags | FRAME_KEY_REGISTERED) || (node->flags & FRAME_KEY_ANY_MODIFIERS)))
            return;
    }
    // Taking any modifiers replaces all the frame's narrower registrations of this key.
    if (flags & FRAME_KEY_ANY_MODIFIERS)
        RemoveFrameNodes(frame, key, [](const FrameKeyRegNode*, unsigned) { return true; }, 0);
    LinkNode(frame, &entry->m_list, key, flags | FRAME_KEY_REGISTERED);
}

void FrameUnregisterKey(FrameId frameId, unsigned key, unsigned flags) {
    ASSERT_TEXT(frameId, "frameId");
    // The flags must equal those given at registration: one made with FRAME_KEY_CTRL |
    // FRAME_KEY_REPEATS is not removed by FRAME_KEY_CTRL alone. Keys already dispatched still get
    // their key-up.
    RemoveFrameNodes(
        FrameFromId(frameId), key,
        [](const FrameKeyRegNode* node, unsigned wanted) { return (node->flags & ~FRAME_KEY_REGISTERED) == wanted; },
        flags);
}

void FrameUnregisterAllKeys(FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    FreeRegistrations(FrameFromId(frameId));
}

void FrameCaptureKeys(FrameId frameId, unsigned flags) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    // A frame has at most one catch-all registration; a new capture replaces the old one and its
    // flags.
    RemoveFrameNodes(frame, CATCH_ALL, [](const FrameKeyRegNode*, unsigned) { return true; }, 0);
    LinkNode(frame, &s_catchAllList, CATCH_ALL, flags);
}

void FrameReleaseKeys(FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    RemoveFrameNodes(FrameFromId(frameId), CATCH_ALL, [](const FrameKeyRegNode*, unsigned) { return true; }, 0);
}

void FrameGetKeyRemapTable(unsigned count, unsigned table[]) {
    ASSERT_TEXT(count == REMAP_KEYS, "count == arrsize(s_remapTable)");
    for (unsigned i = 0; i < REMAP_KEYS; ++i)
        table[i] = s_remapTable[i];
}

void FrameSetKeyRemapTable(unsigned count, const unsigned table[]) {
    ASSERT_TEXT(count == REMAP_KEYS, "count == arrsize(s_remapTable)");
    for (unsigned i = 0; i < REMAP_KEYS; ++i)
        s_remapTable[i] = table[i];
    // Sent after the copy, so handlers that read the table get the new one.
    FrameBroadcastInternal(FRAME_MSG_KEY_REMAP, nullptr, nullptr);
}

bool FrameKeyToOsKey(unsigned engineKey, unsigned* enumIndex, unsigned* osKey) {
    ASSERT_TEXT(enumIndex, "enumIndex");
    ASSERT_TEXT(osKey, "osKey");
    // Start with *enumIndex at 0 and call until false; each call goes on behind the last match. If
    // only slots 5 and 9 hold the key, the calls give 5 (index 6), 9 (index 10), then false.
    for (unsigned i = *enumIndex; i < REMAP_KEYS; ++i) {
        if (s_remapTable[i] == engineKey) {
            *osKey = i;
            *enumIndex = i + 1;
            return true;
        }
    }
    *enumIndex = REMAP_KEYS;
    return false;
}

bool FrameIsKeyDown(unsigned key) {
    return EventIsKeyDown(key);
}

bool FrameGetAsyncKeyState(unsigned key) {
    return EventGetAsyncKeyState(key);
}
