// The selectable text item.
#include "engine/controls/ctltextselectable.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlinti.h"

namespace {

// invalidLayers holds one bit per layer, so a layer index has to be shifted into a mask before it
// can be tested or invalidated.
const unsigned BACKGROUND_BIT = 1u << FRAME_LAYER_BACKGROUND;
const unsigned TEXT_BIT = 1u << FRAME_LAYER_TEXT;

// State kept for one item frame. m_selected changes only through the SELECT and DESELECT messages
// in ControlMsg, number is drawn only when it is not -1, and column is the horizontal offset at
// which the text starts while a number is shown.
struct TextItem {
    unsigned m_selected = 0;
    unsigned m_selectable = 1;
    CCtlCaption text;
    unsigned textFlags = 0;
    int number = -1;
    float column = 0;
};

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// A limit of zero or less means unbounded: Limited(50, 30) gives 30, but Limited(50, 0) gives 50.
float Limited(float value, float limit) {
    return limit > 0 ? std::min(value, limit) : value;
}

// Drawing goes through messages sent to the item's own frame, and ControlMsg holds the default
// handling for them. Handlers can run arbitrary code, hence the FrameIsValid tests between sends.
void Build(const FrameMsgHdr* hdr, const TextItem* item, const FrameMsgBuildContent& msg) {
    const FrameId id = hdr->frameId;
    if (msg.invalidLayers & TEXT_BIT) {
        const uint32_t colour = FrameIsEnabled(id) ? 0 : CTL_TEXTSEL_TEXT_DISABLED;
        FrameRect rect = msg.frame;
        if (item->number != -1) {
            wchar_t digits[20];
            StrPrintf(digits, 20, L"%i", item->number);
            // The number takes the strip left of the column and the text takes the rest. With a
            // frame from 10 to 100 and a column of 30, the number gets 10 to 40 and the text 40 to
            // 100. A column of 200 is clamped to 100, which leaves the text no width.
            rect.x0 = std::min(msg.frame.x0 + item->column, msg.frame.x1);
            FrameSendTextMsg(id, CTL_TEXTSEL_MSG_DRAW_NUMBER, digits, item->textFlags,
                             {msg.frame.x0, msg.frame.y0, rect.x0, msg.frame.y1}, FRAME_TEXT_STYLE_DEFAULT, 0, colour,
                             0, nullptr);
        }
        if (const wchar_t* display = item->text.Display(); display && FrameIsValid(id))
            FrameSendTextMsg(id, CTL_TEXTSEL_MSG_DRAW_TEXT, display, item->textFlags, rect, FRAME_TEXT_STYLE_DEFAULT,
                             0, colour, 0, nullptr);
    }
    // Sent whichever layers are invalid, because Background tests its own layer bit.
    if (FrameIsValid(id))
        FrameSendMsg(id, CTL_TEXTSEL_MSG_DRAW_BACKGROUND, (void*)&msg, nullptr);
}

void Background(const FrameMsgHdr* hdr, const TextItem* item, const FrameMsgBuildContent& msg) {
    if (!(msg.invalidLayers & BACKGROUND_BIT) || !item->m_selectable)
        return;
    const bool over = FrameIsMouseOver(hdr->frameId);
    // Zero stands for no highlight, so an item that is neither selected nor under the mouse adds
    // no quad.
    uint32_t colour = 0;
    if (item->m_selected)
        colour = over ? CTL_TEXTSEL_SELECTED_HOVER : CTL_TEXTSEL_SELECTED;
    else if (over)
        colour = CTL_TEXTSEL_HOVER;
    if (colour)
        CtlAddSolidQuad(hdr->frameId, msg.client, colour, FRAME_LAYER_BACKGROUND);
}

void Measure(const FrameMsgHdr* hdr, const TextItem* item, const FrameMsgMeasure& msg) {
    const FrameId id = hdr->frameId;
    const float fontHeight = FrameGetFontHeight(id);
    FrameVec2 size = {0, 0};
    if (const wchar_t* display = item->text.Display())
        size = FrameMeasureText(id, display, item->textFlags, {0, 0, msg.innerWidth, msg.innerHeight},
                                FRAME_TEXT_STYLE_DEFAULT);
    else if (hdr->styles & CTL_TEXTSEL_STYLE_ONE_LINE)
        size = {0, Limited(fontHeight, msg.innerHeight)};
    // The column is added to the text width and then capped: column 30 plus text 50 gives 80, or
    // 60 if innerWidth is 60. The height is at least one font line, since the number needs it even
    // when there is no text.
    if (item->number != -1) {
        size.x = Limited(item->column + size.x, msg.innerWidth);
        size.y = Limited(std::max(fontHeight, size.y), msg.innerHeight);
    }
    *msg.result = size;
}

// For changes that affect the text's extent: the layer must be rebuilt and the parent layout must
// learn that the measured size may differ.
void Redraw(FrameId id) {
    FrameInvalidateLayers(id, TEXT_BIT);
    FrameContentSizeChanged(id);
}

// Clicks and hovering never set m_selected here. They only send SELECT_ME, and the state changes
// when a SELECT message comes back. Items that are not selectable ignore the mouse entirely.
void Mouse(const FrameMsgHdr* hdr, TextItem* item, void* p1) {
    const FrameId id = hdr->frameId;
    const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
    if (!item->m_selectable)
        return;
    switch (hdr->msgId) {
    case FRAME_MSG_MOUSE_DOWN:
        if (mouse->button != 0)
            break;
        // Selection is requested before activation, so a listener hears of them in that order. The
        // SELECT_ME handler may destroy the frame, in which case activation is dropped.
        if (!item->m_selected) {
            FrameNotify(id, CTL_TEXTSEL_NOTIFY_SELECT_ME, 0, nullptr);
            if (!FrameIsValid(id))
                break;
        }
        if (!(hdr->styles & CTL_TEXTSEL_STYLE_ACTIVATE_ON_RELEASE))
            FrameNotify(id, CTL_TEXTSEL_NOTIFY_ACTIVATED, (uintptr_t)mouse, nullptr);
        break;
    // The background colour depends on FrameIsMouseOver, so it has to be rebuilt when the hover
    // state changes.
    case FRAME_MSG_MOUSE_OVER: FrameInvalidateContent(id); break;
    case FRAME_MSG_MOUSE_MOVE:
        if ((hdr->styles & CTL_TEXTSEL_STYLE_SELECT_ON_HOVER) && !item->m_selected)
            FrameNotify(id, CTL_TEXTSEL_NOTIFY_SELECT_ME, 0, nullptr);
        break;
    case FRAME_MSG_MOUSE_UP:
        // Releasing outside the item does not activate it, so a press can be cancelled by dragging
        // away.
        if (mouse->button == 0 && (hdr->styles & CTL_TEXTSEL_STYLE_ACTIVATE_ON_RELEASE) && mouse->inside)
            FrameNotify(id, CTL_TEXTSEL_NOTIFY_ACTIVATED, (uintptr_t)mouse, nullptr);
        break;
    default: break;
    }
}

// Null clears the text, and plain text is shown at once. Coded text is only started here; the
// redraw follows when FRAME_MSG_TEXT_READY delivers the decoded string.
void SetText(FrameId id, TextItem* item, const wchar_t text[], bool coded) {
    if (!text) {
        item->text.Clear();
        Redraw(id);
        return;
    }
    if (!coded) {
        item->text.SetPlain(text);
        Redraw(id);
        return;
    }
    // Setting the same coded string again does nothing, so it produces no new READY notification
    // either.
    if (item->text.IsCoded() && StrCmp(item->text.Coded(), text) == 0)
        return;
    item->text.SetCoded(id, text, 0);
}

void ControlMsg(const FrameMsgHdr* hdr, TextItem* item, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case CTL_FRAMELIST_ITEM_MSG_DESELECT:
        // Select and deselect must alternate: sending either one twice in a row trips an
        // assertion.
        ASSERT_TEXT(item->m_selected, "m_selected");
        item->m_selected = 0;
        FrameInvalidateContent(id);
        break;
    case CTL_FRAMELIST_ITEM_MSG_SELECT:
        ASSERT_TEXT(!item->m_selected, "!m_selected");
        ASSERT_TEXT(item->m_selectable, "m_selectable");
        item->m_selected = 1;
        FrameInvalidateContent(id);
        break;
    case CTL_TEXTSEL_MSG_GET_NUMBER:
        ASSERT_TEXT(p2, "param");
        *(CtlTextSelectableNumber*)p2 = {item->number, item->column};
        break;
    case CTL_TEXTSEL_MSG_IS_SELECTABLE:
        *(unsigned*)p2 = item->m_selectable;
        break;
    case CTL_TEXTSEL_MSG_IS_SELECTED:
        *(unsigned*)p2 = item->m_selected;
        break;
    case CTL_TEXTSEL_MSG_GET_TEXT: {
        const wchar_t* display = item->text.Display();
        if (!display)
            display = L"";
        ((TArray<wchar_t>*)p2)->Assign(display, StrLen(display) + 1);
        break;
    }
    case CTL_TEXTSEL_MSG_SET_NUMBER: {
        const CtlTextSelectableNumber* number = (const CtlTextSelectableNumber*)p1;
        if (number->number != item->number || number->column != item->column) {
            item->number = number->number;
            item->column = number->column;
            Redraw(id);
        }
        break;
    }
    case CTL_TEXTSEL_MSG_SET_SELECTABLE: {
        // The pointer value itself is the flag and is never dereferenced.
        const unsigned selectable = p1 != nullptr;
        if (selectable == item->m_selectable)
            break;
        item->m_selectable = selectable;
        FrameInvalidateContent(id);
        // The new state is stored before the notification goes out. m_selected stays set until a
        // DESELECT message arrives.
        if (!selectable && item->m_selected)
            FrameNotify(id, CTL_TEXTSEL_NOTIFY_GONE, 0, nullptr);
        break;
    }
    case CTL_TEXTSEL_MSG_SET_CODED: SetText(id, item, (const wchar_t*)p1, true); break;
    case CTL_TEXTSEL_MSG_SET_TEXT: SetText(id, item, (const wchar_t*)p1, false); break;
    case CTL_TEXTSEL_MSG_DRAW_TEXT:
    case CTL_TEXTSEL_MSG_DRAW_NUMBER: {
        const FrameMsgText* text = (const FrameMsgText*)p1;
        FrameAddText(id, text->text, text->flags, text->rect, text->effect, text->colour, nullptr, FRAME_LAYER_TEXT);
        break;
    }
    case CTL_TEXTSEL_MSG_DRAW_BACKGROUND: Background(hdr, item, *(const FrameMsgBuildContent*)p1); break;
    default: break;
    }
}

