// The drop-down list.
#include "engine/controls/ctldroplist.h"

#include <algorithm>
#include <utility>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlinti.h"
#include "engine/controls/ctllist.h"

namespace {

// Runs a closed field and the pop-up list child it creates to choose another item. Frame messages
// arrive in HandleMsg, which deals with keys, mouse and the pop-up's notifications and hands the
// control's own messages to ControlMsg. The pop-up exists only while the list is open, so its
// presence is the open state. A user's choice goes through Choose, which notifies the owner; a
// selection set by message does not. An owner may destroy the control from inside a notification,
// so the frame id is checked before the frame is used again.
const unsigned POPUP_STYLES = FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP | FRAME_STYLE_SIZE_NOTIFY;
const unsigned TYPE_AHEAD_CHARS = 32;
const unsigned TYPE_AHEAD_TIMER = 0;
const float TYPE_AHEAD_SECONDS = 1;
const unsigned KEY_ESCAPE = 9, KEY_ENTER = 20, KEY_SPACE = 21, KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30,
               KEY_UP = 31, KEY_NUMPAD_ENTER = 105;

// Raised before it is used, so the first id given out is 1 and differs from the 0 a new DropItem
// starts with.
unsigned s_requestIds;  // shared by every drop list

// One text array holds two strings: the coded one from index 0 with its terminator, then the
// decoded one from offset on. A coded text of 5 characters fills indexes 0 to 5, so its decoded
// text starts at offset 6.
struct DropItem {
    unsigned requestId = 0;
    unsigned offset = (unsigned)-1;  // of the decoded text; -1 while pending
    uint32_t data = 0;
    TArray<wchar_t> text{128};
    unsigned enabled = 1;

