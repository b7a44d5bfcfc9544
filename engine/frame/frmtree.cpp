// The frame tree: child codes and names, child and depth order, popups and overlays.
#include "base/rtl/str.h"
#include "engine/frame/frmint.h"

namespace {

using CodeTable = THashTable<FrameCodeEntry, FrameCodeKey>;
// The first entry of the code table is the root frame.
CodeTable s_codeTable(&FrameCodeEntry::m_link);
// Keyed by parent and name hash. A frame has a separate entry and link for each of the two tables,
// so it can be in both at once.
CodeTable s_nameTable(&FrameCodeEntry::m_link);
// Back to front: the last popup is the active window.
TList<Frame> s_popupTable(FramePartOffset(&Frame::m_relation, &CFrameRelation::m_tableLink));
// Shares m_tableLink with the popup table, so a frame can be in one of the two at most, and a
// linked m_tableLink alone doesn't tell which.
TList<Frame> s_overlayTable(FramePartOffset(&Frame::m_relation, &CFrameRelation::m_tableLink));

// Must equal the constant of the same name in frmtip.cpp, as Activate knows the tip window by this
// code under the root.
const unsigned TIP_CHILD_CODE = (unsigned)-1;
// Not owned. FrameRelationDetach clears it when this popup leaves the table.
Frame* s_dragFrame;

}  // namespace

unsigned FrameCodeKey::GetHash() const {
    // Both members are widened to whole words so that no padding bytes, whose values are
    // undefined, enter the hash.
    uintptr_t words[2] = {(uintptr_t)m_parent, m_code};
    return HashData(words, sizeof(words));
}

// A linear walk, needed where the link's state can't say which table holds the frame.
static bool InList(const TList<Frame>& list, const Frame* frame) {
    for (Frame* node = list.Head(); node; node = list.Next(node)) {
        if (node == frame)
            return true;
    }
    return false;
}

// After every sibling whose layer is not above the frame's.
static void FileInDepthOrder(Frame* frame) {
    CFrameRelation& relation = frame->m_relation;
    TList<Frame>& depth = frame->Parent()->m_relation.m_depthList;
    // Taken out first, or the walk below could stop at the frame itself. With siblings at layers
    // 0, 0 and 2, a frame of layer 0 stops at the 2 and lands third.
    relation.m_depthLink.Unlink();
    Frame* before = depth.Head();
    while (before && before->m_relation.m_depthLayer <= relation.m_depthLayer)
        before = depth.Next(before);
    depth.Link(frame, LIST_LINK_BEFORE, before);
}

// Files a new frame under its parent, by code and, if it has one, by name. The link offsets come
// first because this frame's lists can't take children without them.
void FrameRelationInit(Frame* frame, Frame* parent, unsigned childCode, const wchar_t name[]) {
    CFrameRelation& relation = frame->m_relation;
    relation.m_childList.SetLinkOffset(FramePartOffset(&Frame::m_relation, &CFrameRelation::m_childLink));
    relation.m_depthList.SetLinkOffset(FramePartOffset(&Frame::m_relation, &CFrameRelation::m_depthLink));
    // Only the first frame may lack a parent: FrameGetRoot takes the head of the code table for
    // the root.
    ASSERT(parent || !s_codeTable.Head());
    relation.m_keyCode = {{parent, childCode}, {}, frame};
    relation.m_nameKey = {{parent, name ? StrHashI(name) : 0}, {}, frame};
    if (parent) {
        parent->m_relation.m_childList.Link(frame);
        FileInDepthOrder(frame);
    }
    s_codeTable.Insert(&relation.m_keyCode);
    // The first frame of a name under a parent keeps it. A later one with the same name is left
    // out of the table and isn't entered when the first goes away, so it is found by code only.
    if (name && !s_nameTable.Find(relation.m_nameKey.m_key))
        s_nameTable.Insert(&relation.m_nameKey);
}

