// The multi-column list: layout, drawing and input.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctllisti.h"
#include "engine/controls/ctlscroll.h"
#include "engine/gr/grxform.h"

namespace {

// Lays out a scrolling list of cells, draws its visible rows and turns keys, mouse, drags and
// scroll bar notifications into selection, scrolling and notices to the owner. Layout sizes the
// content area, decides on the scroll bar and clamps top; Build then picks the rows that fit,
// positions their cells and sets visibleRows, which HitTest, Select and Scrolled rely on. Two
// state bits on an item keep its measured size and its models between builds, so a change of width
// or selection has to forget the rows concerned. The header, if there is one, is row 0, and top
// counts data rows only.
const unsigned KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31;
const unsigned SELECTION_LAYER = 4;
const float FIT_SLACK = 0.25f;           // what the content build lets a row overflow by
const float LAST_PAGE_SLACK = 0.00001f;  // and the last page's count
const uint32_t SEPARATOR_COLOR = 0xFF000000;

bool SameCell(const CtlListCell& a, const CtlListCell& b) {
    return a.row == b.row && a.column == b.column;
}

// Sign of a forward scroll step. With the origin at the bottom, scrolling forward lowers top
// instead of raising it.
int Direction(unsigned styles) {
    return styles & CTL_LIST_STYLE_ORIGIN_BOTTOM ? -1 : 1;
}

unsigned TextFlags(const CtlListItem* item) {
    return item->flags & CTL_LIST_ITEM_ONE_LINE ? FRAME_TEXT_ONE_LINE : 0;
}

// Places the models at an absolute position: the pushed matrix is reset to identity first, so
// nothing left on the world stack shifts them, and the pop restores the stack for the caller.
void Translate(const TArray<HGrModel>& models, FrameVec2 at) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {at.x, at.y, 0});
    for (HGrModel model : models)
        GrModelSetWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// The list's frame path for the log: each frame's child code up to the root.
void FramePath(FrameId id, wchar_t path[], unsigned chars) {
    // StrLen below finds the end of the text so far, so the path must start out as an empty
    // string. Codes run outwards from the frame: ",3,7" is child 3 of a frame that is child 7 of
    // the root.
    path[0] = 0;
    for (; id && id != FrameGetRootId(); id = FrameGetParent(id)) {
        const unsigned used = StrLen(path);
        StrPrintf(path + used, chars - used, L",%d", (int)FrameGetChildCode(id));
    }
}

}  // namespace

// --- the items' default drawing and measuring

void CListControl::DrawItem(unsigned row, unsigned, CtlListItem* item, float height) {
    const float width = item->size.x;
    const float fontHeight = FrameGetFontHeight(m_frame);
    const wchar_t* decoded = item->Decoded();
    // An item without text is a separator. Its line fills the middle unit of the 3 units of height
    // that MeasureItem gives such an item.
    if (!decoded) {
        HGrModel model = nullptr;
        CtlAddSolidQuad(m_frame, {0, 1, width, 2}, SEPARATOR_COLOR, FRAME_LAYER_TEXT, &model);
        if (model)
            item->models.Add(model);
        return;
    }
    // The images are squares of one font height, so two images at font height 16 start the text at
    // 32. The room is kept even when the list has no image source.
    const FrameRect textRect = {fontHeight * (float)item->imageCount, 0, width, height};
    // An item with its own style skips the messages below, so its text does not change when it is
    // selected or disabled.
    if (item->fieldMask & CTL_LIST_FIELD_STYLE) {
        FrameAddText(m_frame, decoded, TextFlags(item), textRect, item->style[0], item->style[1], &item->models,
                     FRAME_LAYER_TEXT);
    } else {
        unsigned msg = CTL_LIST_MSG_DRAW_TEXT;
        uint32_t colour = 0;
        // Selection is tested before the disabled flag, so a row that is both is drawn as
        // selected. The choice is baked into the models, which is why Select forgets the rows it
        // changes.
        if ((int)row == m_selection) {
            msg = CTL_LIST_MSG_DRAW_SELECTED;
        } else if (item->flags & CTL_LIST_ITEM_DISABLED) {
            msg = CTL_LIST_MSG_DRAW_DISABLED;
            colour = CTL_LIST_TEXT_DISABLED;
        }
        FrameSendTextMsg(m_frame, msg, decoded, TextFlags(item), textRect, FRAME_TEXT_STYLE_DEFAULT, 0, colour, 0,
                         &item->models);
    }
    if (!images)
        return;
    for (unsigned i = 0; i < item->imageCount; ++i) {
        const float x = fontHeight * (float)i;
        // Images that would cross the cell's right edge are dropped whole. At font height 16 and
        // width 40, two are drawn and a third, ending at 48, is not.
        if (x + fontHeight > width)
            break;
        HGrModel model = nullptr;
        FrameAddImage(m_frame, {x, height - fontHeight, x + fontHeight, height}, images, item->images[i],
                      FRAME_LAYER_TEXT, &model);
        if (model)
            item->models.Add(model);
    }
}

