// The start menu's frames: the button, the list it opens toward the middle
// of the view, and the list's rows (an item's label, in the colour of
// whether it can be used now). A row chosen goes up to the button, which
// tells the view when the item is usable.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmstartmenu.h"

namespace {

// Creates the list as a child of the button when it opens and destroys it when it closes, so the
// rows show the state as it was at opening. Notifications climb from row to list to button: a
// choice carries the item, and a drag-out carries a GmStartMenuDrop whose point is mapped into the
// next parent at each step. The button decides what happens: it checks a chosen item again, tells
// its own parent, and then destroys the list. Rows share the drag picture and cursor helpers with
// the HUD icons.
const unsigned TEXT_CAPTION = 842;
const FrameVec2 BUTTON_SIZE = {84, 21};
const unsigned MSG_TOGGLE = 81;
const unsigned NOTIFY_ROW_CHOSEN = 7, NOTIFY_LIST_CLOSE = 8;
// Rows use their item, 0 to 16, as child code. Separators count up from 4294967280, far above
// that, so a code below START_MENU_ITEMS always marks a row.
const unsigned SEPARATOR_FIRST_CODE = (unsigned)-16;
const float LIST_MIN_WIDTH = 180, ROW_HEIGHT = 24, LABEL_X = 28;
const unsigned ROW_CHILD_ICON = 0, ROW_CHILD_LABEL = 2;
// A row's drag starts after 4 units of travel, half of what a HUD icon needs.
const float ROW_ICON = 21, DRAG_GRAB = 12, ROW_DRAG_THRESHOLD_SQUARED = 16;
const unsigned NOTIFY_DRAGGED_OUT = 6;
const unsigned ROW_TEXT_STYLE = 7;
const uint32_t COLOUR_USABLE = 0xFFFFEAB8, COLOUR_UNUSABLE = 0xFFA0A0A0;
const unsigned LIST_MOUSE = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER;

// Belongs to the row's frame, made in its create message and deleted in its destroy message. A
// drag-out that is taken ends in the list's destruction, so no pointer to it should be kept across
// that notification.
struct Row {
    FrameVec2 press;
    bool dragging;
    FrameId frame;
    unsigned item;
};

Row& RowOf(const FrameMsgHdr* hdr) {
    return *(Row*)*hdr->param;
}

void RowDrag(Row& row, const FrameMsgMouse& m) {
    const float dx = m.x - row.press.x, dy = m.y - row.press.y;
    // A move of 3 and 2 gives 13 and stays a click; 3 and 3 gives 18 and starts the drag.
    if (dx * dx + dy * dy < ROW_DRAG_THRESHOLD_SQUARED)
        return;
    row.dragging = true;
    FrameDragStart(row.frame, 0, 0, GM_START_MENU_DRAG_ROW, (void*)(uintptr_t)row.item, 0);
    GmStartMenuDragPicture(row.item);
}

// A drop that a target took goes up as the item and the icon's corner in the list.
// The release that dropped comes after it: it clears the flag and chooses nothing.
void RowDragEnd(Row& row, const FrameMsgDrag& m) {
    // No target took the row: nothing is sent, so the list stays open.
    if (!m.accepted.value)
        return;
    const FrameId list = FrameGetParent(row.frame);
    // The point is in the list's coordinates here; the list and then the button map it on, until
    // it is in the button's parent, where a HUD icon is placed.
    const GmStartMenuDrop drop = {row.item, FrameMapPoint(row.frame, {m.x - DRAG_GRAB, m.y - DRAG_GRAB}, list)};
    FrameNotify(row.frame, NOTIFY_DRAGGED_OUT, row.item, (void*)&drop);
}

int RowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId row = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const unsigned item = (unsigned)*(const uintptr_t*)p1;
        ASSERT_TEXT(item < START_MENU_ITEMS, "m_item < START_MENU_ITEMS");
        *hdr->param = (uintptr_t) new Row{{0, 0}, false, row, item < START_MENU_ITEMS ? item : 0};
        const FrameId icon = FrameCreate(row, 0x1800300, ROW_CHILD_ICON, GmStartMenuIconProc, item);
        // The icon keeps hovering for its cursor but gives up the left button, so a press on it
        // reaches the row, which decides between choice and drag.
        FrameSetMouseFlags(icon, FRAME_MOUSE_HOVER, FRAME_MOUSE_BUTTON0);
        const FrameId label = FrameCreate(row, 0x22300, ROW_CHILD_LABEL, CtlTextProc, (uintptr_t)GmStartMenuGetItemText(item));
        FrameSetTextStyle(label, ROW_TEXT_STYLE);
        // The colour is fixed when the row is made, and a row that cannot be used is still listed.
        // The button tests again when the row is chosen.
        const uint32_t colour = GmStartMenuIsItemAvailable(item, GmStartMenuCurrentState()) ? COLOUR_USABLE : COLOUR_UNUSABLE;
        FrameSendMsg(label, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        FrameSetMouseFlags(row, LIST_MOUSE, 0);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete &RowOf(hdr);
        *hdr->param = 0;
        return 0;
    case FRAME_MSG_FILL: return 0;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // The label starts at 28 and leaves 4 after it: a label 100 wide makes the row 132 wide,
        // still under the list's minimum of 180.
        const FrameVec2 label = FrameMeasure(FrameGetChild(row, ROW_CHILD_LABEL), {m.innerWidth, ROW_HEIGHT});
        *m.result = {LABEL_X + label.x + 4, ROW_HEIGHT};
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameId icon = FrameGetChild(row, ROW_CHILD_ICON), label = FrameGetChild(row, ROW_CHILD_LABEL);
        ASSERT_TEXT(icon, "iconFrameId");
        ASSERT_TEXT(label, "labelFrameId");
        // In a row 24 high the icon of 21 sits 1.5 above the bottom.
        FrameSetRect(icon, {0, (m.clientHeight - ROW_ICON) / 2}, {ROW_ICON, ROW_ICON});
        // In a row narrower than 28 the label gets width 0 and not a negative one.
        FrameSetRect(label, {LABEL_X, 0}, {std::max(0.0f, m.clientWidth - LABEL_X), m.clientHeight});
        return 0;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button == 0) {
            RowOf(hdr).press = {m.x, m.y};
            RowOf(hdr).dragging = false;
        }
        return 0;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if ((m.buttonState & 1) && !RowOf(hdr).dragging)
            RowDrag(RowOf(hdr), m);
        return 0;
    }
    case FRAME_MSG_MOUSE_UP:
        // Without a drag the release chooses the item; after one it only lowers the flag, so a
        // drop back on the list chooses nothing.
        if (!RowOf(hdr).dragging)
            FrameNotify(row, NOTIFY_ROW_CHOSEN, RowOf(hdr).item, nullptr);
        else
            RowOf(hdr).dragging = false;
        return 0;
    case FRAME_MSG_DRAG_MOVE: GmStartMenuDragFeedback(row, ((const FrameMsgDrag*)p1)->accepted.value); return 0;
    case FRAME_MSG_DRAG_END:
        // Must come before RowDragEnd: a drop that was taken climbs to the button, which destroys
        // the list and this row with it.
        GmStartMenuDragDone(row);
        RowDragEnd(RowOf(hdr), *(const FrameMsgDrag*)p1);
        return 0;
    default: return FrameDefProc(hdr, p1, p2);
    }
}