// Tells the last popup in the table that it is inactive, moves the given one forward, then tells
// it that it is active. A frame outside the popup table, such as a root reached by FrameActivate,
// gets the messages but no move.
static void Activate(Frame* popup) {
    FrameId id = popup->Id();
    if (Frame* active = s_popupTable.Tail())
        CMsgSend(active, FRAME_MSG_ACTIVATE, (void*)0, nullptr);
    // The handler of the message above may have destroyed the popup, so its id is checked before
    // the pointer is used again.
    if (!CMsg::Validate(id))
        return;
    bool changed = false;
    // An overlay's link is set too, so the list itself must confirm that this is a popup.
    if (popup->m_relation.m_tableLink.IsLinked() && InList(s_popupTable, popup)) {
        Frame* root = FrameGetRoot();
        auto isTip = [root](const Frame* frame) {
            return frame->Parent() == root && frame->m_msg.m_childCode == TIP_CHILD_CODE;
        };
        // The old neighbours, kept to find out below whether the popup really moved; only then is
        // the render cache invalidated.
        Frame* oldNext = s_popupTable.Next(popup);
        Frame* oldPrev = s_popupTable.Prev(popup);
        if (isTip(popup)) {
            if (s_popupTable.Tail() != popup)
                s_popupTable.Link(popup);
        } else if (popup == s_dragFrame) {
            // In front of every ordinary window, behind the tip window.
            Frame* test = s_popupTable.Tail();
            while (test && (test == popup || isTip(test)))
                test = s_popupTable.Prev(test);
            s_popupTable.Link(popup, LIST_LINK_AFTER, test);
        } else {
            // Finds the foremost window that is neither the tip nor the dragged frame. With A, B,
            // drag, tip from back to front, activating A passes over tip and drag, stops at B and
            // gives B, A, drag, tip.
            Frame* test = s_popupTable.Tail();
            while (test && (test == popup || isTip(test) || test == s_dragFrame))
                test = s_popupTable.Prev(test);
            if (test)
                s_popupTable.Link(popup, LIST_LINK_AFTER, test);
            else
                s_popupTable.Link(popup, LIST_LINK_AFTER, nullptr);  // in front of nothing but the tip
        }
        changed = s_popupTable.Next(popup) != oldNext || s_popupTable.Prev(popup) != oldPrev;
    }
    CMsgSend(popup, FRAME_MSG_ACTIVATE, (void*)1, nullptr);
    // The handler above may have destroyed the popup, so from here on only the local flag is read.
    if (changed && FrameGetHooks().cacheInvalidate)
        FrameGetHooks().cacheInvalidate();
}

void FrameRelationSetDragFrame(Frame* frame) {
    s_dragFrame = frame;
}

// A frame with neither style goes into no table and is drawn as part of its parent's subtree.
void FrameRelationAttachPopup(Frame* frame) {
    unsigned style = frame->m_style;
    ASSERT_TEXT((style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)) != (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY),
                "A frame cannot be both a popup and an overlay.");
    if (style & FRAME_STYLE_POPUP) {
        s_popupTable.Link(frame);
        // Linked before this call, as Activate only moves popups that are already in the table.
        Activate(frame);
    } else if (style & FRAME_STYLE_OVERLAY) {
        s_overlayTable.Link(frame);
    }
}

// Takes a popup or overlay out of its table. When the foremost popup goes, the one behind it is
// activated first.
void FrameRelationDetach(Frame* frame) {
    if (!frame->m_relation.m_tableLink.IsLinked())
        return;  // a destruction from inside this one's handlers did it
    if (frame->m_style & FRAME_STYLE_POPUP) {
        ASSERT_TEXT(InList(s_popupTable, frame), "thisNode");
        if (s_popupTable.Tail() == frame) {
            if (Frame* behind = s_popupTable.Prev(frame)) {
                FrameId id = frame->Id();
                // The frame is still last in the table here, so it is the one told that it is
                // inactive.
                Activate(behind);
                // Handlers run by Activate may have destroyed the frame, in which case there is
                // nothing left to unlink.
                if (!CMsg::Validate(id))
                    return;
            }
        }
        frame->m_relation.m_tableLink.Unlink();
        if (frame == s_dragFrame)
            s_dragFrame = nullptr;
    } else if (frame->m_style & FRAME_STYLE_OVERLAY) {
        frame->m_relation.m_tableLink.Unlink();
    }
}

// Out of the parent's lists and both tables, so that the parent no longer finds it.
void FrameRelationUnlink(Frame* frame) {
    CFrameRelation& relation = frame->m_relation;
    relation.m_childLink.Unlink();
    relation.m_depthLink.Unlink();
    relation.m_tableLink.Unlink();
    relation.m_keyCode.m_link.Unlink();
    relation.m_nameKey.m_link.Unlink();
}

