// The frame list and the selecting frame list.
#include "engine/controls/ctlframelist.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlinti.h"

namespace {

// Child-list relations of FrameGetRelated.
const unsigned FIRST_CHILD = 1, LAST_CHILD = 3, NEXT_CHILD = 5, PREV_CHILD = 6;
// With a sibling of 0 these reach the ends of the list: Move uses "after nothing" for the first
// place and "before nothing" for the last.
const unsigned REORDER_AFTER = 0, REORDER_BEFORE = 1;
const unsigned ITEM_STYLES = FRAME_STYLE_SIZE_NOTIFY | FRAME_STYLE_SIZE_PARENT;

// The record of one list frame, made and freed by Lifetime. A null layout or measure handler means
// the built-in stacking, and a null sort handler leaves items in child order.
struct FrameList {
    FrameId frameId = 0;
    CtlFrameListLayoutFunc layout = nullptr;
    CtlFrameListMeasureFunc measure = nullptr;
    CtlFrameListSortFunc m_sortHandler = nullptr;
};

// The selecting procedure's own record, separate from the FrameList record of the procedure below
// it. The code counts only while hasSelection is non-zero, because Clear drops the flag and leaves
// the old code in place.
struct Selecting {
    FrameId frameId = 0;
    unsigned hasSelection = 0;
    unsigned code = 0;
};

FrameId First(FrameId list) {
    return FrameGetRelated(list, FIRST_CHILD, 0);
}
FrameId Last(FrameId list) {
    return FrameGetRelated(list, LAST_CHILD, 0);
}
FrameId After(FrameId list, FrameId item) {
    return FrameGetRelated(list, NEXT_CHILD, item);
}
FrameId Before(FrameId list, FrameId item) {
    return FrameGetRelated(list, PREV_CHILD, item);
}

// Asserts when no item has the code but still returns 0, so callers test the result before using
// it.
FrameId ItemOf(FrameId list, unsigned code) {
    const FrameId item = FrameGetChild(list, code);
    ASSERT_TEXT(item, "itemFrameId");
    return item;
}

// The item in the relation to the sibling, optionally only among shown ones
// (the walk goes on in the relation's direction).
FrameId Related(FrameId list, unsigned relation, unsigned siblingCode, bool shownOnly) {
    FrameId item = 0;
    // The direction for skipping hidden items: PREV and LAST walk backward, the others forward.
    // With items A, B and C and B hidden, the shown item next to A is C.
    bool forward = true;
    switch (relation) {
    case CTL_FRAMELIST_RELATION_NEXT: {
        const FrameId sibling = FrameGetChild(list, siblingCode);
        ASSERT_TEXT(sibling, "siblingFrameId");
        item = sibling ? After(list, sibling) : 0;
        break;
    }
    case CTL_FRAMELIST_RELATION_PREV: {
        const FrameId sibling = FrameGetChild(list, siblingCode);
        ASSERT_TEXT(sibling, "siblingFrameId");
        item = sibling ? Before(list, sibling) : 0;
        forward = false;
        break;
    }
    case CTL_FRAMELIST_RELATION_FIRST: item = First(list); break;
    case CTL_FRAMELIST_RELATION_LAST:
        item = Last(list);
        forward = false;
        break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'msg.relation'"); return 0;
    }
    // Running off either end makes item 0, which ends the walk and is returned as "none".
    while (shownOnly && item && !FrameIsShown(item))
        item = forward ? After(list, item) : Before(list, item);
    return item;
}

// Either output may be left out. The list does not reserve code 0, so the frame id, not the code,
// tells a caller that nothing was found.
void Get(FrameId list, const CtlFrameListGet& msg, bool shownOnly) {
    const FrameId item = Related(list, msg.relation, msg.siblingCode, shownOnly);
    if (msg.frameId)
        *msg.frameId = item;
    if (msg.code)
        *msg.code = item ? FrameGetChildCode(item) : 0;
}

// The sort handler is not consulted, so a moved item keeps its new place only until a later sort
// or resort puts it back.
void Move(FrameId list, const CtlFrameListMove& msg) {
    const FrameId item = ItemOf(list, msg.code);
    if (!item)
        return;
    // Only NEXT and PREV need a sibling; for FIRST and LAST the caller's siblingCode is ignored.
    FrameId sibling = 0;
    if (msg.relation == CTL_FRAMELIST_RELATION_NEXT || msg.relation == CTL_FRAMELIST_RELATION_PREV) {
        sibling = FrameGetChild(list, msg.siblingCode);
        ASSERT_TEXT(sibling, "siblingFrameId");
        if (!sibling)
            return;
    }
    switch (msg.relation) {
    case CTL_FRAMELIST_RELATION_NEXT: FrameReorder(item, REORDER_AFTER, sibling); break;
    case CTL_FRAMELIST_RELATION_PREV: FrameReorder(item, REORDER_BEFORE, sibling); break;
    case CTL_FRAMELIST_RELATION_FIRST: FrameReorder(item, REORDER_AFTER, 0); break;
    case CTL_FRAMELIST_RELATION_LAST: FrameReorder(item, REORDER_BEFORE, 0); break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'msg.relation'"); return;
    }
    FrameInvalidateLayout(list);
}

// Puts one item in order by walking from where it stands; true when it moved.
bool PlaceByWalking(FrameId list, CtlFrameListSortFunc sort, FrameId item) {
    ASSERT_TEXT(sort, "m_sortHandler");
    // Moves n forward to the last item that must precede this one. In 1 5 3 4 with 5 being placed,
    // n goes from 3 to 4 and the result is 1 3 4 5.
    if (FrameId n = After(list, item); n && sort(item, n)) {
        for (FrameId m = After(list, n); m && sort(item, m); m = After(list, m))
            n = m;
        FrameReorder(item, REORDER_AFTER, n);
        return true;
    }
    // Reached only when the item need not move forward. In 1 3 4 2 with 2 being placed, p goes
    // from 4 to 3, stops at 1, and the item lands before 3.
    if (FrameId p = Before(list, item); p && sort(p, item)) {
        for (FrameId o = Before(list, p); o && sort(o, item); o = Before(list, o))
            p = o;
        FrameReorder(item, REORDER_BEFORE, p);
        return true;
    }
    return false;
}

// A new item, created last: the ends are tried before the walk.
void PlaceNew(FrameId list, CtlFrameListSortFunc sort, FrameId item) {
    bool moved = false;
    // An item that need not follow the first one goes straight to the front, ahead of a first item
    // it ties with. Adding 3 to 2 5 fails this test, and the walk then places it between them.
    if (const FrameId first = First(list); first && first != item && !sort(item, first)) {
        FrameReorder(item, REORDER_BEFORE, first);
        moved = true;
    } else if (const FrameId last = Last(list); last && last != item && !sort(last, item)) {
        FrameReorder(item, REORDER_AFTER, last);
        moved = true;
    } else {
        moved = PlaceByWalking(list, sort, item);
    }
    if (moved)
        FrameInvalidateLayout(list);
}

// Gives 0 when fewer than the wanted steps remain, or when it starts from 0. SortAll uses that 0
// as the end of a short run.
FrameId Advance(FrameId list, FrameId item, unsigned steps) {
    for (; item && steps; --steps)
        item = After(list, item);
    return item;
}

// A bottom-up, in-place, stable merge over the child list.
void SortAll(FrameId list, CtlFrameListSortFunc sort) {
    ASSERT_TEXT(sort, "m_sortHandler");
    bool changed = false;
    unsigned merges;
    unsigned width = 1;
    do {
        merges = 0;
        for (FrameId p = First(list); p;) {
            FrameId q = Advance(list, p, width);
            // p heads the left run, q the right run, and r is the item just past both, or 0 at the
            // end of the list. r is not moved during this merge, so it stays good as the end mark
            // and as the start of the next pair.
            const FrameId r = Advance(list, q, width);
            while (p != q && q != r) {
                // Only a strict "belongs after" moves q ahead of p. On a tie p stays in front,
                // which is what keeps the sort stable.
                if (sort(p, q)) {
                    // The successor must be read before the reorder, since afterwards the item
                    // following q is p.
                    const FrameId next = After(list, q);
                    FrameReorder(q, REORDER_BEFORE, p);
                    q = next;
                    changed = true;
                } else {
                    p = After(list, p);
                }
            }
            p = r;
            ++merges;
        }
        width *= 2;
    } while (merges > 1);
    // A list that was already in order causes no new layout.
    if (changed)
        FrameInvalidateLayout(list);
}

// The items laid out and measured, in child order.
void Gather(FrameId list, unsigned styles, TArray<FrameId>* items) {
    items->Reserve(std::max(50u, items->Alloc()), 0);
    const bool all = (styles & CTL_FRAMELIST_STYLE_LAYOUT_HIDDEN) != 0;
    for (FrameId item = First(list); item; item = After(list, item)) {
        if (all || FrameIsShown(item))
            items->Add(item);
    }
}

void Layout(const FrameMsgHdr* hdr, const FrameList* list, const FrameMsgLayout& msg) {
    TArray<FrameId> itemFrameIdArray;
    Gather(hdr->frameId, hdr->styles, &itemFrameIdArray);
    // An owner's handler replaces the stacking completely and has to place every item itself.
    if (list->layout) {
        list->layout(itemFrameIdArray, msg);
        return;
    }
    // y grows upward, so stacking starts at the client height and subtracts. With a height of 100
    // and items 20 and 30 high, the items sit at y 80 and 50. Items that do not fit get a negative
    // y.
    float y = msg.clientHeight;
    for (FrameId item : itemFrameIdArray) {
        const FrameVec2 size = FrameMeasure(item, {msg.clientWidth, 0});
        y -= size.y;
        FrameSetRect(item, {0, y}, {msg.clientWidth, size.y});
    }
}

void Measure(const FrameMsgHdr* hdr, const FrameList* list, const FrameMsgMeasure& msg) {
    TArray<FrameId> itemFrameIdArray;
    Gather(hdr->frameId, hdr->styles, &itemFrameIdArray);
    // The early return skips the store at the end, so an owner's handler must write msg.result
    // itself.
    if (list->measure) {
        list->measure(itemFrameIdArray, msg);
        return;
    }
    // Heights add up and the widest item is kept. Items of 60 by 20 and 80 by 30 in an inner width
    // of 200 give 200 by 50, or 80 by 50 with FIT_WIDTH. An empty list has height 0.
    FrameVec2 out = {0, 0};
    for (FrameId item : itemFrameIdArray) {
        const FrameVec2 size = FrameMeasure(item, {msg.innerWidth, 0});
        out.x = std::max(out.x, size.x);
        out.y += size.y;
    }
    if (!(hdr->styles & CTL_FRAMELIST_STYLE_FIT_WIDTH))
        out.x = msg.innerWidth;
    *msg.result = out;
}

// The item's position is a point in the list's space, so it is mapped from the list, not from the
// item; the target 0 gives root units.
FrameRect ItemRect(FrameId list, FrameId item) {
    FrameVec2 position = {0, 0}, size = {0, 0};
    FrameGetGeometry(item, &position, &size, nullptr, nullptr);
    const FrameVec2 at = FrameMapPoint(list, position, 0);
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

int Handle(const FrameMsgHdr* hdr, FrameList* list, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    // Meaningful only for the messages whose p1 is an item code; for the others p1 is a pointer or
    // a handler and this value is not used.
    const unsigned code = (unsigned)(uintptr_t)p1;
    switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        // Item notifications from FRAME_NOTIFY_EX up are raised again under that single id, and
        // the attached record tells the parent which item and which notification it was. The
        // record is a local copy, so a receiver must not keep its address.
        if (notify->notifyId >= FRAME_NOTIFY_EX) {
            FrameMsgNotify copy = *notify;
            FrameNotify(id, FRAME_NOTIFY_EX, (uintptr_t)&copy, nullptr);
        }
        break;
    }
    case FRAME_MSG_LAYOUT: Layout(hdr, list, *(const FrameMsgLayout*)p1); break;
    case FRAME_MSG_MEASURE: Measure(hdr, list, *(const FrameMsgMeasure*)p1); break;
    case CTL_FRAMELIST_MSG_CLEAR: FrameDestroyChildren(id); break;
    // Later messages find the item by its code, so the caller must choose one not in use in this
    // list. Sorting comes after creation because the sort handler is given the new item's frame
    // id. When creation fails, p2 receives 0.
    case CTL_FRAMELIST_MSG_ADD: {
        const CtlFrameListAdd* add = (const CtlFrameListAdd*)p1;
        ASSERT(add);
        const FrameId item = FrameCreate(id, add->styles | ITEM_STYLES, add->code, add->proc, add->createParam);
        if (item && list->m_sortHandler)
            PlaceNew(id, list->m_sortHandler, item);
        if (p2)
            *(FrameId*)p2 = item;
        break;
    }
    case CTL_FRAMELIST_MSG_REMOVE:
        if (const FrameId item = ItemOf(id, code))
            FrameDestroy(item);
        break;
    case CTL_FRAMELIST_MSG_GET:
    case CTL_FRAMELIST_MSG_GET_SHOWN:
        Get(id, *(const CtlFrameListGet*)p1, hdr->msgId == CTL_FRAMELIST_MSG_GET_SHOWN);
        break;
    // Looks the child up directly instead of through ItemOf, so asking for an absent code yields 0
    // without an assert and can serve as an existence test.
    case CTL_FRAMELIST_MSG_GET_FRAME: CtlOut<FrameId>(p2, "itemFrameId") = FrameGetChild(id, code); break;
    case CTL_FRAMELIST_MSG_GET_RECT: {
        // Nothing is assigned here for an absent item, which is why the sender starts from a zero
        // rectangle.
        FrameRect& rect = CtlOut<FrameRect>(p2, "itemRect");
        if (const FrameId item = ItemOf(id, code))
            rect = ItemRect(id, item);
        break;
    }
    case CTL_FRAMELIST_MSG_IS_EMPTY: CtlOut<unsigned>(p2, "isEmpty") = First(id) == 0; break;
    case CTL_FRAMELIST_MSG_IS_SHOWN: {
        unsigned& shown = CtlOut<unsigned>(p2, "isShown");
        if (const FrameId item = ItemOf(id, code))
            shown = FrameIsShown(item);
        break;
    }
    case CTL_FRAMELIST_MSG_MOVE: Move(id, *(const CtlFrameListMove*)p1); break;
    // Without a sort handler the request does nothing.
    case CTL_FRAMELIST_MSG_SORT:
        if (list->m_sortHandler)
            SortAll(id, list->m_sortHandler);
        break;
    // For an item whose sort key has changed while the others are still in order: one walk
    // replaces a full sort.
    case CTL_FRAMELIST_MSG_RESORT_ITEM:
        if (list->m_sortHandler) {
            if (const FrameId item = ItemOf(id, code); item && PlaceByWalking(id, list->m_sortHandler, item))
                FrameInvalidateLayout(id);
        }
        break;
    // Setting the handler already in place does nothing; null brings back the built-in stacking.
    case CTL_FRAMELIST_MSG_SET_LAYOUT:
        if (list->layout != (CtlFrameListLayoutFunc)p1) {
            list->layout = (CtlFrameListLayoutFunc)p1;
            FrameInvalidateLayout(id);
        }
        break;
    case CTL_FRAMELIST_MSG_SET_MEASURE:
        if (list->measure != (CtlFrameListMeasureFunc)p1) {
            list->measure = (CtlFrameListMeasureFunc)p1;
            // A new measure handler can change the size the list asks for, so a content size
            // change is reported, not just a stale layout.
            FrameContentSizeChanged(id);
        }
        break;
    // A new handler sorts the existing items at once, and null leaves them as they stand. Setting
    // the same handler again does not sort; that takes the sort message.
    case CTL_FRAMELIST_MSG_SET_SORT:
        if (list->m_sortHandler != (CtlFrameListSortFunc)p1) {
            list->m_sortHandler = (CtlFrameListSortFunc)p1;
            if (list->m_sortHandler)
                SortAll(id, list->m_sortHandler);
        }
        break;
    case CTL_FRAMELIST_MSG_SHOW: {
        const CtlFrameListShow* show = (const CtlFrameListShow*)p1;
        const FrameId item = ItemOf(id, show->code);
        // The FrameShow call in this condition is what shows or hides the item, so no new test may
        // be put where it could skip the call. Its result differing from the wanted state is taken
        // as a real change. Validity is tested after it because the call may end the list, and
        // with LAYOUT_HIDDEN the space taken stays the same.
        if (item && FrameShow(item, show->show != 0) != (show->show != 0) &&
            !(hdr->styles & CTL_FRAMELIST_STYLE_LAYOUT_HIDDEN) && FrameIsValid(id)) {
            FrameContentSizeChanged(id);
            FrameInvalidateLayout(id);
        }
        break;
    }
    default: break;
    }
    return 0;
}