// Size the item wants within limit, with the image indent included in the width. It must use the
// same indent as DrawItem, or text would wrap differently from how it was measured.
FrameVec2 CListControl::MeasureItem(unsigned, unsigned, const CtlListItem* item, FrameVec2 limit) {
    const wchar_t* decoded = item->Decoded();
    if (!decoded)
        return {0, 3};
    const float fontHeight = FrameGetFontHeight(m_frame);
    const float indent = fontHeight * (float)item->imageCount;
    // The right edge is held at the indent or beyond, so a column narrower than its images gives
    // an empty rectangle and not an inverted one.
    FrameVec2 size = FrameMeasureText(m_frame, decoded, TextFlags(item), {indent, 0, std::max(indent, limit.x), limit.y},
                                      FRAME_TEXT_STYLE_DEFAULT);
    size.x += indent;
    // One font height is the least a text row gets, which also leaves room for the images.
    size.y = std::max(size.y, fontHeight);
    return size;
}

// The owner fills item->models through the record's pointer. Build adds stored models to the frame
// only on later builds, so the first time they must be added here.
void COwnerDrawList::DrawItem(unsigned row, unsigned column, CtlListItem* item, float height) {
    CtlListNotifyDraw draw = {(int)row, (int)column, {0, 0, item->size.x, height}, item->position, &item->models};
    Notify(CTL_LIST_NOTIFY_DRAW_ITEM, (uintptr_t)&draw);
    // The owner's handler may have destroyed the frame, so it is checked before use. Build makes
    // the same check after DrawItem returns.
    if (FrameIsValid(m_frame) && item->models.Count())
        FrameAddModels(m_frame, item->models.Count(), item->models.Ptr(), FRAME_LAYER_TEXT);
}

FrameVec2 COwnerDrawList::MeasureItem(unsigned row, unsigned column, const CtlListItem*, FrameVec2 limit) {
    // The owner writes its answer through the pointer in the record. Without an answer the item
    // measures 0 by 0.
    FrameVec2 size = {0, 0};
    CtlListNotifyMeasure measure = {(int)row, (int)column, limit, &size};
    Notify(CTL_LIST_NOTIFY_MEASURE_ITEM, (uintptr_t)&measure);
    return size;
}

// --- rows

void CListControl::MeasureRow(unsigned row) {
    CtlListRow& cells = m_rowArray[row];
    float height = 0;
    for (unsigned column = 0; column < cells.Count(); ++column) {
        CtlListItem* item = cells[column];
        if (!(item->state & CtlListItem::STATE_MEASURED)) {
            // The widths are shares of contentWidth, so a stored measurement holds only for the
            // content width it was made with. Layout forgets the rows for that reason.
            const FrameVec2 size = MeasureItem(row, column, item, {m_widths[column] * contentWidth, contentHeight});
            item->size.x = size.x;
            item->measuredHeight = size.y;
            item->state |= CtlListItem::STATE_MEASURED;
        }
        height = std::max(height, item->measuredHeight);
    }
    // The pitch is the height plus the spacing above the row, which row 0 lacks. HitTest uses it
    // so that the gap between two rows still belongs to one of them.
    const float pitch = height + (row ? m_metrics.rowSpacing : 0);
    for (CtlListItem* item : cells) {
        item->size.y = height;
        item->rowPitch = pitch;
    }
}

void CListControl::ForgetRow(unsigned row) {
    for (CtlListItem* item : m_rowArray[row])
        item->Forget();
}

void CListControl::ForgetAll() {
    for (unsigned row = 0; row < Rows(); ++row)
        ForgetRow(row);
    m_drawn.Clear();
}

