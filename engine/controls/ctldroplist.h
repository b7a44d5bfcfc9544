// The drop-down list: a closed field showing the selected item's text, and a
// pop-up list (a multi-column list child) to choose another. Items carry a
// coded text, shown once decoded, and a data word; a sort function may keep
// them in order. With CTL_STYLE_TABSTOP the open pop-up takes the keyboard:
// typed letters pick the first item that starts with them. Create parameter:
// coded strings one after another, each with its terminator, ended by an
// empty one; or null.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned CTL_DROPLIST_STYLE_ONE_LINE = 0x2000;  // the pop-up's rows on one line each
const unsigned CTL_DROPLIST_INDEX_NULL = (unsigned)-1;
const unsigned CTL_DROPLIST_POPUP = 1;  // the pop-up's child code

// Notifications: 6 the user changed the selection (param: index); 7 the pop-up
// closed; 8 the user opened it.
const unsigned CTL_DROPLIST_NOTIFY_SELECTION = 6;
const unsigned CTL_DROPLIST_NOTIFY_CLOSED = 7;
const unsigned CTL_DROPLIST_NOTIFY_OPENED = 8;

// Messages.
const unsigned CTL_DROPLIST_MSG_ADD = 70;         // p1: const CtlDropListAdd*
const unsigned CTL_DROPLIST_MSG_ADD_DISABLED = 71;  // p1: const CtlDropListAdd*; the row cannot be chosen
const unsigned CTL_DROPLIST_MSG_CLEAR = 72;
const unsigned CTL_DROPLIST_MSG_CLOSE = 73;
const unsigned CTL_DROPLIST_MSG_GET_COUNT = 74;   // p1: unsigned*
const unsigned CTL_DROPLIST_MSG_GET_PLACEMENT = 75;  // hook, p2: CtlDropListPlacement*, zero-filled
const unsigned CTL_DROPLIST_MSG_GET_SELECTION = 76;  // p1: unsigned*
const unsigned CTL_DROPLIST_MSG_GET_TEXT = 77;    // p1: const CtlDropListText*
const unsigned CTL_DROPLIST_MSG_GET_DATA = 78;    // p1: CtlDropListData*
const unsigned CTL_DROPLIST_MSG_OPEN = 79;
const unsigned CTL_DROPLIST_MSG_SET_HEIGHT = 80;  // p1: const float*
const unsigned CTL_DROPLIST_MSG_SET_SELECTION = 81;  // p1: index, -1 the last
const unsigned CTL_DROPLIST_MSG_SET_SORT = 82;    // p1: CtlDropListSortFunc or null
const unsigned CTL_DROPLIST_MSG_SET_DATA = 83;    // p1: const CtlDropListData*; index -1 the last
const unsigned CTL_DROPLIST_MSG_DRAW_TEXT = 84;   // hook, p1: FrameMsgText*

// The field's flat colours.
const uint32_t CTL_DROPLIST_ARROW_OPEN = 0xFF8080FF;
const uint32_t CTL_DROPLIST_ARROW = 0xFF404040;
const uint32_t CTL_DROPLIST_FIELD = 0xFF202020;
const uint32_t CTL_DROPLIST_POPUP_FACE = 0xFF000000;

struct CtlDropListAdd {
    const wchar_t* text;
    uint32_t data;
};
struct CtlDropListText {
    unsigned index;
    unsigned chars;  // the buffer's size
    wchar_t* buffer;
};
struct CtlDropListData {
    unsigned index;
    uint32_t data;
};
struct CtlDropListPlacement {
    FrameProc popupProc;  // null: the plain pop-up
    float xOffset;
    float extraWidth;
    float yBelow;
    float yAbove;
};
#if !defined(_WIN64)
static_assert(sizeof(CtlDropListPlacement) == 20);
#endif

// Non-zero when item 1 belongs before item 2.
using CtlDropListSortFunc = unsigned (*)(const wchar_t text1[], uint32_t data1, const wchar_t text2[],
                                         uint32_t data2);

int CtlDropListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void CtlDropListAddItem(FrameId frameId, const wchar_t text[], uint32_t data);
void CtlDropListAddItemEx(FrameId frameId, const wchar_t text[], uint32_t data);
void CtlDropListClose(FrameId frameId);
void CtlDropListOpen(FrameId frameId);
bool CtlDropListIsOpen(FrameId frameId);
unsigned CtlDropListGetCount(FrameId frameId);
unsigned CtlDropListGetSelection(FrameId frameId);
void CtlDropListGetItemText(FrameId frameId, unsigned index, unsigned chars, wchar_t buffer[]);
uint32_t CtlDropListGetItemData(FrameId frameId, unsigned index);
void CtlDropListSetListHeight(FrameId frameId, float height);
void CtlDropListSetSelection(FrameId frameId, unsigned index);
void CtlDropListSetSortFunc(FrameId frameId, CtlDropListSortFunc sort);
void CtlDropListSetItemData(FrameId frameId, unsigned index, uint32_t data);