    // The pointer leads into the text array, so it holds only until that array is next changed.
    const wchar_t* Decoded() const { return offset == (unsigned)-1 ? nullptr : text.Ptr() + offset; }
};

// The selection is an index into items or CTL_DROPLIST_INDEX_NULL. That null value is the largest
// unsigned, so a plain test against the item count rejects it too.
struct DropList {
    FrameId frameId = 0;
    TArray<DropItem> items{8};
    unsigned typeAheadCount = 0;
    wchar_t typeAhead[TYPE_AHEAD_CHARS] = {};
    float maxHeight = 2000.0f;
    unsigned selection = CTL_DROPLIST_INDEX_NULL;
    CtlDropListSortFunc sort = nullptr;
};

FrameId Popup(FrameId id) {
    return FrameGetChild(id, CTL_DROPLIST_POPUP);
}

// Cuts the array back to the coded string, marks the item as pending and asks for the text again.
// The new id makes a late answer to an earlier request match no item, and it is stored before the
// request goes out so that the answer can be matched whenever it comes.
void Request(FrameId id, DropItem* item) {
    if (item->offset != (unsigned)-1)
        item->text.Trunc(item->offset);
    item->offset = (unsigned)-1;
    item->requestId = ++s_requestIds;
    FrameRequestText(id, item->text.Ptr(), item->requestId);
}

// The terminator is stored with the coded text, because the decoded text is later appended right
// behind it. The new item stays pending until its text is ready; the selection is left alone.
void Append(DropList* list, const wchar_t text[], uint32_t data, unsigned enabled) {
    DropItem* item = list->items.Add();
    item->text.Assign(text, StrLen(text) + 1);
    item->data = data;
    item->enabled = enabled;
    Request(list->frameId, item);
}

void Changed(FrameId id) {
    FrameInvalidateContent(id);
    FrameContentSizeChanged(id);
}

// A pending text sorts before nothing.
bool Before(const DropList* list, const DropItem& a, const DropItem& b) {
    const wchar_t *ta = a.Decoded(), *tb = b.Decoded();
    return ta && tb && list->sort(ta, a.data, tb, b.data);
}

// A quicksort with its own stack of spans instead of recursion. For c, a, b the middle item a is
// moved to the end as pivot, giving c, b, a; nothing sorts before it, so it is swapped to the
// front, giving a, b, c, and only the span 1 to 2 is left to do.
void Sort(DropList* list) {
    TArray<DropItem>& items = list->items;
    if (items.Count() < 2)
        return;
    struct Span {
        unsigned lo, hi;  // inclusive
    };
    TArray<Span> stack(32);
    stack.Add({0, items.Count() - 1});
    while (stack.Count()) {
        const Span span = stack.Pop();
        if (span.lo >= span.hi)
            continue;
        std::swap(items[(span.lo + span.hi) / 2], items[span.hi]);
        // Everything below store sorts before the pivot; when the loop ends, store is the pivot's
        // final place.
        unsigned store = span.lo;
        for (unsigned i = span.lo; i < span.hi; ++i) {
            if (Before(list, items[i], items[span.hi]))
                std::swap(items[i], items[store++]);
        }
        std::swap(items[store], items[span.hi]);
        // This test also keeps store - 1 from wrapping round when store is 0.
        if (store > span.lo)
            stack.Add({span.lo, store - 1});
        if (store < span.hi)
            stack.Add({store + 1, span.hi});
    }
}

CtlDropListPlacement Placement(FrameId id) {
    return FrameAsk<CtlDropListPlacement>(id, CTL_DROPLIST_MSG_GET_PLACEMENT);
}

// The cast through int sign-extends the value, so CTL_DROPLIST_INDEX_NULL reaches the list as -1
// in a 64-bit pointer too, not as 4294967295.
void Highlight(FrameId id, unsigned selection) {
    if (const FrameId popup = Popup(id))
        FrameSendMsg(popup, CTL_LIST_MSG_SELECT, (void*)(intptr_t)(int)selection, nullptr);
}

// Destroying the pop-up makes HandleMsg send the closed notification, and the owner may destroy
// the drop list in answer to it. The keys are therefore released only if the frame is still valid.
void Close(const FrameMsgHdr* hdr) {
    if (const FrameId popup = Popup(hdr->frameId))
        FrameDestroy(popup);
    if ((hdr->styles & CTL_STYLE_TABSTOP) && FrameIsValid(hdr->frameId))
        FrameReleaseKeys(hdr->frameId);
}

// The user chose: the selection changes with a notification.
void Choose(const FrameMsgHdr* hdr, DropList* list, unsigned selection) {
    // Choosing the current item again sends no notification. The keys at either end of the list
    // and repeated type-ahead matches rely on this.
    if (selection == list->selection)
        return;
    // Stored before the notification, so an owner that asks for the selection from its handler
    // gets the new one.
    list->selection = selection;
    FrameInvalidateContent(hdr->frameId);
    FrameNotify(hdr->frameId, CTL_DROPLIST_NOTIFY_SELECTION, selection, nullptr);
    if (FrameIsValid(hdr->frameId))
        Highlight(hdr->frameId, selection);
}

// The row of the pop-up under a point of the drop list, or -1.
int RowAt(FrameId id, FrameId popup, float x, float y) {
    const FrameVec2 at = FrameMapPoint(id, {x, y}, popup);
    return CtlListHitTestPoint(popup, at).row;
}

int DefaultPopupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlListProc; return 0;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        if (fill->fill == 0) {
            CtlAddSolidQuad(hdr->frameId, fill->rect, CTL_DROPLIST_POPUP_FACE, fill->layer);
            return 0;
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Sits on top of whichever pop-up procedure is in use and moves the highlight with the pointer. It
// acts only while no button is down; a drag with the left button held is followed by the drop
// list's own mouse move case. The highlight alone changes no selection.
int HoverProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MOUSE_MOVE) {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        if (!mouse->buttonState) {
            const int row = CtlListHitTestPoint(hdr->frameId, {mouse->x, mouse->y}).row;
            if (row >= 0)
                CtlListSelect(hdr->frameId, row);
        }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void Open(const FrameMsgHdr* hdr, DropList* list) {
    const FrameId id = hdr->frameId;
    ASSERT_TEXT(!Popup(id), "!FrameGetChild(frameId, CTL_LIST)");
    const CtlDropListPlacement placement = Placement(id);
    const FrameId popup =
        FrameCreate(id, POPUP_STYLES, CTL_DROPLIST_POPUP, placement.popupProc ? placement.popupProc : DefaultPopupProc,
                    0);
    // Creating the child notifies the parent, so both the pop-up and the drop list are checked
    // before rows are added.
    if (!popup || !FrameIsValid(id))
        return;
    // Pushed after creation, so a pop-up procedure supplied through the placement hook gets the
    // hover behaviour as well.
    FramePushClass(popup, HoverProc, 0);
    const unsigned oneLine = hdr->styles & CTL_DROPLIST_STYLE_ONE_LINE ? CTL_LIST_ITEM_ONE_LINE : 0;
    // Rows are added in item order, so a row number taken from the pop-up serves as an item index.
    // Each row gets the coded text at the start of the array, not the decoded one.
    for (const DropItem& item : list->items) {
        CtlListItemMsg row = {};
        row.fieldMask = CTL_LIST_FIELD_FLAGS | CTL_LIST_FIELD_TEXT;
        row.text = const_cast<wchar_t*>(item.text.Ptr());
        row.flags = oneLine | (item.enabled ? 0 : CTL_LIST_ITEM_DISABLED);
        CtlListAddRow(popup, &row);
    }
    if (list->selection != CTL_DROPLIST_INDEX_NULL)
        Highlight(id, list->selection);
}

// Only an opening by key or mouse is notified; CTL_DROPLIST_MSG_OPEN calls Open directly and sends
// nothing.
void OpenFromUser(const FrameMsgHdr* hdr, DropList* list) {
    Open(hdr, list);
    if (FrameIsValid(hdr->frameId))
        FrameNotify(hdr->frameId, CTL_DROPLIST_NOTIFY_OPENED, 0, nullptr);
}

// Sizes the pop-up and puts it below the field, or above it when there is no space. With a client
// 184 wide and 20 high, a pop-up 100 high and a zero placement, it gets y = -100 and width 184. If
// that point maps below 0 in the root, y becomes 20, the field's top. An xOffset of 4 with an
// extraWidth of 10 gives a width of 184 - 4 + 10 = 190.
void Place(FrameId id, const DropList* list, const FrameRect& client) {
    const FrameId popup = Popup(id);
    if (!popup)
        return;
    const CtlDropListPlacement placement = Placement(id);
    const float clientWidth = client.x1 - client.x0;
    const float h = FrameMeasure(popup, {clientWidth, list->maxHeight}).y;
    const float width = clientWidth - placement.xOffset + placement.extraWidth;
    // The pop-up's place is counted from the client's corner, as the frame
    // system places a child: the client's own offset (the margins) is not added.
    FrameVec2 at = {placement.xOffset, placement.yBelow - h};
    if (FrameMapPoint(id, at, 0).y < 0)
        at = {placement.xOffset, client.y1 - client.y0 + placement.yAbove};
    FrameSetRect(popup, at, {width, h});
}

// Collects the typed characters and chooses the first item that begins with all of them, ignoring
// case. Typing b and then a looks for "ba"; after a second without a key the timer empties the
// buffer, and the next key starts a new search.
void TypeAhead(const FrameMsgHdr* hdr, DropList* list, unsigned key) {
    if (list->typeAheadCount < TYPE_AHEAD_CHARS)
        list->typeAhead[list->typeAheadCount++] = (wchar_t)(key == KEY_SPACE ? L' ' : key);
    wchar_t text[TYPE_AHEAD_CHARS];
    for (unsigned i = 0; i < list->items.Count(); ++i) {
        const CtlDropListText get = {i, TYPE_AHEAD_CHARS, text};
        // An item whose text is still pending answers with an empty string, which matches nothing
        // typed.
        FrameSendMsg(hdr->frameId, CTL_DROPLIST_MSG_GET_TEXT, (void*)&get, nullptr);
        if (StrCmpI(text, list->typeAhead, list->typeAheadCount) == 0) {
            Choose(hdr, list, i);
            break;
        }
    }
    if (FrameIsValid(hdr->frameId)) {
        // Each key restarts the timer, so the second is counted from the last one. The check above
        // is needed because Choose notifies the owner.
        FrameKillTimer(hdr->frameId, TYPE_AHEAD_TIMER);
        FrameSetTimer(hdr->frameId, TYPE_AHEAD_TIMER, TYPE_AHEAD_SECONDS);
    }
}

// False when the key was consumed.
bool Key(const FrameMsgHdr* hdr, DropList* list, unsigned key) {
    const bool open = Popup(hdr->frameId) != 0;
    const unsigned count = list->items.Count();
    unsigned selection = list->selection;
    switch (key) {
    case KEY_ESCAPE:
    case KEY_ENTER:
    case KEY_NUMPAD_ENTER:
        if (!open)
            return true;
        Close(hdr);
        return false;
    case KEY_DOWN:
    case KEY_RIGHT:
        if (!open) {
            OpenFromUser(hdr, list);
            return false;
        }
        // The null selection is handled first, since adding 1 to it would wrap to 0. With three
        // items and nothing selected, down goes to item 0 and up to item 2; at either end the
        // selection stays. An empty list keeps the null selection.
        if (selection == CTL_DROPLIST_INDEX_NULL)
            selection = count ? 0 : selection;
        else if (selection + 1 < count)
            ++selection;
        break;
    case KEY_UP:
    case KEY_LEFT:
        if (!open)
            return true;
        if (selection == CTL_DROPLIST_INDEX_NULL)
            selection = count ? count - 1 : selection;
        else if (selection > 0)
            --selection;
        break;
    default:
        if (!(hdr->styles & CTL_STYLE_TABSTOP) || !open)
            return true;
        // Once the open list has the keyboard, every key not handled above counts as typed text
        // and is consumed.
        TypeAhead(hdr, list, key);
        return false;
    }
    Choose(hdr, list, selection);
    return false;
}

// The arrow is a square as wide as the field is high. In a field 200 wide and 20 high it covers x
// 180 to 200, and the rest gets the field colour.
void Face(FrameId id, const FrameMsgFill& fill) {
    const FrameRect& r = fill.rect;
    const float height = r.y1 - r.y0;
    CtlAddSolidQuad(id, {r.x1 - height, r.y0, r.x1, r.y1}, Popup(id) ? CTL_DROPLIST_ARROW_OPEN : CTL_DROPLIST_ARROW,
                    fill.layer);
    CtlAddSolidQuad(id, {r.x0, r.y0, r.x1 - height, r.y1}, CTL_DROPLIST_FIELD, fill.layer);
}

void CheckIndex(const DropList* list, unsigned index) {
    ASSERT_TEXT(index < list->items.Count(), "msg->index < prop->items.Count()");
}

void ControlMsg(const FrameMsgHdr* hdr, DropList* list, void* p1) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case CTL_DROPLIST_MSG_ADD:
    case CTL_DROPLIST_MSG_ADD_DISABLED: {
        const CtlDropListAdd* add = (const CtlDropListAdd*)p1;
        // Both messages share this path; the comparison yields 1 for an enabled item and 0 for a
        // disabled one.
        Append(list, add->text, add->data, hdr->msgId == CTL_DROPLIST_MSG_ADD);
        break;
    }
    case CTL_DROPLIST_MSG_CLEAR:
        Close(hdr);
        list->items.Clear();
        list->selection = CTL_DROPLIST_INDEX_NULL;
        Changed(id);
        break;
    case CTL_DROPLIST_MSG_CLOSE: Close(hdr); break;
    case CTL_DROPLIST_MSG_GET_COUNT: *(unsigned*)p1 = list->items.Count(); break;
    case CTL_DROPLIST_MSG_GET_SELECTION: *(unsigned*)p1 = list->selection; break;
    case CTL_DROPLIST_MSG_GET_TEXT: {
        const CtlDropListText* get = (const CtlDropListText*)p1;
        CheckIndex(list, get->index);
        // With chars at 0 the buffer is left untouched. A pending text is returned as an empty
        // string.
        if (get->index < list->items.Count() && get->chars) {
            const wchar_t* decoded = list->items[get->index].Decoded();
            StrCopy(get->buffer, decoded ? decoded : L"", get->chars);
        }
        break;
    }
    case CTL_DROPLIST_MSG_GET_DATA: {
        CtlDropListData* get = (CtlDropListData*)p1;
        CheckIndex(list, get->index);
        if (get->index < list->items.Count())
            get->data = list->items[get->index].data;
        break;
    }
    case CTL_DROPLIST_MSG_OPEN:
        if (Popup(id))
            break;
        Open(hdr, list);
        // The open list takes the keys and the focus only with the tab stop style; Close releases
        // the keys under the same condition.
        if ((hdr->styles & CTL_STYLE_TABSTOP) && FrameIsValid(id)) {
            FrameCaptureKeys(id, 1);
            FrameSetFocus(id);
        }
        break;
    case CTL_DROPLIST_MSG_SET_HEIGHT:
        list->maxHeight = *(const float*)p1;
        if (Popup(id))
            FrameInvalidateLayout(id);
        break;
    case CTL_DROPLIST_MSG_SET_SELECTION: {
        unsigned selection = (unsigned)(uintptr_t)p1;
        ASSERT_TEXT(selection == (unsigned)-1 || selection < list->items.Count(),
                    "selection == (unsigned)-1 || selection < prop->items.Count()");
        // The value -1 means the last item here, although it equals CTL_DROPLIST_INDEX_NULL. The
        // selection becomes null only when the list is empty.
        if (selection == (unsigned)-1)
            selection = list->items.Count() ? list->items.Count() - 1 : CTL_DROPLIST_INDEX_NULL;
        if (selection != CTL_DROPLIST_INDEX_NULL && selection >= list->items.Count())
            break;
        if (selection != list->selection) {
            list->selection = selection;
            FrameInvalidateContent(id);
            Highlight(id, selection);
        }
        break;
    }
    case CTL_DROPLIST_MSG_SET_SORT:
        if ((CtlDropListSortFunc)p1 != list->sort) {
            // Clearing the function leaves the items in their present order.
            list->sort = (CtlDropListSortFunc)p1;
            if (list->sort)
                Sort(list);
        }
        break;
    case CTL_DROPLIST_MSG_SET_DATA: {
        const CtlDropListData* set = (const CtlDropListData*)p1;
        ASSERT_TEXT(set->index == (unsigned)-1 || set->index < list->items.Count(),
                    "msg.index == (unsigned)-1 || msg.index < prop->items.Count()");
        // With an empty list, -1 gives 0 - 1, the largest unsigned, which the test below rejects.
        const unsigned index = set->index == (unsigned)-1 ? list->items.Count() - 1 : set->index;
        if (index < list->items.Count())
            list->items[index].data = set->data;
        break;
    }
    case CTL_DROPLIST_MSG_DRAW_TEXT: FrameAddTextEx(id, *(const FrameMsgText*)p1); break;
    default: break;
    }
}