// Returns false only for the margins query and true for everything else, including messages it
// does not act on.
bool HandleMsg(const FrameMsgHdr* hdr, TextItem* item, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: Build(hdr, item, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_ENABLE:
        FrameInvalidateLayers(id, TEXT_BIT);
        // A null p1 means the frame is being disabled; a selected item then reports GONE but keeps
        // m_selected. Only the text layer is invalidated, as the text colour is what depends on
        // the enabled state.
        if (!p1 && item->m_selected)
            FrameNotify(id, CTL_TEXTSEL_NOTIFY_GONE, 0, nullptr);
        break;
    case FRAME_MSG_GET_MARGINS:
        ASSERT_TEXT(p2, "param");
        *(FrameRect*)p2 = {1, 0, 1, 2};
        return false;
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_OVER:
    case FRAME_MSG_MOUSE_MOVE:
    case FRAME_MSG_MOUSE_UP: Mouse(hdr, item, p1); break;
    case FRAME_MSG_MEASURE: Measure(hdr, item, *(const FrameMsgMeasure*)p1); break;
    case FRAME_MSG_TEXT_STYLE: Redraw(id); break;
    case FRAME_MSG_TEXT_READY:
        // A decoded result is ignored if the item no longer holds coded text when it arrives.
        if (item->text.IsCoded()) {
            const FrameMsgTextReady* ready = (const FrameMsgTextReady*)p1;
            item->text.Decoded(ready->text);
            Redraw(id);
            FrameNotify(id, CTL_TEXTSEL_NOTIFY_READY, ready->param, nullptr);
        }
        break;
    case FRAME_MSG_UI_SCALE:
        if (item->text.IsCoded()) {
            item->text.Redecode(id, ((const unsigned*)p1)[1]);
        }
        break;
    default:
        if (hdr->msgId >= FRAME_MSG_EX)
            ControlMsg(hdr, item, p1, p2);
        break;
    }
    return true;
}

