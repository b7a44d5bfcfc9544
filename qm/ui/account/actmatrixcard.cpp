// The matrix card step: a 9 x 9 card of codes with lettered columns and
// numbered rows, the three cells the server asked for marked 1, 2 and 3,
// and a masked field for their codes, typed or entered on a keypad whose
// digits move at every layout.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/mem.h"
#include "base/os/win32/osrandom.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/ui/account/actlogin.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"

namespace {

// The dialog procedure builds the children once from the three cell indices, and from then on the
// edit field holds the answer. Typing changes the field directly, while the keypad sends
// notifications that append a digit or empty it, and both paths end in UpdateSubmit, which decides
// whether the submit button is usable. A click on submit passes the text up to the parent as a
// notification, and the dialog itself does not judge it. Each grid cell keeps its type in its own
// frame's parameter word, and measuring and layout share one routine so that they agree.
const unsigned TEXT_HEADING = 58760, TEXT_INSTRUCTIONS = 58761, TEXT_SUBMIT = 31, TEXT_CANCEL = 24;
const unsigned TEXT_CLEAR = 61655;
const unsigned HEADING_STYLE = 0x100, HEADING_TEXT_STYLE = 7, INSTRUCTIONS_STYLE = 0x100;
const unsigned BUTTON_STYLE = 0x20100, EDIT_STYLE = CTL_EDIT_STYLE_PASSWORD | 0x100;
const unsigned GRID_STYLE = FRAME_STYLE_FILL, CELL_STYLE = 0x100, CELL_TEXT_STYLE = 0x24080, KEY_STYLE = 0x20000;
const unsigned ANSWER_CHARS = 32;  // the field's room, the terminator counted in
const float GRID_SIDE = 256, BUTTON_MIN_WIDTH = 120, EDIT_MIN_WIDTH = 120, KEY_SIDE = 32;
const unsigned GRID_LINE = 10;  // the header row and column, then nine of the card
const unsigned CELL_ART = 282827;
const Coord2u CELL_ART_SIZE = {64, 64};

// These values index CELL_FILL, so a new type needs an entry there in the same position.
enum : unsigned {
    CELL_PLAIN = 0,
    CELL_HEADER = 1,
    CELL_REQUESTED = 2,
    CELL_TYPES = 3,
};
// The plain entry only fills the slot, since the drawing code skips plain cells before it reads
// the table.
const uint32_t CELL_FILL[CELL_TYPES] = {0, 0x7F0000FF, 0x7F00FF00};

// --- a cell of the grid: its text and its type

const unsigned CELL_MSG_HEADER = 70;     // p1: the character
const unsigned CELL_MSG_REQUESTED = 71;  // p1: the character

// A cell starts plain and blank. A header or requested message then gives it one character and a
// type, which lives in the frame's parameter word and is read again when the content is built.
int CellProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId cell = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        *hdr->param = CELL_PLAIN;
        FrameCreate(cell, CELL_TEXT_STYLE, 0, CtlTextProc, 0);
        return result;
    }
    case CELL_MSG_HEADER:
    case CELL_MSG_REQUESTED: {
        const unsigned type = hdr->msgId == CELL_MSG_HEADER ? CELL_HEADER : CELL_REQUESTED;
        ASSERT_TEXT(type < CELL_TYPES, "type < TYPES");
        *hdr->param = type;
        // The character travels in the pointer argument itself, so p1 is a value here and must not
        // be dereferenced.
        const wchar_t text[2] = {(wchar_t)(uintptr_t)p1, 0};
        CtlTextSetText(FrameGetChild(cell, 0), text);
        // The type is read only while content is built, so a change of type has to ask for a
        // rebuild to become visible.
        FrameInvalidateContent(cell);
        return 0;
    }
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        const unsigned type = (unsigned)*hdr->param;
        if (type != CELL_PLAIN && (build.invalidLayers & 2)) {
            const HGrTexture fill = GrTextureCreateSolid(CELL_FILL[type]);
            FrameAddTexture(cell, build.frame, fill, {0, 0}, {1, 1}, 1);
            // The fill is created for each build and its handle closed at once, so the cell has no
            // handle to keep or release later.
            HandleClose(HandleToRec(fill));
            const FrameArtRegion whole = {{0, 0}, CELL_ART_SIZE, GR_TEXOP_BLEND_ALPHA, 0};
            FrameAddArtFile(cell, build.frame, UiArtPath(CELL_ART).path, CELL_ART_SIZE, whole, 1);
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Every cell a tenth of the grid, left to right from the top row down.
void GridLayout(const TArray<FrameId>& items, const FrameMsgLayout& layout) {
    // The y axis runs upwards, so the top row is found by subtracting from the height. In a 250 by
    // 250 area each cell is 25 square, and item 23 is row 2, column 3, placed at x = 75, y = 250 -
    // 75 = 175.
    const float w = layout.clientWidth / GRID_LINE, h = layout.clientHeight / GRID_LINE;
    for (unsigned k = 0; k < items.Count(); ++k) {
        const unsigned row = k / GRID_LINE, column = k % GRID_LINE;
        FrameSetRect(items[k], {w * (float)column, layout.clientHeight - h * (float)(row + 1)}, {w, h});
    }
}

// The grid: a frame list of the 100 cells that fills it.
int GridProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return FrameCallBaseProc(hdr, p1, p2);
}