bool HandleMsg(const FrameMsgHdr* hdr, DropList* list, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_FILL:
        if (((const FrameMsgFill*)p1)->fill != 0)
            return true;
        Face(id, *(const FrameMsgFill*)p1);
        return false;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (list->selection < list->items.Count()) {
            // The text is drawn through the control's own message, so a class pushed on top can
            // change it first.
            if (const wchar_t* decoded = list->items[list->selection].Decoded())
                FrameSendTextMsg(id, CTL_DROPLIST_MSG_DRAW_TEXT, decoded, 0, {0, 0, build->frame.x1, build->frame.y1},
                                 FRAME_TEXT_STYLE_DEFAULT, 0, 0, 0, nullptr);
        }
        break;
    }
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {0, 0, 16, 0}; return false;
    case FRAME_MSG_KEY_DOWN: return Key(hdr, list, ((const FrameMsgKey*)p1)->key);
    case FRAME_MSG_FOCUS:
        // Losing the focus closes the list.
        if (!p1) {
            Close(hdr);
            FrameInvalidateContent(id);
        }
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (((const FrameMsgMouse*)p1)->button != 0)
            break;
        if (Popup(id))
            Close(hdr);
        else
            OpenFromUser(hdr, list);
        break;
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        if (const FrameId popup = Popup(id); popup && (mouse->buttonState & 1)) {
            const int row = RowAt(id, popup, mouse->x, mouse->y);
            if (row >= 0)
                CtlListSelect(popup, row);
        }
        break;
    }
    case FRAME_MSG_MOUSE_UP: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        const FrameId popup = Popup(id);
        if (mouse->button != 0 || !popup)
            break;
        // A press on the field opens the list, and a release over the field hits no row, so a
        // plain click leaves it open. Pressing, dragging to a row and releasing there chooses the
        // row and closes the list in one movement.
        const int row = RowAt(id, popup, mouse->x, mouse->y);
        if (row >= 0) {
            Choose(hdr, list, (unsigned)row);
            if (FrameIsValid(id))
                Close(hdr);
        }
        break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        if (notify->childId != CTL_DROPLIST_POPUP)
            break;
        switch (notify->notifyId) {
        case FRAME_NOTIFY_CREATED:
            // Face picks the arrow's colour by whether the pop-up exists, and Place positions it,
            // so its creation and its end each invalidate content and layout.
            FrameInvalidateContent(id);
            FrameInvalidateLayout(id);
            break;
        case FRAME_NOTIFY_DESTROYING:
            FrameNotify(id, CTL_DROPLIST_NOTIFY_CLOSED, 0, nullptr);
            if (FrameIsValid(id)) {
                FrameInvalidateContent(id);
                FrameInvalidateLayout(id);
            }
            break;
        case CTL_LIST_NOTIFY_ACTIVATE:
        case CTL_LIST_NOTIFY_CONTEXT: {
            // The row may be negative when no row was meant, so it is checked before it becomes an
            // item index. The list closes either way.
            const int row = *(const int*)notify->notifyParam;
            if (row >= 0 && (unsigned)row < list->items.Count())
                Choose(hdr, list, (unsigned)row);
            if (FrameIsValid(id))
                Close(hdr);
            break;
        }
        default: break;
        }
        break;
    }
    case FRAME_MSG_SHOW:
        if (!p1)
            Close(hdr);
        break;
    case FRAME_MSG_LAYOUT: Place(id, list, ((const FrameMsgLayout*)p1)->client); break;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        const float fontHeight = FrameGetFontHeight(id);
        // The width covers the widest decoded item, not just the selected one, so a new choice
        // does not change the size wanted. It is at least the font height, also while every text
        // is pending.
        float widest = fontHeight;
        for (const DropItem& item : list->items) {
            if (const wchar_t* decoded = item.Decoded())
                widest = std::max(widest, FrameMeasureText(id, decoded, 0, {0, 0, measure->innerWidth,
                                                                            measure->innerHeight},
                                                           FRAME_TEXT_STYLE_DEFAULT)
                                              .x);
        }
        *measure->result = {widest, fontHeight};
        break;
    }
    case FRAME_MSG_TEXT_STYLE: Changed(id); break;
    case FRAME_MSG_TEXT_READY: {
        const FrameMsgTextReady* ready = (const FrameMsgTextReady*)p1;
        for (DropItem& item : list->items) {
            if (item.requestId != (unsigned)ready->param)
                continue;
            ASSERT_TEXT(item.offset == (unsigned)-1, "ptr->offset == (unsigned)-1");
            // The count before appending is where the decoded text will start.
            item.offset = item.text.Count();
            item.text.Append(ready->text, StrLen(ready->text) + 1);
            // Sorting swaps items in place, so the reference may name another item afterwards. The
            // loop therefore ends here without using it again.
            if (list->sort)
                Sort(list);
            Changed(id);
            break;
        }
        break;
    }
    case FRAME_MSG_TIMER: list->typeAheadCount = 0; break;
    case FRAME_MSG_UI_SCALE:
        // Decoded texts are dropped and requested anew, each under a new id.
        for (DropItem& item : list->items)
            Request(id, &item);
        break;
    default:
        if (hdr->msgId >= FRAME_MSG_EX)
            ControlMsg(hdr, list, p1);
        break;
    }
    return true;
}