// Counts how many data rows fit when the list is scrolled to its end, adding heights from the last
// row back. With 100 units of height, rows of 30 and spacing 5, the sums are 35, 70 and 105, so
// the count is 2. SetTop derives the largest top from this.
void CListControl::ComputeLastPageRows(unsigned styles) {
    const unsigned header = Header(styles);
    // The header stays in view at any scroll position, so its height is taken off before the data
    // rows are counted.
    float sum = header && Rows() ? RowHeight(0) : 0;
    unsigned count = 0;
    for (unsigned row = Rows(); row-- > header;) {
        sum += RowHeight(row) + (row != top + header ? m_metrics.rowSpacing : 0);
        if (sum > contentHeight + LAST_PAGE_SLACK)
            break;
        ++count;
    }
    // A last row taller than the view still counts as a page, so the page size sent to the bar is
    // at least 1.
    count = std::max(count, 1u);
    if (count != lastPageRows) {
        lastPageRows = count;
        FrameSendMsg(ScrollBar(), CTL_SCROLL_MSG_SET_PAGE, (void*)(uintptr_t)count, nullptr);
    }
}

// Tells the bar where top is. With the origin at the bottom the bar runs the other way: 10 rows
// with 4 on the last page and top 0 give position 6. Scrolled turns a position back the same way.
void CListControl::SendScrollPosition(unsigned styles) {
    int64_t position = top;
    if (styles & CTL_LIST_STYLE_ORIGIN_BOTTOM)
        position = std::max<int64_t>(0, (int64_t)Rows() - lastPageRows - top);
    FrameSendMsg(ScrollBar(), CTL_SCROLL_MSG_SET_POSITION, (void*)(intptr_t)position, nullptr);
}

// The way top is changed throughout this code. Callers may pass values out of range, negative ones
// included, since they are clamped to between 0 and the start of the last page.
void CListControl::SetTop(const FrameMsgHdr* hdr, int64_t wanted) {
    const int64_t maximum = (int64_t)Rows() - lastPageRows - Header(hdr->styles);
    const unsigned clamped = (unsigned)std::clamp<int64_t>(wanted, 0, std::max<int64_t>(maximum, 0));
    // An unchanged top sends nothing to the bar, so Layout sends the position itself after calling
    // this.
    if (clamped == top)
        return;
    top = clamped;
    // The old count belongs to the old top. Zero makes HitTest find nothing until Build has
    // counted the rows again.
    visibleRows = 0;
    Rebuild();
    SendScrollPosition(hdr->styles);
}

// --- layout and drawing

void CListControl::Layout(const FrameMsgHdr* hdr, const FrameMsgLayout& msg) {
    const unsigned styles = hdr->styles;
    const FrameVec2 size = {msg.clientWidth, msg.clientHeight};
    m_metrics = Metrics();
    const CtlListMetrics& m = m_metrics;
    bool forgot = false;
    // Wrapping and thus row heights depend on the size, so the measurements go before
    // ComputeLastPageRows reads any row height.
    if (size.x != m_dims.x || size.y != m_dims.y) {
        ForgetAll();
        forgot = true;
    }
    const float oldWidth = contentWidth, oldHeight = contentHeight;
    m_dims = size;
    contentWidth = size.x - (m.leftBorder + m.rightBorder + m.columnSpacing * (float)Columns());
    contentHeight = size.y - (m.topBorder + m.bottomBorder);
    ComputeLastPageRows(styles);
    const FrameId bar = ScrollBar();
    const bool shown = (styles & CTL_LIST_STYLE_SCROLL_ALWAYS) || CtlScrollIsNeeded(bar);
    float barWidth = 0;
    if (shown) {
        barWidth = FrameMeasure(bar, {0, contentHeight}).x;
        // Includes a gap of a quarter font height next to the bar. A bar 12 wide at font height 16
        // takes 16 from the content, while the bar's own rectangle stays 12 wide.
        scrollBarWidth = barWidth + 0.25f * FrameGetFontHeight(hdr->frameId);
        contentWidth -= scrollBarWidth;
        // At an unchanged size the content can still change, for example when the bar appears.
        // Comparing with the values of the previous layout keeps the measurements when nothing
        // moved.
        if (!forgot && (contentWidth != oldWidth || contentHeight != oldHeight)) {
            ForgetAll();
            forgot = true;
        }
        ComputeLastPageRows(styles);
    } else {
        scrollBarWidth = 0;
    }
    FrameShow(bar, shown);
    const float barX = styles & CTL_LIST_STYLE_SCROLL_LEFT ? m.leftBorder : size.x - m.rightBorder - barWidth;
    FrameSetRect(bar, {barX, m.bottomBorder}, {barWidth, std::max(contentHeight, 0.0f)});
    // More rows may fit on the last page now, which lowers the largest top, so the current one is
    // clamped again.
    SetTop(hdr, top);
    SendScrollPosition(styles);
    if (forgot)
        Rebuild();
}

