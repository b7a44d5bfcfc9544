// The account pages' shared shape: a column laid out from the top down,
// labelled field rows, and check rows with their indicators.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/uiifacestate.h"

namespace {

// Builds account pages from constant row tables and works out where their frames go. Fields and
// checks are made once from their rows and found again by child code when they are laid out, read
// or marked, so the same table has to go to the create call and to the later ones. CActColumn
// carries a falling y through one walk that serves both measuring and placing. For whole screens,
// ActPagesUpdate makes, shows or hides the page frames for the current state, and ActScreenArrange
// then places those that are shown.
const unsigned INDICATOR_ART = 157942, INDICATORS = 4;
// The art holds two by two images: 64 / 32 = 2 across and 2 down give the four of INDICATORS, and
// the indices 1 (valid) and 3 (invalid) lie inside that.
const Coord2u INDICATOR_SIZE = {32, 32}, INDICATOR_ART_SIZE = {64, 64};
const unsigned ERROR_TEXT_STYLE = 0x2000;

}  // namespace

// --- the column

CActColumn::CActColumn(FrameId frame, float width, float height, bool place)
    : m_width(width), m_height(height), m_y(height), m_font(FrameGetFontHeight(frame)), m_place(place) {}

// y runs upward and a rectangle is given by its lower left corner: a child 20 high at m_y 300 goes
// to y 280. The right edge is noted even when nothing is placed, so a measuring walk learns its
// width too. Moving m_y down is left to the caller, which lets two children share one line.
void CActColumn::Put(FrameId child, float x, FrameVec2 size) {
    if (m_place && child)
        FrameSetRect(child, {x, m_y - size.y}, size);
    m_widest = std::max(m_widest, x + size.x);
}

void CActColumn::Row(FrameId child, float minWidth) {
    // An absent child takes no height here, while Fixed and Pair step down whether or not their
    // children exist.
    if (!child)
        return;
    const float w = std::max(m_width, minWidth);
    const FrameVec2 size = FrameMeasure(child, {w, 0});
    // With minWidth 0 the child gets the full width whatever it measures. Otherwise its measured
    // width counts, held between minWidth and w: in a column 300 wide with minWidth 120, a measure
    // of 180 stays 180 and one of 90 becomes 120.
    Put(child, 0, {minWidth > 0 ? std::max(minWidth, std::min(size.x, w)) : w, size.y});
    m_y -= size.y;
}

void CActColumn::Fixed(FrameId child, float x, FrameVec2 size) {
    Put(child, x, size);
    m_y -= size.y;
}

void CActColumn::Pair(FrameId left, float leftWidth, FrameId right, float rightWidth, float height) {
    Put(left, 0, {leftWidth, height});
    Put(right, leftWidth, {rightWidth, height});
    m_y -= height;
}

// The row is as tall as the taller button and ends at the column's right edge. With both buttons
// null it has no height and the column stays where it was.
void CActColumn::Buttons(FrameId first, FrameId second, float minWidth) {
    FrameVec2 a = first ? FrameMeasure(first, {0, 0}) : FrameVec2{0, 0};
    FrameVec2 b = second ? FrameMeasure(second, {0, 0}) : FrameVec2{0, 0};
    a.x = first ? std::max(a.x, minWidth) : 0;
    b.x = second ? std::max(b.x, minWidth) : 0;
    const float gap = m_font / 2, row = std::max(a.y, b.y);
    const float total = a.x + b.x + (first && second ? gap : 0);
    // Width 400, font 16 and buttons 120 and 150 wide give total 278 and x 122; the second starts
    // at 122 + 278 - 150 = 250, 8 after the first ends. When the buttons are wider than the
    // column, x stops at 0 and the row runs over the right edge, which Size() then reports.
    const float x = std::max(0.0f, m_width - total);
    if (first)
        Put(first, x, {a.x, row});
    if (second)
        Put(second, x + total - b.x, {b.x, row});
    m_widest = std::max(m_widest, total);
    m_y -= row;
}

void CActColumn::Gap(float fontHeights) {
    m_y -= m_font * fontHeights;
}

// --- labelled fields

