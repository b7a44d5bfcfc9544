// The frame list: a container whose items are ordinary child frames, each
// made by the list with the caller's procedure and named by its child code.
// Shown items stack from the top edge down, each as wide as the list; a sort
// handler keeps them in order; the owner may replace layout and measuring.
// The selecting frame list, pushed on top of it, keeps at most one item
// selected, tells items when they gain or lose it and tells the parent.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

// Styles.
const unsigned CTL_FRAMELIST_STYLE_LAYOUT_HIDDEN = 0x2000;    // hidden items keep their space
const unsigned CTL_FRAMELIST_STYLE_FIT_WIDTH = 0x4000;        // measured width is the widest item's
const unsigned CTL_FRAMELIST_STYLE_SELECT_NEIGHBOR = 0x8000;  // a selection going away moves to a neighbour
const unsigned CTL_FRAMELIST_STYLE_AUTO_SELECT = 0x10000;     // the first item added is selected

// Relations of the get and move messages.
const unsigned CTL_FRAMELIST_RELATION_NEXT = 0;
const unsigned CTL_FRAMELIST_RELATION_PREV = 1;
const unsigned CTL_FRAMELIST_RELATION_FIRST = 2;
const unsigned CTL_FRAMELIST_RELATION_LAST = 3;

// Notifications: 6 an item's own notification (param: CtlFrameListNotify*, a
// copy of the item's record); the selecting list adds 7 and 8 (param: code).
const unsigned CTL_FRAMELIST_NOTIFY_DESELECTED = 7;
const unsigned CTL_FRAMELIST_NOTIFY_SELECTED = 8;
// What the selecting list sends its items.
const unsigned CTL_FRAMELIST_ITEM_MSG_DESELECT = 70;
const unsigned CTL_FRAMELIST_ITEM_MSG_SELECT = 71;
// What an item raises to the selecting list: its selection must go, or select it.
const unsigned CTL_FRAMELIST_ITEM_NOTIFY_GONE = 6;
const unsigned CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME = 7;

// Messages.
const unsigned CTL_FRAMELIST_MSG_CLEAR = 70;
const unsigned CTL_FRAMELIST_MSG_ADD = 71;            // p1: const CtlFrameListAdd*, p2: FrameId* or null
const unsigned CTL_FRAMELIST_MSG_REMOVE = 72;         // p1: code
const unsigned CTL_FRAMELIST_MSG_GET = 73;            // p1: CtlFrameListGet*
const unsigned CTL_FRAMELIST_MSG_GET_SHOWN = 74;      // p1: CtlFrameListGet*
const unsigned CTL_FRAMELIST_MSG_GET_FRAME = 75;      // p1: code, p2: FrameId*
const unsigned CTL_FRAMELIST_MSG_GET_RECT = 76;       // p1: code, p2: FrameRect* (root units)
const unsigned CTL_FRAMELIST_MSG_IS_EMPTY = 77;       // p2: unsigned*
const unsigned CTL_FRAMELIST_MSG_IS_SHOWN = 78;       // p1: code, p2: unsigned*
const unsigned CTL_FRAMELIST_MSG_MOVE = 79;           // p1: const CtlFrameListMove*
const unsigned CTL_FRAMELIST_MSG_SORT = 80;
const unsigned CTL_FRAMELIST_MSG_RESORT_ITEM = 81;    // p1: code
const unsigned CTL_FRAMELIST_MSG_SET_LAYOUT = 82;     // p1: CtlFrameListLayoutFunc
const unsigned CTL_FRAMELIST_MSG_SET_MEASURE = 83;    // p1: CtlFrameListMeasureFunc
const unsigned CTL_FRAMELIST_MSG_SET_SORT = 84;       // p1: CtlFrameListSortFunc
const unsigned CTL_FRAMELIST_MSG_SHOW = 85;           // p1: const CtlFrameListShow*
const unsigned CTL_FRAMELIST_MSG_CLEAR_SELECTION = 86;
const unsigned CTL_FRAMELIST_MSG_GET_SELECTION = 87;  // p2: CtlFrameListSelection*
const unsigned CTL_FRAMELIST_MSG_SELECT = 88;         // p1: code

struct CtlFrameListAdd {
    unsigned styles;
    unsigned code;
    FrameProc proc;
    uintptr_t createParam;
};
struct CtlFrameListGet {
    unsigned relation;
    unsigned siblingCode;
    FrameId* frameId;  // may be null
    unsigned* code;    // may be null
};
struct CtlFrameListMove {
    unsigned code;
    unsigned relation;
    unsigned siblingCode;
};
struct CtlFrameListShow {
    unsigned code;
    unsigned show;
};
struct CtlFrameListSelection {
    unsigned hasSelection;
    unsigned code;
};

// Non-zero: item a belongs after item b.
using CtlFrameListSortFunc = unsigned (*)(FrameId a, FrameId b);
using CtlFrameListLayoutFunc = void (*)(const TArray<FrameId>& items, const FrameMsgLayout& msg);
using CtlFrameListMeasureFunc = void (*)(const TArray<FrameId>& items, const FrameMsgMeasure& msg);

int CtlFrameListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CtlFrameListSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

FrameId CtlFrameListAddItem(FrameId frameId, const CtlFrameListAdd& item);
// Frame id and code of the related item; 0 and 0 when there is none.
FrameId CtlFrameListGetItem(FrameId frameId, unsigned relation, unsigned siblingCode, unsigned* code = nullptr);
FrameId CtlFrameListGetShownItem(FrameId frameId, unsigned relation, unsigned siblingCode,
                                 unsigned* code = nullptr);
FrameId CtlFrameListGetItemFrameId(FrameId frameId, unsigned code);
FrameRect CtlFrameListGetItemRect(FrameId frameId, unsigned code);
bool CtlFrameListIsEmpty(FrameId frameId);
bool CtlFrameListIsItemShown(FrameId frameId, unsigned code);
void CtlFrameListMoveItem(FrameId frameId, unsigned code, unsigned relation, unsigned siblingCode);
void CtlFrameListSort(FrameId frameId);
void CtlFrameListSetMeasureHandler(FrameId frameId, CtlFrameListMeasureFunc handler);
void CtlFrameListSetSortHandler(FrameId frameId, CtlFrameListSortFunc handler);
void CtlFrameListShowItem(FrameId frameId, unsigned code, bool show);
void CtlFrameListClearSelection(FrameId frameId);
// Whether there is a selection; its code through the out argument.
bool CtlFrameListGetSelection(FrameId frameId, unsigned* selectedCode);
void CtlFrameListSelectItem(FrameId frameId, unsigned code);