// --- the selecting list

void Clear(Selecting* sel) {
    if (!sel->hasSelection)
        return;
    // The flag falls before the item is told, so a handler that calls back into Clear returns at
    // once and the item is not deselected twice.
    sel->hasSelection = 0;
    if (const FrameId item = ItemOf(sel->frameId, sel->code))
        FrameSendMsg(item, CTL_FRAMELIST_ITEM_MSG_DESELECT, nullptr, nullptr);
    if (FrameIsValid(sel->frameId))
        FrameNotify(sel->frameId, CTL_FRAMELIST_NOTIFY_DESELECTED, sel->code, nullptr);
}

// Going from item 3 to item 5 runs in a fixed order: 3 gets DESELECT, the parent hears DESELECTED
// with 3, 5 gets SELECT, and the parent hears SELECTED with 5. Choosing the current item again
// sends nothing.
void Select(Selecting* sel, unsigned code) {
    if (sel->hasSelection && sel->code == code)
        return;
    // Handlers run from Clear may destroy the list and with it the record, so the id is held in a
    // local and checked before the record is written.
    const FrameId list = sel->frameId;
    Clear(sel);
    if (!FrameIsValid(list))
        return;
    // Recorded before the item is told, so a handler asking for the selection already sees the new
    // one.
    sel->hasSelection = 1;
    sel->code = code;
    const FrameId item = ItemOf(list, code);
    if (!item)
        return;
    ASSERT_TEXT(FrameIsShown(item), "FrameIsShown(itemFrameId)");
    FrameSendMsg(item, CTL_FRAMELIST_ITEM_MSG_SELECT, nullptr, nullptr);
    if (FrameIsValid(list))
        FrameNotify(list, CTL_FRAMELIST_NOTIFY_SELECTED, code, nullptr);
}

