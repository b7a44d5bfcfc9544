// The multi-column list: rows of cells in fixed columns, each cell an item
// with an optional coded text, image-list images, a data block, flags, a user
// word and explicit text-style values. Row 0 may be a header. The list keeps
// one selected row, a first visible data row ("top"), the cell under the
// pointer and a vertical scroll bar (child 0), and keeps the drawn models of
// the visible items between builds, moving them by a transform: only the
// visible rows cost anything per frame. With CTL_LIST_STYLE_OWNER_DRAW the
// parent draws and measures the items.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"
#include "engine/gr/grmodel.h"

// Styles.
const unsigned CTL_LIST_STYLE_HEADER = 0x2000;         // row 0 heads the list: always shown, never selected
const unsigned CTL_LIST_STYLE_SCROLL_LEFT = 0x4000;    // the scroll bar on the left
const unsigned CTL_LIST_STYLE_NO_SELECT = 0x8000;
const unsigned CTL_LIST_STYLE_ORIGIN_BOTTOM = 0x10000;  // rows stack upwards; not with a header
const unsigned CTL_LIST_STYLE_OWNER_DRAW = 0x20000;
const unsigned CTL_LIST_STYLE_SCROLL_ALWAYS = 0x40000;

const unsigned CTL_LIST_INDEX_HEADER = 0;
const unsigned CTL_LIST_SCROLL_BAR = 0;  // the scroll bar's child code

// Item flags.
const unsigned CTL_LIST_ITEM_DISABLED = 0x1;  // the row cannot be selected
const unsigned CTL_LIST_ITEM_ONE_LINE = 0x2;  // the text on one line

// The fields of an item record.
const unsigned CTL_LIST_FIELD_DATA = 0x1;
const unsigned CTL_LIST_FIELD_FLAGS = 0x2;
const unsigned CTL_LIST_FIELD_IMAGES = 0x4;
const unsigned CTL_LIST_FIELD_INDEX = 0x8;
const unsigned CTL_LIST_FIELD_USER = 0x10;
const unsigned CTL_LIST_FIELD_TEXT = 0x20;
const unsigned CTL_LIST_FIELD_STYLE = 0x40;

// One cell as add, get, set and find take it.
struct CtlListItemMsg {
    unsigned fieldMask;
    unsigned dataBytes;
    void* data;
    unsigned flags;
    unsigned imageCount;
    unsigned* images;
    unsigned index;   // row; (unsigned)-1 the selection (get, set); where to insert (add)
    unsigned column;  // 0 in a list of one column
    unsigned user;
    unsigned textCapacity;  // get: characters the buffer holds
    wchar_t* text;          // coded text (add, set, find) or the buffer (get)
    unsigned style[2];      // text effect word and colour
};
#if !defined(_WIN64)
static_assert(sizeof(CtlListItemMsg) == 52);
#endif

// What the list asks of itself (message 78); every field 0 by default.
struct CtlListMetrics {
    FrameProc scrollClass;  // pushed on the scroll bar
    float leftBorder;
    float bottomBorder;
    float rightBorder;
    float topBorder;
    float rowSpacing;
    float columnSpacing;
};
#if !defined(_WIN64)
static_assert(sizeof(CtlListMetrics) == 28);
#endif

// The create parameter; may be null for one column without a header.
struct CtlListCreate {
    unsigned columns;                  // at least 1
    const float* widths;               // columns - 1 fractions of the width; the last takes the rest
    const CtlListItemMsg* headerItems;  // one per column, with CTL_LIST_STYLE_HEADER
};

// Notifications. Points are in the parent's coordinates.
const unsigned CTL_LIST_NOTIFY_DOUBLE_CLICK = 6;  // CtlListNotifyCell*
const unsigned CTL_LIST_NOTIFY_ROW_FREED = 7;     // param: row
const unsigned CTL_LIST_NOTIFY_PRESS = 8;         // CtlListNotifyPress*
const unsigned CTL_LIST_NOTIFY_DRAW_ITEM = 9;     // CtlListNotifyDraw*
const unsigned CTL_LIST_NOTIFY_ACTIVATE = 10;     // CtlListNotifyRow*
const unsigned CTL_LIST_NOTIFY_MEASURE_ITEM = 11;  // CtlListNotifyMeasure*
const unsigned CTL_LIST_NOTIFY_DRAG_END = 12;     // CtlListNotifyDrag*, and 13 to 15
const unsigned CTL_LIST_NOTIFY_DRAG_MOVE = 13;
const unsigned CTL_LIST_NOTIFY_DROP = 14;
const unsigned CTL_LIST_NOTIFY_DRAG_OVER = 15;
const unsigned CTL_LIST_NOTIFY_CONTEXT = 16;      // CtlListNotifyRow*
const unsigned CTL_LIST_NOTIFY_SELECTION = 17;    // param: row or -1
const unsigned CTL_LIST_NOTIFY_HOVER_ENTER = 18;  // CtlListNotifyHover*
const unsigned CTL_LIST_NOTIFY_HOVER_LEAVE = 19;