// The last step for a frame, after FrameRelationDetach and FrameRelationUnlink: the asserts demand
// that it has left its parent's lists and the popup and overlay tables. Children still in its own
// lists are only unlinked here, not destroyed.
void FrameRelationDestroy(Frame* frame) {
    CFrameRelation& relation = frame->m_relation;
    Frame* parent = relation.GetParent();
    ASSERT(!parent || !relation.m_childLink.IsLinked());
    ASSERT(!parent || !relation.m_depthLink.IsLinked());
    ASSERT(!InList(s_overlayTable, frame));
    ASSERT(!InList(s_popupTable, frame));
    relation.m_keyCode.m_link.Unlink();
    relation.m_nameKey.m_link.Unlink();
    relation.m_childList.UnlinkAll();
    relation.m_depthList.UnlinkAll();
}

// Relies on the root having been entered first in the code table, and asserts if there are no
// frames.
Frame* FrameGetRoot() {
    ASSERT(s_codeTable.Head());
    return s_codeTable.Head()->m_frame;
}

// Appends from back to front and keeps what the array already holds.
void FrameCollectPopups(TArray<Frame*>* array) {
    ASSERT(array);
    for (Frame* frame = s_popupTable.Head(); frame; frame = s_popupTable.Next(frame))
        array->Add(frame);
}

void FrameCollectOverlays(TArray<Frame*>* array) {
    ASSERT(array);
    for (Frame* frame = s_overlayTable.Head(); frame; frame = s_overlayTable.Next(frame))
        array->Add(frame);
}

// One undrawable ancestor is enough to make the frame invisible.
bool FrameRecordIsVisible(const Frame* frame) {
    for (; frame; frame = frame->Parent()) {
        if (frame->TestState(FRAME_STATE_UNDRAWABLE))
            return false;
    }
    return true;
}

// --- public forms

FrameId FrameGetRootId() {
    return FrameGetRoot()->Id();
}

FrameId FrameGetParent(FrameId frameId) {
    ASSERT(frameId);
    Frame* parent = FrameFromId(frameId)->Parent();
    return parent ? parent->Id() : 0;
}

FrameId FrameGetChild(FrameId parentId, unsigned childCode) {
    FrameCodeEntry* entry = s_codeTable.Find({FrameFromIdOrRoot(parentId), childCode});
    return entry ? entry->m_frame->Id() : 0;
}

// Only hashes are compared, so two names with the same hash under one parent count as the same
// name.
FrameId FrameFindByName(FrameId parentId, const wchar_t name[]) {
    ASSERT(name);
    Frame* frame = FrameFindChildByNameHash(FrameFromIdOrRoot(parentId), StrHashI(name));
    return frame ? frame->Id() : 0;
}

Frame* FrameFindChildByNameHash(Frame* parent, unsigned nameHash) {
    FrameCodeEntry* entry = s_nameTable.Find({parent, nameHash});
    return entry ? entry->m_frame : nullptr;
}

unsigned FrameGetChildCode(FrameId frameId) {
    ASSERT(frameId);
    return FrameFromId(frameId)->m_msg.m_childCode;
}

// Here frameId is the parent whose lists are read. In depth order, 0 is the first child, 7 the
// last, 2 the next after the sibling and 4 the one before it; in child order these are 1, 3, 5 and
// 6. Returns 0 at the end of a list.
FrameId FrameGetRelated(FrameId frameId, unsigned relation, FrameId siblingId) {
    ASSERT(frameId);
    CFrameRelation& rel = FrameFromId(frameId)->m_relation;
    Frame* sibling = siblingId ? FrameFromId(siblingId) : nullptr;
    Frame* result = nullptr;
    switch (relation) {
        case 0: result = rel.m_depthList.Head(); break;
        case 1: result = rel.m_childList.Head(); break;
        case 3: result = rel.m_childList.Tail(); break;
        case 7: result = rel.m_depthList.Tail(); break;
        case 2:
        case 4:
        case 5:
        case 6: {
            ASSERT(sibling);
            TList<Frame>& list = relation == 2 || relation == 4 ? rel.m_depthList : rel.m_childList;
            result = relation == 2 || relation == 5 ? list.Next(sibling) : list.Prev(sibling);
            break;
        }
        default:
            ASSERT_SWITCH_UNREACHED(relation);
    }
    return result ? result->Id() : 0;
}