// Chooses the rows in view, then positions and draws them. Positions and visibleRows are renewed
// even when the text layer is still valid, but models are touched only when that layer is being
// drawn.
void CListControl::Build(const FrameMsgHdr* hdr, const FrameMsgBuildContent& msg) {
    const unsigned styles = hdr->styles;
    m_metrics = Metrics();
    const CtlListMetrics& m = m_metrics;
    const unsigned header = Header(styles);
    const float fits = contentHeight + FIT_SLACK;
    // The rows that fit: the header, then from top on.
    TArray<unsigned> placed(64);
    float sum = 0;
    bool any = true;
    if (header && Rows()) {
        sum = RowHeight(0);
        // When even the header does not fit, no row is placed at all.
        any = sum <= fits;
        if (any)
            placed.Add(0);
    }
    for (unsigned row = top + header; any && row < Rows(); ++row) {
        // No spacing goes before the first data row, with or without a header; the placing loop
        // below applies the same rule. Three rows of 30 with spacing 5 add up to 30, 65 and 100,
        // so a content height of 100 holds them all.
        const float add = RowHeight(row) + (placed.Count() > header ? m.rowSpacing : 0);
        if (sum + add > fits)
            break;
        sum += add;
        placed.Add(row);
    }
    visibleRows = placed.Count();
    const bool drawing = msg.invalidLayers & (1u << FRAME_LAYER_TEXT);
    // Stamps this build. An item whose placedBuild equals the stamp is in view now, which spares
    // clearing a flag on the items that are not.
    ++m_builds;
    TArray<CtlListItem*> drawn(64);
    float offset = 0;
    for (unsigned i = 0; i < placed.Count(); ++i) {
        const unsigned row = placed[i];
        if (i > header)
            offset += m.rowSpacing;
        const float height = RowHeight(row);
        float x = m.leftBorder + (styles & CTL_LIST_STYLE_SCROLL_LEFT ? scrollBarWidth : 0);
        // The y axis points up, so a list that starts at the top counts down from contentHeight.
        // At height 100, rows of 30 with spacing 5 get y 70, 35 and 0 before the border is added.
        float y = styles & CTL_LIST_STYLE_ORIGIN_BOTTOM ? offset : contentHeight - offset - height;
        y += m.bottomBorder;
        CtlListRow& cells = m_rowArray[row];
        for (unsigned column = 0; column < cells.Count(); ++column) {
            CtlListItem* item = cells[column];
            item->position = FrameSnapPoint({x, y});
            // Replaces the measured width with the column's full width, which DrawItem draws into
            // and HitTest tests against.
            item->size.x = m_widths[column] * contentWidth;
            x += item->size.x + m.columnSpacing;
            item->placedBuild = m_builds;
            if (!drawing)
                continue;
            // Built items only hand their stored models to the frame again. DrawItem runs for
            // items that are new in view or have been forgotten.
            if (!(item->state & CtlListItem::STATE_BUILT)) {
                item->CloseModels();
                DrawItem(row, column, item, height);
                if (!FrameIsValid(m_frame))
                    return;
                item->state |= CtlListItem::STATE_BUILT;
            } else if (item->models.Count()) {
                FrameAddModels(m_frame, item->models.Count(), item->models.Ptr(), FRAME_LAYER_TEXT);
            }
            // Done for reused models too, because scrolling moves a row without drawing it again.
            Translate(item->models, item->position);
            drawn.Add(item);
        }
        offset += height;
    }
    if (drawing) {
        // Rows that left the view let go of their models.
        for (CtlListItem* item : m_drawn) {
            if (item->placedBuild != m_builds) {
                item->CloseModels();
                item->state &= ~CtlListItem::STATE_BUILT;
            }
        }
        m_drawn.Swap(drawn);
    }
    if ((msg.invalidLayers & (1u << SELECTION_LAYER)) && m_selection >= 0 && (unsigned)m_selection < Rows()) {
        const CtlListRow& cells = m_rowArray[(unsigned)m_selection];
        // A selected row outside the view keeps the position of an earlier build, so the stamp is
        // checked before its place is used for the fill.
        if (cells.Count() && cells[0]->placedBuild == m_builds) {
            const FrameVec2 at = cells[0]->position;
            FrameAddFill(m_frame, CTL_LIST_FILL_SELECTION, 0, {at.x, at.y, at.x + contentWidth, at.y + cells[0]->size.y},
                         SELECTION_LAYER);
        }
    }
}