// The shown children from the bottom up, in the menu's order.
template <class Each>
void ForShown(FrameId list, Each each) {
    for (FrameId c = FrameGetRelated(list, 1, 0); c; c = FrameGetRelated(list, 5, c))
        if (FrameIsShown(c))
            each(c);
}

int ListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId list = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // One reading of the state decides for all rows, so items that exclude each other, such as
        // 10 and 11, cannot both be listed.
        const GmStartMenuState state = GmStartMenuCurrentState();
        unsigned separators = 0;
        for (const unsigned entry : GM_START_MENU_ORDER) {
            if (entry == START_MENU_ITEMS)
                FrameCreate(list, 0x300, SEPARATOR_FIRST_CODE + separators++, UiCtlSeparatorProc, 0);
            else if (GmStartMenuIsItemShown(entry, state))
                FrameCreate(list, 0x300, entry, RowProc, entry);
        }
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // The rows say the width; a separator takes what it is given.
        FrameVec2 size = {LIST_MIN_WIDTH, 0};
        // Heights add up while the width is the widest row's. With rows of 132 and 200 the list is
        // 200 wide, or 190 when the parent offers just 190; an inner width of 0 sets no limit.
        ForShown(list, [&](FrameId c) {
            const FrameVec2 s = FrameMeasure(c, {m.innerWidth, 0});
            if (FrameGetChildCode(c) < START_MENU_ITEMS)
                size.x = std::max(size.x, s.x);
            size.y += s.y;
        });
        size.x = m.innerWidth > 0 ? std::min(size.x, m.innerWidth) : size.x;
        *m.result = size;
        return 0;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        // Starts at the bottom and stacks upward, so the first entry of the order is the lowest.
        float y = 0;
        ForShown(list, [&](FrameId c) {
            const float h = FrameMeasure(c, {m.clientWidth, 0}).y;
            FrameSetRect(c, {0, y}, {m.clientWidth, h});
            y += h;
        });
        return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        // Passed on with the same id and item, so the button hears of it from its own child, the
        // list.
        if (n.notifyId == NOTIFY_ROW_CHOSEN || n.notifyId == NOTIFY_LIST_CLOSE)
            FrameNotify(list, n.notifyId, n.notifyParam, nullptr);
        if (n.notifyId == NOTIFY_DRAGGED_OUT && n.notifyData) {
            // A copy is changed, as the row's own data is const and lasts only for the call.
            GmStartMenuDrop drop = *(const GmStartMenuDrop*)n.notifyData;
            drop.point = FrameMapPoint(list, drop.point, FrameGetParent(list));
            FrameNotify(list, NOTIFY_DRAGGED_OUT, drop.item, &drop);
        }
        return 0;
    }
    default: return FrameDefProc(hdr, p1, p2);
    }
}