// p1 points to a record pointer whose first entry is the coded string. If the record or that entry
// is null, the item starts without text.
void Create(const FrameMsgHdr* hdr, TextItem* item, void* p1) {
    item->textFlags = (hdr->styles & CTL_TEXTSEL_STYLE_ONE_LINE) ? FRAME_TEXT_ONE_LINE : 0;
    const wchar_t* const* record = *(const wchar_t* const* const*)p1;
    if (record && *record)
        item->text.SetCoded(hdr->frameId, *record, 0);
    FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_UI_SCALE);
}

}  // namespace

int CtlTextSelectableProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<TextItem> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}

// The array is cleared first, so it stays empty if nothing answers the message.
void CtlTextSelectableGetText(FrameId frameId, TArray<wchar_t>* text) {
    ASSERT_TEXT(text, "unencodedText");
    text->Clear();
    FrameSendMsg(frameId, CTL_TEXTSEL_MSG_GET_TEXT, nullptr, text);
}

// Passing -1 as the number removes it. The message lives on the stack, which works because the
// handler copies both values.
void CtlTextSelectableSetNumber(FrameId frameId, int number, float column) {
    const CtlTextSelectableNumber msg = {number, column};
    FrameSendMsg(frameId, CTL_TEXTSEL_MSG_SET_NUMBER, (void*)&msg, nullptr);
}