// The three indices are read only while the grid is built and no pointer to them is kept, so the
// caller's array need not outlive creation.
FrameId CreateGrid(FrameId dialog, const uint32_t cells[ACT_MATRIX_CELLS]) {
    const FrameId holder = FrameCreate(dialog, 0, ACT_MATRIX_CHILD_GRID, GridProc, 0);
    const FrameId grid = FrameCreate(holder, GRID_STYLE, 0, CtlFrameListProc, 0);
    FrameSendMsg(grid, CTL_FRAMELIST_MSG_SET_LAYOUT, (void*)GridLayout, nullptr);
    static_assert(GRID_LINE == ACT_MATRIX_ROWS + 1 && GRID_LINE == ACT_MATRIX_COLUMNS + 1);
    // Items are added in index order because GridLayout places them by position in the list, and
    // the same number k is the code by which they are looked up below.
    for (unsigned k = 0; k < GRID_LINE * GRID_LINE; ++k)
        CtlFrameListAddItem(grid, {CELL_STYLE, k, CellProc, 0});
    // Row i gets its digit in item i * 10 and column i its letter in item i, so i = 9 labels item
    // 90 "9" and item 9 "I". Item 0, the corner, belongs to neither and stays blank.
    for (unsigned i = 1; i < GRID_LINE; ++i) {
        FrameSendMsg(CtlFrameListGetItemFrameId(grid, i * GRID_LINE), CELL_MSG_HEADER, (void*)(uintptr_t)(L'0' + i),
                     nullptr);
        FrameSendMsg(CtlFrameListGetItemFrameId(grid, i), CELL_MSG_HEADER, (void*)(uintptr_t)(L'A' + i - 1), nullptr);
    }
    // The mark is the position in the request, which tells the player the order of the codes. If
    // an index came twice, the later mark would replace the earlier one in that cell.
    for (unsigned m = 0; m < ACT_MATRIX_CELLS; ++m) {
        const uint32_t index = cells[m];
        ASSERT_TEXT(index / ACT_MATRIX_COLUMNS < ACT_MATRIX_ROWS, "row < MATRIX_ROW_COUNT");
        const unsigned item = ActMatrixCardGridItem(index);
        FrameSendMsg(CtlFrameListGetItemFrameId(grid, item), CELL_MSG_REQUESTED, (void*)(uintptr_t)(L'1' + m), nullptr);
    }
    return holder;
}

// --- the keypad: ten digits in a new order at every layout, and the clear key

const unsigned KEY_CLEAR = 10;