void Open(FrameId button) {
    const FrameId list = FrameCreate(button, 0, GM_START_MENU_CHILD_LIST, ListProc, 0);
    if (!list)
        return;
    FrameVec2 at, size, parentSize;
    FrameGetGeometry(button, &at, &size, &parentSize, nullptr);
    // The list has to exist with its rows before it can be measured; its size then decides where
    // it goes.
    const FrameVec2 listSize = FrameMeasure(list, parentSize);
    FrameSetRect(list, GmStartMenuListOffset(at, size, parentSize, listSize), listSize);
}

}  // namespace

void GmStartMenuToggle(FrameId button) {
    // The child itself is the sign of being open, so no flag can fall out of step with it.
    if (const FrameId list = FrameGetChild(button, GM_START_MENU_CHILD_LIST))
        FrameDestroy(list);
    else
        Open(button);
}

int GmStartMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId button = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        ((FrameMsgClassInfo*)p1)->baseParam = (uintptr_t)TextEncodeId(TEXT_CAPTION);
        return UiCtlAnswerClass(p1, UiCtlBtnProc, 0);
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = BUTTON_SIZE; return 0;
    case FRAME_MSG_MOUSE_DOWN: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // The list opens on the press and not on the release, and by the left button alone.
        if (((const FrameMsgMouse*)p1)->button == 0)
            GmStartMenuToggle(button);
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.childId != GM_START_MENU_CHILD_LIST)
            break;
        if (n.notifyId == NOTIFY_ROW_CHOSEN) {
            const unsigned item = (unsigned)n.notifyParam;
            // The map or mission may have changed since the list opened, so the row's colour is
            // not relied on.
            if (!GmStartMenuIsItemAvailable(item, GmStartMenuCurrentState()))
                return 0;  // the list stays open
            FrameNotify(button, GM_START_MENU_NOTIFY_CHOSEN, item, nullptr);
        }
        if (n.notifyId == NOTIFY_DRAGGED_OUT && n.notifyData) {
            GmStartMenuDrop drop = *(const GmStartMenuDrop*)n.notifyData;
            drop.point = FrameMapPoint(button, drop.point, FrameGetParent(button));
            FrameNotify(button, GM_START_MENU_NOTIFY_DRAGGED_OUT, drop.item, &drop);
        }
        // The list goes last, after the item and the point have been passed on. A drag-out closes
        // it as a choice does.
        if (n.notifyId == NOTIFY_ROW_CHOSEN || n.notifyId == NOTIFY_LIST_CLOSE || n.notifyId == NOTIFY_DRAGGED_OUT)
            FrameDestroy(n.frameId);
        return 0;
    }
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // Makes the button a drop target, so that a HUD icon can be dragged onto it.
        FrameSetMouseFlags(button, FRAME_MOUSE_DROP, 0);
        return result;
    }
    case FRAME_MSG_DRAG_OVER: {
        // An icon dropped on the button is taken off the HUD.
        const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
        // The answer is the row's code, 9, although an icon with code 10 is dragged. The icon's
        // EndDrag reads 9 as taken off and raises its removed notification, where 10 would have
        // moved it.
        if (m.accepted.word && m.code == GM_START_MENU_DRAG_ICON)
            *m.accepted.word = (int)GM_START_MENU_DRAG_ROW;
        return 0;
    }
    case FRAME_MSG_DROP: return 0;
    default:
        // Lets other code open or close the list by message, without a mouse press.
        if (hdr->msgId == MSG_TOGGLE) {
            GmStartMenuToggle(button);
            return 0;
        }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