void ActFieldsCreate(FrameId page, const ActFieldRow rows[], unsigned count, const uint32_t* labelColor) {
    for (unsigned i = 0; i < count; ++i) {
        // Codes must be unique within the page, because the layout and read functions find these
        // frames again by code alone.
        const ActFieldRow& row = rows[i];
        const FrameId label = FrameCreate(page, 0, row.labelCode, CtlTextProc, 0, row.labelName);
        CtlTextSetCodedText(label, TextEncodeId(row.labelText));
        if (labelColor)
            FrameSendMsg(label, CTLTEXT_MSG_SET_COLOR, (void*)labelColor, nullptr);
        if (row.kind == ACT_FIELD_EDIT) {
            const FrameId edit = FrameCreate(page, row.fieldStyle, row.fieldCode, UiCtlEditProc, 0, row.fieldName);
            // A maxChars of 0 leaves the edit's own limit as it is; a drop list's maxChars is not
            // looked at.
            if (row.maxChars)
                CtlEditSetMaxChars(edit, row.maxChars);
        } else {
            FrameCreate(page, row.fieldStyle, row.fieldCode, UiCtlDropListProc, 0, row.fieldName);
        }
    }
}

// Runs unchanged for measuring and placing, since the column decides whether rectangles are set.
// The fields have to exist by then, or their rows shrink to the height of a label.
void ActFieldsLayout(CActColumn& column, FrameId page, const ActFieldRow rows[], unsigned count) {
    // A column 400 wide leaves 260 for the field. One 200 wide would leave 60, so the field keeps
    // 120 and the row becomes 260 wide, more than the column was given.
    const float fieldWidth = std::max(ACT_FIELD_MIN_WIDTH, column.Width() - ACT_FIELD_LABEL_WIDTH);
    for (unsigned i = 0; i < count; ++i) {
        const FrameId field = FrameGetChild(page, rows[i].fieldCode);
        // The field is measured at its final width, because its height may depend on it, and gets
        // at least 8 more than the font height.
        const float height = field ? std::max(FrameMeasure(field, {fieldWidth, 0}).y, column.FontHeight() + 8)
                                   : column.FontHeight();
        column.Pair(FrameGetChild(page, rows[i].labelCode), ACT_FIELD_LABEL_WIDTH, field, fieldWidth, height);
        column.Gap(0.5f);
    }
}

void ActFieldGet(FrameId page, const ActFieldRow& row, wchar_t out[], unsigned chars) {
    ASSERT_TEXT(out && chars, "out");
    // Emptied first, so the caller gets an empty string when the page has no such edit.
    out[0] = 0;
    if (const FrameId edit = FrameGetChild(page, row.fieldCode))
        CtlEditGetText(edit, chars, out);
}

bool ActFieldChanged(const ActFieldRow rows[], unsigned count, const FrameMsgNotify& n) {
    if (n.notifyId != CTL_EDIT_NOTIFY_CHANGED)
        return false;
    // The number alone does not tell an edit's change from a text's notice, so the sender's code
    // must belong to an edit row as well.
    for (unsigned i = 0; i < count; ++i)
        if (rows[i].kind == ACT_FIELD_EDIT && rows[i].fieldCode == n.childId)
            return true;
    return false;
}

// --- checks

void ActChecksCreate(FrameId page, const ActCheckRow rows[], unsigned count, HFrameImageList images) {
    for (unsigned i = 0; i < count; ++i) {
        const ActCheckRow& row = rows[i];
        const FrameId text = FrameCreate(page, ERROR_TEXT_STYLE, row.textCode, CtlTextProc, 0, row.textName);
        CtlTextSetCodedText(text, TextEncodeId(row.textId));
        const FrameId image = FrameCreate(page, 0, row.imageCode, CtlImageListProc, 0, row.imageName);
        // Takes the indicator out of mouse input, as ActBottomBarProc does for the bar; a click
        // counts on the row's text.
        FrameSetMouseFlags(image, 0, 0xFFFFFFFF);
        // Without a list the indicator is left empty, and ActCheckShow later finds no list on it
        // and changes nothing.
        if (images)
            CtlImageListSetImage(image, images, ACT_INDICATOR_INVALID);
    }
}

void ActCheckShow(FrameId page, const ActCheckRow& row, bool valid) {
    const FrameId image = FrameGetChild(page, row.imageCode);
    HFrameImageList list = nullptr;
    if (image)
        CtlImageListGetImage(image, &list, nullptr);
    // An indicator without its list (no device to make it) shows nothing either way.
    if (list)
        FrameSendMsg(image, CTL_IMAGELIST_MSG_SET_INDEX,
                     (void*)(uintptr_t)(valid ? ACT_INDICATOR_VALID : ACT_INDICATOR_INVALID), nullptr);
    // CtlImageListGetImage hands out a handle that has to be closed here, on the path without an
    // image as well, where list is still null.
    HandleCloseSafe(HandleToRec(list));
}