// Size the list would like within limit: the leading rows that fit and the widest of them. It
// calls MeasureItem directly and stores nothing, since this limit can differ from the laid out
// size.
FrameVec2 CListControl::Measure(const FrameMsgHdr* hdr, FrameVec2 limit) {
    const CtlListMetrics m = Metrics();
    const float spacing = m.columnSpacing * (float)(Columns() - 1);
    const float width = limit.x - (m.leftBorder + m.rightBorder) - spacing;
    const float height = limit.y - (m.topBorder + m.bottomBorder);
    const unsigned header = Header(hdr->styles);
    float widest = 0, total = 0;
    for (unsigned row = 0; row < Rows(); ++row) {
        float rowWidth = 0, rowHeight = 0;
        const CtlListRow& cells = m_rowArray[row];
        for (unsigned column = 0; column < cells.Count(); ++column) {
            const FrameVec2 size = MeasureItem(row, column, cells[column], {m_widths[column] * width, height});
            rowWidth += size.x;
            rowHeight = std::max(rowHeight, size.y);
        }
        if (row != top + header)
            rowHeight += m.rowSpacing;
        if (total + rowHeight > height + LAST_PAGE_SLACK)
            break;
        total += rowHeight;
        widest = std::max(widest, rowWidth);
    }
    return {widest + spacing + m.leftBorder + m.rightBorder, total + m.topBorder + m.bottomBorder};
}

// --- input

CtlListCell CListControl::HitTest(FrameVec2 point) const {
    if (!visibleRows)
        return {-1, -1};
    const unsigned header = Header(FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER));
    // Rows may have gone since visibleRows was counted. Indexing with the old count would then run
    // past the array, so this is logged and treated as a miss.
    if (Rows() < top + visibleRows) {
        wchar_t path[256];
        FramePath(m_frame, path, 256);
        LogPrintf(LOG_ERROR, L"Field out of bounds %s", path);
        ASSERT_TEXT(false, "Field out of bounds");
        return {-1, -1};
    }
    auto hitRow = [&](unsigned row) -> int {
        const CtlListRow& cells = m_rowArray[row];
        for (unsigned column = 0; column < cells.Count(); ++column) {
            const CtlListItem* item = cells[column];
            // The edges are half open, so neighbouring rows never both match. A row at y 50 with
            // height 20 and spacing 4 takes 50 up to but not including 74.
            if (item->position.x <= point.x && point.x < item->position.x + item->size.x &&
                item->position.y <= point.y && point.y < item->position.y + item->rowPitch)
                return (int)column;
        }
        return -1;
    };
    if (header) {
        if (const int column = hitRow(0); column >= 0)
            return {0, column};
    }
    for (unsigned i = header; i < visibleRows; ++i) {
        const unsigned row = top + i;
        if (const int column = hitRow(row); column >= 0)
            return {(int)row, column};
    }
    return {-1, -1};
}

// Changes the selection, scrolls it into view and, if asked, tells the owner. Row -1 clears it,
// and a disabled row clears it too. The notice goes out even when the row stays the same, and its
// handler may destroy the frame.
void CListControl::Select(const FrameMsgHdr* hdr, int row, bool notify) {
    if (hdr->styles & CTL_LIST_STYLE_NO_SELECT)
        return;
    ASSERT_TEXT(row == -1 || IsItem((unsigned)row), "index == (unsigned)-1 || IsItem(index)");
    if (row != -1 && !IsItem((unsigned)row))
        return;
    if (row != m_selection) {
        const bool forgotOld = m_selection >= 0 && (unsigned)m_selection < Rows();
        // The old row was drawn as selected, so it is forgotten and its text gets drawn in the
        // normal look.
        if (forgotOld)
            ForgetRow((unsigned)m_selection);
        if (row >= 0 && IsDisabled((unsigned)row))
            row = -1;
        m_selection = row;
        if (row >= 0) {
            // Without a count of visible rows there is no telling whether the row is in view, so
            // top is left alone.
            if (visibleRows) {
                // top and the rows in view count data rows; the selection is a row index.
                const unsigned header = Header(hdr->styles);
                const unsigned dataRow = (unsigned)row - header;
                const unsigned dataVisible = visibleRows > header ? visibleRows - header : 1;
                if ((unsigned)row >= header) {
                    if (dataRow < top)
                        SetTop(hdr, dataRow);
                    else if (dataRow >= top + dataVisible)
                        SetTop(hdr, (int64_t)dataRow - dataVisible + 1);
                }
            }
            ForgetRow((unsigned)row);
            Rebuild();
        } else if (forgotOld) {
            Rebuild();
        }
    }
    if (notify)
        Notify(CTL_LIST_NOTIFY_SELECTION, (uintptr_t)(intptr_t)m_selection);
}