struct CtlListNotifyCell {
    int row;
    int column;
    FrameVec2 point;
};
struct CtlListNotifyPress {
    int row;
    int column;
    unsigned user;
    FrameVec2 point;
    FrameVec2 itemPoint;
    float itemWidth;
    float itemHeight;
    unsigned buttons;
    unsigned nextWord;  // the press message's word after the held buttons
};
struct CtlListNotifyDraw {
    int row;
    int column;
    FrameRect cell;  // {0, 0, width, height}
    FrameVec2 position;
    TArray<HGrModel>* models;  // the parent appends to it
};
struct CtlListNotifyRow {
    int row;
    FrameVec2 point;
};
struct CtlListNotifyMeasure {
    int row;
    int column;
    FrameVec2 limit;
    FrameVec2* size;  // preset to 0 x 0
};
struct CtlListNotifyDrag {
    int row;
    unsigned user;
    FrameVec2 point;
    FrameVec2 itemPoint;
    const FrameMsgDrag* drag;
};
struct CtlListNotifyHover {
    int row;
    int column;
    unsigned user;
    FrameVec2 point;
    FrameVec2 itemPoint;
};

// Messages.
const unsigned CTL_LIST_MSG_ADD_ROW = 70;      // p1: const CtlListItemMsg[columns]
const unsigned CTL_LIST_MSG_CLEAR = 71;
const unsigned CTL_LIST_MSG_REMOVE_ROW = 72;   // p1: row or -1
const unsigned CTL_LIST_MSG_REFRESH = 73;      // p1: const CtlListCell*; -1 = every row or column
const unsigned CTL_LIST_MSG_FIND = 74;         // p1: CtlListItemMsg*; writes index
const unsigned CTL_LIST_MSG_HIT_TEST = 75;     // p1: CtlListHitTest*
const unsigned CTL_LIST_MSG_GET_ITEM = 76;     // p1: CtlListItemMsg*
const unsigned CTL_LIST_MSG_GET_COUNT = 77;    // p2: unsigned*
const unsigned CTL_LIST_MSG_GET_METRICS = 78;  // hook, p2: CtlListMetrics*, zero-filled
const unsigned CTL_LIST_MSG_GET_TOP = 79;      // p2: unsigned*
const unsigned CTL_LIST_MSG_GET_SELECTION = 80;  // p2: int*
const unsigned CTL_LIST_MSG_ACTIVATE = 81;     // p1: const CtlListNotifyRow*
const unsigned CTL_LIST_MSG_MOVE_ROW = 82;     // p1: const CtlListMove*
const unsigned CTL_LIST_MSG_CONTEXT = 83;      // p1: const CtlListNotifyRow*
const unsigned CTL_LIST_MSG_SET_IMAGES = 84;   // p1: HFrameImageList or null
const unsigned CTL_LIST_MSG_SET_ITEM = 85;     // p1: const CtlListItemMsg*
const unsigned CTL_LIST_MSG_SET_TOP = 86;      // p1: row
const unsigned CTL_LIST_MSG_PUSH_SCROLL_CLASS = 87;  // p1: FrameProc
const unsigned CTL_LIST_MSG_SELECT = 88;       // p1: row or -1; no notification
const unsigned CTL_LIST_MSG_DRAW_TEXT = 89;    // hooks, p1: FrameMsgText*: a normal item's text,
const unsigned CTL_LIST_MSG_DRAW_DISABLED = 90;  // a disabled item's,
const unsigned CTL_LIST_MSG_DRAW_SELECTED = 91;  // one in the selected row

const unsigned CTL_LIST_FILL_SELECTION = 1;  // the selection bar, on layer 4
const uint32_t CTL_LIST_TEXT_DISABLED = 0xFF808080;

struct CtlListCell {
    int row;
    int column;
};
struct CtlListHitTest {
    FrameVec2 point;  // in the list's coordinates
    int* row;         // -1 when nothing is hit
    int* column;
};
struct CtlListMove {
    unsigned srcIndex;
    unsigned dstIndex;
};

int CtlListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

void CtlListAddRow(FrameId frameId, const CtlListItemMsg items[]);
unsigned CtlListGetCount(FrameId frameId);
unsigned CtlListGetTop(FrameId frameId);
int CtlListGetSelection(FrameId frameId);
void CtlListSetTop(FrameId frameId, unsigned row);
void CtlListSelect(FrameId frameId, int row);
CtlListCell CtlListHitTestPoint(FrameId frameId, FrameVec2 point);