void Create(const FrameMsgHdr* hdr, DropList* list, void* p1) {
    // Set before any item is added, because Append requests the text for this frame.
    list->frameId = hdr->frameId;
    if (const wchar_t* strings = *(const wchar_t* const*)p1) {
        // The strings "ab" and "cd", each with its terminator and followed by an empty one, give
        // two items. The first item is then selected without a notification.
        for (const wchar_t* s = strings; *s; s += StrLen(s) + 1)
            Append(list, s, 0, 1);
    }
    list->selection = list->items.Count() ? 0 : CTL_DROPLIST_INDEX_NULL;
    FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_UI_SCALE);
}

}  // namespace

int CtlDropListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<DropList> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}

void CtlDropListAddItem(FrameId frameId, const wchar_t text[], uint32_t data) {
    ASSERT_TEXT(text, "text");
    const CtlDropListAdd add = {text, data};
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_ADD, (void*)&add, nullptr);
}

void CtlDropListAddItemEx(FrameId frameId, const wchar_t text[], uint32_t data) {
    ASSERT_TEXT(text, "text");
    const CtlDropListAdd add = {text, data};
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_ADD_DISABLED, (void*)&add, nullptr);
}

void CtlDropListClose(FrameId frameId) {
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_CLOSE, nullptr, nullptr);
}