bool ActCheckClicked(FrameId page, const ActCheckRow rows[], unsigned count, unsigned childCode) {
    for (unsigned i = 0; i < count; ++i) {
        if (rows[i].textCode == childCode) {
            // The click counts as handled even when the field does not exist; the focus then stays
            // where it is.
            if (const FrameId field = FrameGetChild(page, rows[i].focusCode))
                FrameSetFocus(field);
            return true;
        }
    }
    return false;
}

// --- the indicators' images

HFrameImageList CActIndicatorImages::Acquire() {
    // The first user makes the list and later ones get the same handle. It is lent, not given:
    // callers must not close it but pair each Acquire with one Release. If making it fails, later
    // users get null too until the count has gone back to 0.
    if (!m_users++) {
        ASSERT_TEXT(!m_list, "!sm_imageList");
        m_list = FrameImageListCreate({GR_FORMAT_ARGB8888, 7, 26}, INDICATOR_SIZE, INDICATOR_ART_SIZE,
                                      UiArtPath(INDICATOR_ART).path, INDICATORS);
    }
    return m_list;
}

void CActIndicatorImages::Release() {
    ASSERT_TEXT(m_users, "sm_imageList");
    // Clearing the handle with the last user matters, since the next Acquire asserts that it is
    // null before making a new list.
    if (!--m_users) {
        HandleCloseSafe(HandleToRec(m_list));
        m_list = nullptr;
    }
}

// --- page tables

void ActPagesUpdate(FrameId screen, const ActPageRow rows[], unsigned count, const CUiInterfaceState& state) {
    const unsigned current = state.GetState();
    ASSERT_TEXT(state.ValidateState(current), "m_state.ValidateState(state)");
    // NONE means the state has no link in that direction; the two answers are taken once and used
    // for the whole table.
    const bool hasNext = state.GetNextState() != CUiInterfaceState::NONE;
    const bool hasBack = state.GetBackState() != CUiInterfaceState::NONE;
    for (unsigned i = 0; i < count; ++i) {
        const ActPageRow& row = rows[i];
        FrameId frame = FrameGetChild(screen, row.code);
        // The shift binds before the &, so this tests bit number current: states 0x6 is shown in
        // states 1 and 2 but not in 3. States must stay below 32 to have a bit.
        const bool shown = (row.states >> current & 1) && (!(row.flags & ACT_PAGE_NEEDS_BACK) || hasBack);
        if (!shown) {
            // A page that leaves the screen is hidden, not destroyed, so its contents are still
            // there when its state returns.
            if (frame)
                FrameShow(frame, false);
            continue;
        }
        if (!frame) {
            frame = FrameCreate(screen, row.styles, row.code, row.proc, 0, row.name);
            FrameSetDepthLayer(frame, row.layer);
            // The row's procedure decides which control receives the text. A row with a textId and
            // a procedure other than UiCtlBtnProc is treated as a text control, so it has to be
            // one.
            if (row.textId && row.proc == UiCtlBtnProc)
                CtlBtnSetCodedText(frame, TextEncodeId(row.textId));
            else if (row.textId)
                CtlTextSetCodedText(frame, TextEncodeId(row.textId));
            if (row.background != ACT_BACKGROUND_NONE)
                ActBackgroundPush(frame, row.background);
        }
        FrameShow(frame, true);
        if (row.flags & ACT_PAGE_NEEDS_NEXT)
            FrameEnable(frame, hasNext);
        // A frame that already holds the focus somewhere inside keeps it, so an update does not
        // pull the caret out of a field being typed in. If several shown rows ask for the focus,
        // the last in the table gets it.
        if ((row.flags & ACT_PAGE_FOCUS) && !FrameIsAncestor(frame, FrameGetFocus()))
            FrameSetFocus(frame);
    }
    FrameInvalidateLayout(screen);
}

// Rows without a frame yet are skipped. Enabling also reaches ACT_PAGE_NEEDS_NEXT rows, whose
// state ActPagesUpdate sets again from the next link.
void ActPagesEnable(FrameId screen, const ActPageRow rows[], unsigned count, bool enable) {
    for (unsigned i = 0; i < count; ++i)
        if (const FrameId frame = FrameGetChild(screen, rows[i].code))
            FrameEnable(frame, enable);
}

// --- a screen of pages

namespace {

const uint32_t SCREEN_FACE_COLOR = 0xFF0C1018;
const unsigned SCREEN_FACE_LAYER = 1;
const float BAR_HEIGHT = 64, SCREEN_MARGIN = 20, PANEL_WIDTH = 560, BUTTON_MIN_WIDTH = 120, MENU_BUTTON_WIDTH = 240;

bool In(unsigned code, const unsigned codes[], unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (codes[i] == code)
            return true;
    return false;
}

}  // namespace