// The digits move but their identity does not: a key's child code is its digit, so a click reports
// the right digit wherever the last layout put the key. The parent hears 6 with the digit as
// parameter, or 7 for the clear key.
int KeypadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId keypad = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        for (unsigned digit = 0; digit < 10; ++digit) {
            const FrameId key = FrameCreate(keypad, KEY_STYLE, digit, UiCtlBtnProc, 0);
            const wchar_t text[2] = {(wchar_t)(L'0' + digit), 0};
            CtlBtnSetText(key, text);
        }
        CtlBtnSetCodedText(FrameCreate(keypad, KEY_STYLE, KEY_CLEAR, UiCtlBtnProc, 0), TextEncodeId(TEXT_CLEAR));
        return result;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        // The order maps a digit to its slot and is dropped after this layout, as the
        // notifications never need it. With order[7] = 5, the 7 goes to column 2 of the second
        // row.
        unsigned order[10];
        ActMatrixCardShuffle(order);
        // The step from one key to the next: the key's side plus a gap of half the font height.
        const float d = FrameGetFontHeight(keypad) / 2 + KEY_SIDE;
        for (unsigned digit = 0; digit < 10; ++digit) {
            const unsigned slot = order[digit];
            const float column = (float)(slot % 3), row = (float)(slot / 3 + 1);
            FrameSetRect(FrameGetChild(keypad, digit), {d * column, layout.clientHeight - d * row}, {KEY_SIDE, KEY_SIDE});
        }
        // Ten digits leave two slots free in the fourth row, beside slot 9. The clear key starts
        // at the second column and is one step wider than a digit, so it covers both.
        FrameSetRect(FrameGetChild(keypad, KEY_CLEAR), {d, layout.clientHeight - 4 * d}, {KEY_SIDE + d, KEY_SIDE});
        break;
    }
    case FRAME_MSG_MEASURE: {
        // With a font height of 16 the width is 2 * 8 + 3 * 32 = 112, which is where the third
        // column ends: 2 * 40 + 32.
        const float h = FrameGetFontHeight(keypad) / 2;
        *((const FrameMsgMeasure*)p1)->result = {2 * h + 3 * KEY_SIDE, 3 * h + 4 * KEY_SIDE};
        return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED && n.childId <= KEY_CLEAR) {
            FrameNotify(keypad, n.childId == KEY_CLEAR ? 7 : 6, n.childId, nullptr);
            return 0;
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// --- the dialog

FrameId Child(FrameId dialog, unsigned code) {
    return FrameGetChild(dialog, code);
}

// Any non-empty text enables the button. The length is not compared with what three codes would
// need.
void UpdateSubmit(FrameId dialog) {
    FrameEnable(Child(dialog, ACT_MATRIX_CHILD_SUBMIT), CtlEditGetTextLength(Child(dialog, ACT_MATRIX_CHILD_EDIT)) != 0);
}

void Create(FrameId dialog, const uint32_t* cells) {
    ASSERT_TEXT(cells, "cells");
    const FrameId heading = FrameCreate(dialog, HEADING_STYLE, ACT_MATRIX_CHILD_HEADING, CtlTextProc, 0);
    CtlTextSetCodedText(heading, TextEncodeId(TEXT_HEADING));
    FrameSetTextStyle(heading, HEADING_TEXT_STYLE);
    CreateGrid(dialog, cells);
    const FrameId submit = FrameCreate(dialog, BUTTON_STYLE, ACT_MATRIX_CHILD_SUBMIT, UiCtlBtnProc, 0);
    CtlBtnSetCodedText(submit, TextEncodeId(TEXT_SUBMIT));
    // The field starts empty, so the button starts disabled, as UpdateSubmit would leave it.
    FrameEnable(submit, false);
    CtlBtnSetCodedText(FrameCreate(dialog, BUTTON_STYLE, ACT_MATRIX_CHILD_CANCEL, UiCtlBtnProc, 0),
                       TextEncodeId(TEXT_CANCEL));
    const FrameId text = FrameCreate(dialog, INSTRUCTIONS_STYLE, ACT_MATRIX_CHILD_INSTRUCTIONS, CtlTextProc, 0);
    CtlTextSetCodedText(text, TextEncodeId(TEXT_INSTRUCTIONS));
    CtlEditSetMaxChars(FrameCreate(dialog, EDIT_STYLE, ACT_MATRIX_CHILD_EDIT, UiCtlEditProc, 0), ANSWER_CHARS);
    FrameCreate(dialog, 0, ACT_MATRIX_CHILD_KEYPAD, KeypadProc, 0);
}

// From the top down, half a font height apart: the heading across, the
// grid, the buttons side by side, the keypad, the field, the instructions.
FrameVec2 Arrange(FrameId dialog, float width, float height, bool place) {
    // With place false nothing is moved and only the size is worked out. Measuring passes a height
    // of 0, so y runs below zero and height - y is the total used, including the gap after the
    // last row.
    const float gap = FrameGetFontHeight(dialog) / 2;
    float y = height, widest = 0;
    // y is the top edge of the current row, hence the rectangle's origin at y - h. This helper
    // leaves y alone so that two children can share a row, and the caller steps down afterwards.
    auto put = [&](FrameId child, float x, float w, float h) {
        if (place)
            FrameSetRect(child, {x, y - h}, {w, h});
        widest = std::max(widest, x + w);
    };
    // The child is measured at the offered width with the height left open, and a child that needs
    // more width than offered gets it and widens the result.
    auto row = [&](unsigned code, float w) {
        const FrameId child = Child(dialog, code);
        const FrameVec2 size = FrameMeasure(child, {w, 0});
        put(child, 0, std::max(w, size.x), size.y);
        y -= size.y + gap;
    };
    row(ACT_MATRIX_CHILD_HEADING, width);
    put(Child(dialog, ACT_MATRIX_CHILD_GRID), 0, GRID_SIDE, GRID_SIDE);
    y -= GRID_SIDE + gap;
    const FrameId submit = Child(dialog, ACT_MATRIX_CHILD_SUBMIT), cancel = Child(dialog, ACT_MATRIX_CHILD_CANCEL);
    const FrameVec2 a = FrameMeasure(submit, {0, 0}), b = FrameMeasure(cancel, {0, 0});
    const float wa = std::max(a.x, BUTTON_MIN_WIDTH), wb = std::max(b.x, BUTTON_MIN_WIDTH);
    put(submit, 0, wa, a.y);
    put(cancel, wa + gap, wb, b.y);
    // The row is as high as the taller of the two buttons, so neither can reach into the keypad
    // below.
    y -= std::max(a.y, b.y) + gap;
    const FrameId keypad = Child(dialog, ACT_MATRIX_CHILD_KEYPAD);
    const FrameVec2 k = FrameMeasure(keypad, {0, 0});
    put(keypad, 0, k.x, k.y);
    y -= k.y + gap;
    row(ACT_MATRIX_CHILD_EDIT, EDIT_MIN_WIDTH);
    row(ACT_MATRIX_CHILD_INSTRUCTIONS, width);
    return {widest, height - y};
}

void OnChildNotify(FrameId dialog, const FrameMsgNotify& n) {
    const FrameId edit = Child(dialog, ACT_MATRIX_CHILD_EDIT);
    switch (n.childId) {
    case ACT_MATRIX_CHILD_CANCEL:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(dialog, ACT_MATRIX_NOTIFY_CANCEL, 0, nullptr);
        break;
    case ACT_MATRIX_CHILD_SUBMIT:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // The parent receives a pointer to this local buffer, which is wiped as soon as the
            // notification returns. A parent that needs the answer later must copy it while
            // handling the notification.
            wchar_t answer[ANSWER_CHARS] = {};
            CtlEditGetText(edit, ANSWER_CHARS, answer);
            FrameNotify(dialog, ACT_MATRIX_NOTIFY_ANSWER, (uintptr_t)answer, nullptr);
            MemWipe(answer, sizeof(answer));
            // The parent may destroy the dialog in answer to the notification, so the field is
            // checked before it is emptied for another try.
            if (FrameIsValid(edit))
                CtlEditSetText(edit, L"");
        }
        break;
    case ACT_MATRIX_CHILD_EDIT:
        if (n.notifyId == CTL_EDIT_NOTIFY_CHANGED)
            UpdateSubmit(dialog);
        break;
    case ACT_MATRIX_CHILD_KEYPAD:
        // The numbers 6 and 7 are the keypad's own notifications here, not the dialog's cancel and
        // answer, which share the values but go to the dialog's parent.
        if (n.notifyId == 6) {
            const unsigned length = CtlEditGetTextLength(edit);
            // One place is kept for the new digit and one for the terminator. At length 30 the
            // digit goes to index 30 and the zeroed index 31 ends the string; at length 31 the key
            // press is ignored.
            if (length <= ANSWER_CHARS - 2) {
                wchar_t text[ANSWER_CHARS] = {};
                CtlEditGetText(edit, ANSWER_CHARS, text);
                // The digit goes at the end of the text, wherever the caret stands.
                text[length] = (wchar_t)(L'0' + (n.notifyParam % 10));
                CtlEditSetText(edit, text);
                MemWipe(text, sizeof(text));
            }
            // Called outright, so the button's state does not depend on whether setting the text
            // from code raises a change notification.
            UpdateSubmit(dialog);
        } else if (n.notifyId == 7) {
            CtlEditSetText(edit, L"");
            UpdateSubmit(dialog);
        }
        break;
    default: break;
    }
}