// Orders strings with digit runs compared by value: "item9" against "item10" parses 9 and 10,
// reaches both ends, and returns -1.
int CtlTextSelectableCompare(const wchar_t str1[], const wchar_t str2[]) {
    ASSERT_TEXT(str1, "str1");
    ASSERT_TEXT(str2, "str2");
    unsigned num1 = 0, num2 = 0;
    for (;;) {
        if (IsDigit(*str1) && IsDigit(*str2)) {
            // Settles the previous pair of numbers before it is overwritten. For "1.5" and "2.3",
            // the pending 1 and 2 decide the result when the second digit runs are reached.
            if (num1 != num2)
                return num1 > num2 ? 1 : -1;
            num1 = StrToUnsigned(str1, &str1, 0);
            num2 = StrToUnsigned(str2, &str2, 0);
            continue;
        }
        // Compares raw character codes. If one string ends first, its terminator is the smaller
        // value, so the shorter string sorts first.
        if (*str1 != *str2)
            return *str1 > *str2 ? 1 : -1;
        if (!*str1)
            return num1 == num2 ? 0 : (num1 > num2 ? 1 : -1);
        ++str1;
        ++str2;
    }
}

// Returns 1 only if item1 sorts after item2, and 0 for equal or earlier, so it is not a three-way
// result.
unsigned CtlTextSelectableFrameCompare(FrameId item1, FrameId item2) {
    TArray<wchar_t> text1, text2;
    text1.Reserve(100, 0);
    text2.Reserve(100, 0);
    CtlTextSelectableGetText(item1, &text1);
    CtlTextSelectableGetText(item2, &text2);
    return CtlTextSelectableCompare(text1.Count() ? text1.Ptr() : L"", text2.Count() ? text2.Ptr() : L"") > 0;
}