// Moves to the next or previous row that can be selected, skipping disabled ones and stopping at
// the ends without wrapping. With row 2 selected and row 3 disabled, down goes to row 4. Without a
// selection, down starts at the first row and up at the last.
void CListControl::Key(const FrameMsgHdr* hdr, unsigned key) {
    const int count = (int)Rows();
    int found = -1;
    if (key == KEY_DOWN || key == KEY_RIGHT) {
        for (int row = m_selection < 0 ? 0 : m_selection + 1; row < count && found < 0; ++row) {
            if (IsItem((unsigned)row) && !IsDisabled((unsigned)row))
                found = row;
        }
    } else if (key == KEY_UP || key == KEY_LEFT) {
        for (int row = m_selection < 0 ? count - 1 : m_selection - 1; row >= 0 && found < 0; --row) {
            if (IsItem((unsigned)row) && !IsDisabled((unsigned)row))
                found = row;
        }
    } else {
        return;
    }
    // When no row is found the current selection is passed on, so the owner is notified although
    // nothing moved.
    Select(hdr, found >= 0 ? found : m_selection, true);
}

void CListControl::Mouse(const FrameMsgHdr* hdr, const FrameMsgMouse& mouse) {
    const FrameVec2 point = {mouse.x, mouse.y};
    auto hoverRecord = [&](const CtlListCell& cell) {
        const CtlListItem* item = m_rowArray[(unsigned)cell.row][(unsigned)cell.column];
        return CtlListNotifyHover{cell.row, cell.column, item->user, ToParent(point),
                                  {point.x - item->position.x, point.y - item->position.y}};
    };
    auto setHover = [&](const CtlListCell& cell) {
        // Movement within one cell sends nothing; leave and enter go out only when the cell
        // changes.
        if (SameCell(cell, hover))
            return;
        const CtlListCell old = hover;
        // Stored before the notices, so a handler that gets back into the list already sees the
        // new cell.
        hover = cell;
        // The old cell may have been removed since it was entered, in which case there is no item
        // to report and no leave is sent.
        if (old.row >= 0 && (unsigned)old.row < Rows() && (unsigned)old.column < m_rowArray[(unsigned)old.row].Count()) {
            CtlListNotifyHover record = hoverRecord(old);
            Notify(CTL_LIST_NOTIFY_HOVER_LEAVE, (uintptr_t)&record);
            if (!FrameIsValid(m_frame))
                return;
        }
        if (cell.row >= 0) {
            CtlListNotifyHover record = hoverRecord(cell);
            Notify(CTL_LIST_NOTIFY_HOVER_ENTER, (uintptr_t)&record);
        }
    };
    switch (hdr->msgId) {
    case FRAME_MSG_MOUSE_DOWN: {
        const CtlListCell cell = HitTest(point);
        if (cell.row < 0)
            return;
        if (!IsDisabled((unsigned)cell.row)) {
            Select(hdr, cell.row, true);
            // Select notifies the owner, whose handler may destroy the list or remove rows. Both
            // are checked before the item is looked up again.
            if (!FrameIsValid(m_frame) || (unsigned)cell.row >= Rows())
                return;
        }
        const CtlListItem* item = m_rowArray[(unsigned)cell.row][(unsigned)cell.column];
        if (mouse.button == 0 && (mouse.doubleClick & 1)) {
            CtlListNotifyCell record = {cell.row, cell.column, ToParent(point)};
            Notify(CTL_LIST_NOTIFY_DOUBLE_CLICK, (uintptr_t)&record);
        } else if (mouse.buttonState == 1) {
            CtlListNotifyPress record = {cell.row, cell.column, item->user, ToParent(point),
                                         {point.x - item->position.x, point.y - item->position.y},
                                         item->size.x, item->size.y, mouse.buttonState, mouse.modifiers};
            Notify(CTL_LIST_NOTIFY_PRESS, (uintptr_t)&record);
        }
        break;
    }
    case FRAME_MSG_MOUSE_MOVE:
        // While a button is held the hover stays where it was.
        if (!mouse.buttonState)
            setHover(HitTest(point));
        break;
    case FRAME_MSG_MOUSE_UP:
        // Acts on the selection and not on the cell under the pointer. The message goes to the
        // list's own frame.
        if (m_selection >= 0 && (mouse.button == 0 || mouse.button == 2)) {
            const CtlListNotifyRow record = {m_selection, ToParent(point)};
            FrameSendMsg(m_frame, mouse.button == 0 ? CTL_LIST_MSG_ACTIVATE : CTL_LIST_MSG_CONTEXT, (void*)&record,
                         nullptr);
        }
        break;
    default: break;
    }
}