// The selected item is about to be removed or hidden.
void MoveSelectionAway(const FrameMsgHdr* hdr, Selecting* sel) {
    const FrameId list = hdr->frameId;
    if (hdr->styles & CTL_FRAMELIST_STYLE_SELECT_NEIGHBOR) {
        // The following shown item is preferred, then the preceding one. With 1 2 3 all shown and
        // 3 selected, nothing follows, so 2 is taken.
        FrameId next = Related(list, CTL_FRAMELIST_RELATION_NEXT, sel->code, true);
        if (!next)
            next = Related(list, CTL_FRAMELIST_RELATION_PREV, sel->code, true);
        if (next) {
            Select(sel, FrameGetChildCode(next));
            return;
        }
    }
    Clear(sel);
}

// Returns false for a message that does not go on to the frame list.
bool HandleSelecting(const FrameMsgHdr* hdr, Selecting* sel, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        // The two requests items make of the selecting list end here, so the list's parent does
        // not get them as item notifications.
        if (notify->notifyId == CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME) {
            Select(sel, notify->childId);
            return false;
        }
        if (notify->notifyId == CTL_FRAMELIST_ITEM_NOTIFY_GONE) {
            if (sel->hasSelection && sel->code == notify->childId)
                MoveSelectionAway(hdr, sel);
            return false;
        }
        return true;
    }
    // Cleared before the message goes on, while the selected item still exists to be told; the
    // frame list then destroys the children.
    case CTL_FRAMELIST_MSG_CLEAR: Clear(sel); return true;
    case CTL_FRAMELIST_MSG_ADD:
        // The item must exist before it can be selected, so the frame list runs first. False is
        // then returned, since passing the message on again would add a second item.
        FrameCallBaseProc(hdr, p1, p2);
        if ((hdr->styles & CTL_FRAMELIST_STYLE_AUTO_SELECT) && FrameIsValid(id)) {
            const FrameId first = First(id);
            // First and last being the same frame means exactly one item, so the first item added
            // after the list was emptied is selected too.
            if (first && first == Last(id))
                Select(sel, FrameGetChildCode(first));
        }
        return false;
    case CTL_FRAMELIST_MSG_REMOVE:
        // Done before the frame list destroys the item, so it can still be told and its neighbours
        // found.
        if (sel->hasSelection && sel->code == (unsigned)(uintptr_t)p1)
            MoveSelectionAway(hdr, sel);
        return true;
    case CTL_FRAMELIST_MSG_SHOW: {
        const CtlFrameListShow* show = (const CtlFrameListShow*)p1;
        // Hiding an item that is already hidden leaves the selection alone.
        if (!show->show && sel->hasSelection && sel->code == show->code && FrameIsShown(ItemOf(id, show->code)))
            MoveSelectionAway(hdr, sel);
        return true;
    }
    case CTL_FRAMELIST_MSG_CLEAR_SELECTION: Clear(sel); return false;
    case CTL_FRAMELIST_MSG_GET_SELECTION:
        // When nothing is selected the code is just the last one used, so the flag must be read
        // first.
        CtlOut<CtlFrameListSelection>(p2, "selection") = {sel->hasSelection, sel->code};
        return false;
    case CTL_FRAMELIST_MSG_SELECT: Select(sel, (unsigned)(uintptr_t)p1); return false;
    default: return true;
    }
}