// A uniform draw below n from the system's source (draws past the last
// whole multiple of n are thrown away).
unsigned RandomBelow(unsigned n) {
    // A plain remainder would favour small results. For n = 10 the limit is 4294967295 - 5 =
    // 4294967290, a multiple of 10, so each remainder has equally many accepted values and the six
    // draws from the limit up are repeated. n must not be 0; the shuffle passes 2 to 10.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % n;
    for (;;) {
        uint32_t value = 0;
        OsRandomFill(&value, sizeof(value));
        if (value < limit)
            return value % n;
    }
}

}  // namespace

// Skips the header row and column, for cells 0 to 80. Cell 20 is row 2, column 2 of the card and
// gives 2 * 10 + 2 + 11 = 33, the grid cell under "C" in the row "3". Cell 0 gives 11 and cell 80
// gives 99.
unsigned ActMatrixCardGridItem(uint32_t cell) {
    ASSERT_TEXT(cell / ACT_MATRIX_COLUMNS < ACT_MATRIX_ROWS, "row < MATRIX_ROW_COUNT");
    return (cell / ACT_MATRIX_COLUMNS) * GRID_LINE + cell % ACT_MATRIX_COLUMNS + GRID_LINE + 1;
}

// Fisher-Yates from the system's random source: every order equally likely,
// and none to be foretold from the game's own generator.
void ActMatrixCardShuffle(unsigned order[10]) {
    for (unsigned i = 0; i < 10; ++i)
        order[i] = i;
    // The draw includes i itself, so a digit may stay where it is. Drawing below i instead would
    // force each one to move and rule out many orders.
    for (unsigned i = 9; i > 0; --i)
        std::swap(order[i], order[RandomBelow(i + 1)]);
}

int ActMatrixCardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId dialog = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // p1 points at the create parameter, which is itself the pointer to the cells, hence the
        // double indirection.
        Create(dialog, *(const uint32_t* const*)p1);
        return result;
    }
    // The field takes the focus once creation is done, so the player can type without clicking
    // first.
    case FRAME_MSG_CREATED: FrameSetFocus(Child(dialog, ACT_MATRIX_CHILD_EDIT)); break;
    case FRAME_MSG_CHILD_NOTIFY:
        OnChildNotify(dialog, *(const FrameMsgNotify*)p1);
        // Handling the notification may have led the parent to destroy this dialog, and the base
        // procedure must not then be called for a dead frame.
        return FrameIsValid(dialog) ? FrameCallBaseProc(hdr, p1, p2) : 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        // An area with a zero side has nothing to arrange, so the children keep their places.
        if (layout.clientWidth != 0 && layout.clientHeight != 0)
            Arrange(dialog, layout.clientWidth, layout.clientHeight, true);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        *measure.result = Arrange(dialog, std::max(measure.innerWidth, GRID_SIDE), 0, false);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