void CListControl::Leave() {
    if (hover.row < 0)
        return;
    const CtlListCell old = hover;
    // Cleared first, so the leave is sent once even if the handler causes another one.
    hover = {-1, -1};
    if ((unsigned)old.row < Rows() && (unsigned)old.column < m_rowArray[(unsigned)old.row].Count()) {
        const CtlListItem* item = m_rowArray[(unsigned)old.row][(unsigned)old.column];
        CtlListNotifyHover record = {old.row, old.column, item->user, {0, 0}, {0, 0}};
        Notify(CTL_LIST_NOTIFY_HOVER_LEAVE, (uintptr_t)&record);
    }
}

void CListControl::Drag(const FrameMsgHdr* hdr, const FrameMsgDrag& drag) {
    const FrameVec2 point = {drag.x, drag.y};
    const CtlListCell cell = HitTest(point);
    CtlListNotifyDrag record = {cell.row, 0, ToParent(point), point, &drag};
    if (cell.row >= 0) {
        // A drag concerns whole rows: the first cell gives the user value and the origin of
        // itemPoint, whichever column was hit. Outside the rows the record keeps row -1 and the
        // point within the list.
        const CtlListItem* item = m_rowArray[(unsigned)cell.row][0];
        record.user = item->user;
        record.itemPoint = {point.x - item->position.x, point.y - item->position.y};
    }
    // Messages not named in the switch are reported as the end of the drag.
    unsigned code = CTL_LIST_NOTIFY_DRAG_END;
    switch (hdr->msgId) {
    case FRAME_MSG_DRAG_MOVE: code = CTL_LIST_NOTIFY_DRAG_MOVE; break;
    case FRAME_MSG_DROP: code = CTL_LIST_NOTIFY_DROP; break;
    case FRAME_MSG_DRAG_OVER: code = CTL_LIST_NOTIFY_DRAG_OVER; break;
    default: break;
    }
    Notify(code, (uintptr_t)&record);
}

// Turns the bar's notices into a new top. The sums are signed 64 bit so that stepping back from 0
// gives a negative value, which SetTop clamps, and not a huge unsigned one.
void CListControl::Scrolled(const FrameMsgHdr* hdr, unsigned code, uintptr_t param) {
    const int64_t d = Direction(hdr->styles), t = top, visible = visibleRows;
    switch (code) {
    case CTL_SCROLL_NOTIFY_LINE_FORWARD: SetTop(hdr, t + d); break;
    case CTL_SCROLL_NOTIFY_LINE_BACK: SetTop(hdr, t - d); break;
    case CTL_SCROLL_NOTIFY_PAGE_FORWARD: SetTop(hdr, t + (visible - 1) * d); break;
    case CTL_SCROLL_NOTIFY_PAGE_BACK: SetTop(hdr, t - (visible + 1) * d); break;
    case CTL_SCROLL_NOTIFY_POSITION: {
        const int64_t position = (int)(intptr_t)param;
        SetTop(hdr, hdr->styles & CTL_LIST_STYLE_ORIGIN_BOTTOM ? (int64_t)Rows() - visible - position : position);
        break;
    }
    default: break;
    }
}

void CListControl::Wheel(const FrameMsgHdr* hdr, int amount) {
    const int64_t d = Direction(hdr->styles);
    // Moves one row per message whatever the size of amount; 0 counts as forward.
    SetTop(hdr, amount < 1 ? (int64_t)top + d : (int64_t)top - d);
}