// Fetches the calling procedure's record and asserts that create has already stored one.
template <class T>
T* Record(const FrameMsgHdr* hdr) {
    T* record = CtlRecord<T>(hdr);
    ASSERT_TEXT(record, "ptr");
    return record;
}

// Create and destroy of both procedures; false for any other message.
template <class T>
bool Lifetime(const FrameMsgHdr* hdr) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        T* record = CtlNew(T);
        record->frameId = hdr->frameId;
        *hdr->param = (uintptr_t)record;
        return true;
    }
    if (hdr->msgId == FRAME_MSG_DESTROY) {
        CtlDelete(CtlRecord<T>(hdr));
        *hdr->param = 0;
        return true;
    }
    return false;
}

}  // namespace

int CtlFrameListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = nullptr;  // a list of its own: nothing below it
        return 0;
    }
    // Create and destroy end here, so Handle runs only with a record in place.
    if (!hdr->param || Lifetime<FrameList>(hdr))
        return 0;
    return Handle(hdr, Record<FrameList>(hdr), p1, p2);
}

// Runs as a layer above the frame list: class info names that procedure as the base, and whatever
// is not finished here goes on to it.
int CtlFrameListSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlFrameListProc;
        return 0;
    }
    // Create and destroy fall through to the base call below, so each layer makes and frees its
    // own record.
    if (hdr->param && !Lifetime<Selecting>(hdr)) {
        // Selection handlers may destroy the list, so its validity is checked before the message
        // goes further down.
        if (!HandleSelecting(hdr, Record<Selecting>(hdr), p1, p2) || !FrameIsValid(hdr->frameId))
            return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// --- senders

FrameId CtlFrameListAddItem(FrameId frameId, const CtlFrameListAdd& item) {
    // Starts at 0, so the caller gets "no item" when nothing fills it in.
    FrameId itemId = 0;
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_ADD, (void*)&item, &itemId);
    return itemId;
}