void ActScreenFill(FrameId screen) {
    const FramePosition whole = {FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP, 0, 0,
                                 0, 0};
    FrameSetPosition(screen, whole);
}

void ActScreenFace(FrameId screen, const void* buildContent) {
    const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)buildContent;
    // The shift comes first, so this tests bit 1 (value 2); the face is added again only when its
    // layer has to be rebuilt.
    if (!(build.invalidLayers & 1 << SCREEN_FACE_LAYER))
        return;
    HGrTexture face = GrTextureCreateSolid(SCREEN_FACE_COLOR);
    FrameAddTexture(screen, build.frame, face, {0, 0}, {1, 1}, SCREEN_FACE_LAYER);
    HandleClose(HandleToRec(face));
}

// Works in two passes over the table, because the panel needs the space left by title and bar.
// Hidden frames and those not made yet take no room. The order of the table, not that of the
// shape's lists, decides which button or page comes first.
void ActScreenArrange(FrameId screen, const ActPageRow rows[], unsigned count, const ActScreenShape& shape,
                      float width, float height) {
    const float font = FrameGetFontHeight(screen);
    float top = height - SCREEN_MARGIN;
    float left = SCREEN_MARGIN, right = width - SCREEN_MARGIN;
    // Centres buttons two font heights tall in the bar: with font 16, (64 - 32) / 2 = 16.
    const float buttonY = (BAR_HEIGHT - 2 * font) / 2;
    for (unsigned i = 0; i < count; ++i) {
        const FrameId frame = FrameGetChild(screen, rows[i].code);
        if (!frame || !FrameIsShown(frame))
            continue;
        const unsigned code = rows[i].code;
        if (code == shape.bar) {
            FrameSetRect(frame, {0, 0}, {width, BAR_HEIGHT});
        } else if (code == shape.title) {
            const FrameVec2 size = FrameMeasure(frame, {width - 2 * SCREEN_MARGIN, 0});
            FrameSetRect(frame, {SCREEN_MARGIN, top - size.y}, {width - 2 * SCREEN_MARGIN, size.y});
        } else if (In(code, shape.left, shape.leftCount) || In(code, shape.right, shape.rightCount)) {
            const float w = std::max(BUTTON_MIN_WIDTH, FrameMeasure(frame, {0, 0}).x);
            // A code found in both lists goes to the left. The left edge moves right and the right
            // edge moves left: in a screen 800 wide with font 16, a right button of 120 spans 660
            // to 780 and the next one ends at 644.
            const bool atLeft = In(code, shape.left, shape.leftCount);
            FrameSetRect(frame, {atLeft ? left : right - w, buttonY}, {w, 2 * font});
            if (atLeft)
                left += w + font;
            else
                right -= w + font;
        }
    }
    // The panel: below the title, above the bar.
    const float panelWidth = std::min(PANEL_WIDTH, width - 2 * SCREEN_MARGIN);
    const float x = (width - panelWidth) / 2;
    // The title's room is three font heights whatever it measured. At height 600 and font 16, top
    // is 580, the panel starts at 532 and ends at 80, one font height above the bar.
    float y = top - 3 * font;
    const float bottom = BAR_HEIGHT + font;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned code = rows[i].code;
        const FrameId frame = FrameGetChild(screen, code);
        if (!frame || !FrameIsShown(frame) || code == shape.bar || code == shape.title ||
            In(code, shape.left, shape.leftCount) || In(code, shape.right, shape.rightCount))
            continue;
        if (In(code, shape.fills, shape.fillCount)) {
            // Takes what is left between y and the bar without moving y. A filling page therefore
            // belongs after the stacked rows in the table, or later rows would lie over it; the
            // max keeps the height from going negative in a low window.
            FrameSetRect(frame, {x, bottom}, {panelWidth, std::max(0.0f, y - bottom)});
            continue;
        }
        const bool button = rows[i].proc == UiCtlBtnProc;
        const FrameVec2 size = FrameMeasure(frame, {button ? MENU_BUTTON_WIDTH : panelWidth, 0});
        // Buttons keep their own width, at least 240, and line up with the panel's left edge,
        // while other pages take the whole panel width.
        const float w = button ? std::max(MENU_BUTTON_WIDTH, size.x) : panelWidth;
        FrameSetRect(frame, {x, y - size.y}, {w, size.y});
        y -= size.y + font / 2;
    }
}

int ActBottomBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    return FrameCallBaseProc(hdr, p1, p2);
}