// The sibling is required even for the relations that ignore it, since its layer is the one
// compared. With no related frame, layerChanged is false.
FrameId FrameGetRelatedLayer(FrameId frameId, unsigned relation, FrameId siblingId, bool* layerChanged) {
    ASSERT(siblingId);
    ASSERT(layerChanged);
    FrameId related = FrameGetRelated(frameId, relation, siblingId);
    *layerChanged = related && FrameFromId(related)->m_relation.m_depthLayer !=
                                   FrameFromId(siblingId)->m_relation.m_depthLayer;
    return related;
}

// A frame counts as its own ancestor; an otherId of 0 gives false.
bool FrameIsAncestor(FrameId frameId, FrameId otherId) {
    ASSERT(frameId);
    if (!otherId)
        return false;
    Frame* ancestor = FrameFromId(frameId);
    for (Frame* frame = FrameFromId(otherId); frame; frame = frame->Parent()) {
        if (frame == ancestor)
            return true;
    }
    return false;
}

void FrameSetDepthLayer(FrameId frameId, int layer) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    // An unchanged layer returns early, so the frame keeps its place among equals; filing it again
    // would move it past them.
    if (frame->m_relation.m_depthLayer == layer)
        return;
    frame->m_relation.m_depthLayer = layer;
    if (frame->Parent())
        FileInDepthOrder(frame);
    if (FrameGetHooks().cacheInvalidate)
        FrameGetHooks().cacheInvalidate();
}

// Moves the frame in the child order only. The depth order, which drawing follows, stays as it
// was. Values of where other than 0 and 1 do nothing.
void FrameReorder(FrameId frameId, unsigned where, FrameId siblingId) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    Frame* parent = frame->Parent();
    ASSERT(parent);
    Frame* sibling = siblingId ? FrameFromId(siblingId) : nullptr;
    ASSERT(!sibling || sibling->Parent() == parent);
    if (sibling == frame)
        return;
    TList<Frame>& list = parent->m_relation.m_childList;
    if (where == 0)
        list.Link(frame, LIST_LINK_AFTER, sibling);
    else if (where == 1)
        list.Link(frame, LIST_LINK_BEFORE, sibling);
}

// Climbs to the nearest popup, the frame itself included, or to the root if there is none.
void FrameActivate(FrameId frameId) {
    ASSERT(frameId);
    Frame* frame = FrameFromId(frameId);
    while (frame->Parent() && !(frame->m_style & FRAME_STYLE_POPUP))
        frame = frame->Parent();
    Activate(frame);
}

FrameId FrameGetActivePopup() {
    Frame* active = s_popupTable.Tail();
    return active ? active->Id() : 0;
}

// --- drawing order without the render cache: each frame before its children
// in depth order; the root's popups, back to front, after everything else,
// and the overlays last. Frames that are not drawn are left out.

static void CollectSubtree(Frame* frame, TArray<Frame*>* frames) {
    // Leaves out the whole subtree, not just this frame.
    if (frame->TestState(FRAME_STATE_UNDRAWABLE))
        return;
    frames->Add(frame);
    const TList<Frame>& depth = frame->m_relation.m_depthList;
    for (Frame* child = depth.Head(); child; child = depth.Next(child)) {
        // Popups and overlays are collected from their own tables later; following them here as
        // well would list them twice.
        if (!child->m_relation.m_tableLink.IsLinked())
            CollectSubtree(child, frames);
    }
}

void FrameCollectRenderOrder(TArray<Frame*>* frames) {
    ASSERT(frames);
    // A hook takes over the whole job, and none of the order below applies then.
    if (auto collect = FrameGetHooks().collectRenderOrder) {
        collect(frames);
        return;
    }
    Frame* root = FrameGetRoot();
    // An undrawable root hides the popups and overlays too.
    if (root->TestState(FRAME_STATE_UNDRAWABLE))
        return;
    // Starts at the root's children: the root itself is not put in the array.
    const TList<Frame>& depth = root->m_relation.m_depthList;
    for (Frame* child = depth.Head(); child; child = depth.Next(child)) {
        if (!child->m_relation.m_tableLink.IsLinked())
            CollectSubtree(child, frames);
    }
    for (Frame* popup = s_popupTable.Head(); popup; popup = s_popupTable.Next(popup))
        CollectSubtree(popup, frames);
    for (Frame* overlay = s_overlayTable.Head(); overlay; overlay = s_overlayTable.Next(overlay))
        CollectSubtree(overlay, frames);
}