// Shared by the two getters, which differ only in the message and so in whether hidden items are
// skipped. A null code pointer is passed along and accepted.
static FrameId GetItem(FrameId frameId, unsigned msgId, unsigned relation, unsigned siblingCode, unsigned* code) {
    FrameId itemId = 0;
    const CtlFrameListGet get = {relation, siblingCode, &itemId, code};
    FrameSendMsg(frameId, msgId, (void*)&get, nullptr);
    return itemId;
}

FrameId CtlFrameListGetItem(FrameId frameId, unsigned relation, unsigned siblingCode, unsigned* code) {
    return GetItem(frameId, CTL_FRAMELIST_MSG_GET, relation, siblingCode, code);
}

FrameId CtlFrameListGetShownItem(FrameId frameId, unsigned relation, unsigned siblingCode, unsigned* code) {
    return GetItem(frameId, CTL_FRAMELIST_MSG_GET_SHOWN, relation, siblingCode, code);
}

FrameId CtlFrameListGetItemFrameId(FrameId frameId, unsigned code) {
    FrameId itemId = 0;
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_GET_FRAME, (void*)(uintptr_t)code, &itemId);
    return itemId;
}

FrameRect CtlFrameListGetItemRect(FrameId frameId, unsigned code) {
    FrameRect rect = {0, 0, 0, 0};
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_GET_RECT, (void*)(uintptr_t)code, &rect);
    return rect;
}