void CtlDropListOpen(FrameId frameId) {
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_OPEN, nullptr, nullptr);
}

// Looks for the pop-up child directly and sends no message; a zero id answers false.
bool CtlDropListIsOpen(FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    return frameId && Popup(frameId) != 0;
}

unsigned CtlDropListGetCount(FrameId frameId) {
    // The preset is what the caller gets if the message goes unanswered.
    unsigned count = 0;
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_GET_COUNT, &count, nullptr);
    return count;
}

unsigned CtlDropListGetSelection(FrameId frameId) {
    unsigned selection = CTL_DROPLIST_INDEX_NULL;
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_GET_SELECTION, &selection, nullptr);
    return selection;
}

void CtlDropListGetItemText(FrameId frameId, unsigned index, unsigned chars, wchar_t buffer[]) {
    const CtlDropListText get = {index, chars, buffer};
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_GET_TEXT, (void*)&get, nullptr);
}

uint32_t CtlDropListGetItemData(FrameId frameId, unsigned index) {
    // An index out of range leaves the preset 0.
    CtlDropListData get = {index, 0};
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_GET_DATA, &get, nullptr);
    return get.data;
}

void CtlDropListSetListHeight(FrameId frameId, float height) {
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_SET_HEIGHT, &height, nullptr);
}

void CtlDropListSetSelection(FrameId frameId, unsigned index) {
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)index, nullptr);
}

void CtlDropListSetSortFunc(FrameId frameId, CtlDropListSortFunc sort) {
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_SET_SORT, (void*)sort, nullptr);
}

void CtlDropListSetItemData(FrameId frameId, unsigned index, uint32_t data) {
    const CtlDropListData set = {index, data};
    FrameSendMsg(frameId, CTL_DROPLIST_MSG_SET_DATA, (void*)&set, nullptr);
}