bool CtlFrameListIsEmpty(FrameId frameId) {
    return FrameAsk<unsigned>(frameId, CTL_FRAMELIST_MSG_IS_EMPTY) != 0;
}

bool CtlFrameListIsItemShown(FrameId frameId, unsigned code) {
    unsigned shown = 0;
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_IS_SHOWN, (void*)(uintptr_t)code, &shown);
    return shown != 0;
}

// siblingCode matters only for the NEXT and PREV relations.
void CtlFrameListMoveItem(FrameId frameId, unsigned code, unsigned relation, unsigned siblingCode) {
    const CtlFrameListMove move = {code, relation, siblingCode};
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_MOVE, (void*)&move, nullptr);
}

void CtlFrameListSort(FrameId frameId) {
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_SORT, nullptr, nullptr);
}

void CtlFrameListSetMeasureHandler(FrameId frameId, CtlFrameListMeasureFunc handler) {
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_SET_MEASURE, (void*)handler, nullptr);
}

void CtlFrameListSetSortHandler(FrameId frameId, CtlFrameListSortFunc handler) {
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_SET_SORT, (void*)handler, nullptr);
}

void CtlFrameListShowItem(FrameId frameId, unsigned code, bool show) {
    const CtlFrameListShow msg = {code, show};
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_SHOW, (void*)&msg, nullptr);
}

// This and the other two selection senders have an effect only on a selecting list; the plain
// frame list has no case for their messages.
void CtlFrameListClearSelection(FrameId frameId) {
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
}

// Test the result before using the code: without a selection it may be 0 or the code of an item
// selected earlier.
bool CtlFrameListGetSelection(FrameId frameId, unsigned* selectedCode) {
    ASSERT_TEXT(selectedCode, "selectedCode");
    CtlFrameListSelection selection = {0, 0};
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_GET_SELECTION, nullptr, &selection);
    if (selectedCode)
        *selectedCode = selection.code;
    return selection.hasSelection != 0;
}

void CtlFrameListSelectItem(FrameId frameId, unsigned code) {
    FrameSendMsg(frameId, CTL_FRAMELIST_MSG_SELECT, (void*)(uintptr_t)code, nullptr);
}
