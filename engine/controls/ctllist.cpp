// The multi-column list: its rows, items and messages.
#include "engine/controls/ctllist.h"

#include <cfloat>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctllisti.h"
#include "engine/controls/ctlscroll.h"

namespace {

unsigned s_textIds;  // one counter for the requests of every list

// The row a record names: -1 is the selection.
unsigned RowOf(const CListControl* list, unsigned index) {
    // With index -1 and row 3 selected this gives 3. With nothing selected, m_selection is itself
    // -1 and the cast gives the largest unsigned value, so callers that test the result against
    // Rows() reject it without a separate case.
    return index == (unsigned)-1 ? (unsigned)list->m_selection : index;
}

// The item a record names, or null.
CtlListItem* ItemOf(const CListControl* list, const CtlListItemMsg& msg) {
    // Covers an index past the end and -1 without a selection, since both come out at or above
    // Rows().
    const unsigned row = RowOf(list, msg.index);
    if (row >= list->Rows())
        return nullptr;
    // A list of one column ignores the column field, so its callers need not set it.
    const unsigned column = list->Columns() < 2 ? 0 : msg.column;
    const CtlListRow& cells = list->m_rowArray[row];
    // A row emptied by FreeRow but not yet taken out of the array has no cells, and gives null
    // here too.
    return column < cells.Count() ? cells[column] : nullptr;
}

void SetScrollRange(const CListControl* list, int max) {
    // The range lives on this stack frame, so the scroll bar must take what it needs from it
    // during the send. A negative maximum becomes 0, the range of a list with nothing to scroll.
    const CtlScrollRange range = {0, max < 0 ? 0 : max};
    FrameSendMsg(list->ScrollBar(), CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
}

}  // namespace

CListControl::CListControl(FrameId frameId) : m_frame(frameId) {
    m_items.Init(&CtlListItem::m_link);
}

CListControl::~CListControl() {
    // The items are raw pointers that the arrays do not own, so each must go through FreeItem
    // before the arrays are cleared.
    for (unsigned row = Rows(); row--;)
        FreeRow(row);
    m_rowArray.Clear();
    HandleCloseSafe(HandleToRec(images));
}

void CListControl::Create(const FrameMsgHdr* hdr, const CtlListCreate* create) {
    const FrameId id = hdr->frameId;
    FrameSetMouseFlags(id, FRAME_MOUSE_BUTTON2 | FRAME_MOUSE_WHEEL, 0);
    FrameRegisterBroadcast(id, FRAME_MSG_UI_SCALE);
    const FrameId bar = FrameCreate(id, 0, CTL_LIST_SCROLL_BAR, CtlScrollProc, 0);
    FrameSendMsg(bar, CTL_SCROLL_MSG_SET_PAGE, (void*)(uintptr_t)lastPageRows, nullptr);
    ASSERT_TEXT(!m_widths.Count(), "!m_widths.Count()");
    const unsigned columns = create ? create->columns : 1;
    ASSERT_TEXT(columns, "create->columns");
    // The last column gets no width from the caller: it takes what the others leave. Three columns
    // with widths {0.5, 0.3} store 0.5, 0.3 and 0.2, so widths holds columns - 1 entries and is
    // not read at all for a single column.
    float remainingWidth = 1;
    for (unsigned i = 0; i + 1 < columns; ++i) {
        const float colWidth = create->widths[i];
        ASSERT_TEXT(colWidth > -FLT_EPSILON, "colWidth > -FLT_EPSILON");
        ASSERT_TEXT(colWidth <= remainingWidth, "colWidth <= remainingWidth");
        m_widths.Add(colWidth);
        remainingWidth -= colWidth;
    }
    m_widths.Add(remainingWidth);
    // This has to follow the filling of m_widths, because AddRow makes one item per stored width
    // and MakeItem asserts that a row never gets more cells than there are widths.
    if (hdr->styles & CTL_LIST_STYLE_HEADER) {
        ASSERT_TEXT(!(hdr->styles & CTL_LIST_STYLE_ORIGIN_BOTTOM),
                    "!FrameTestStyles(m_frame, CTL_LIST_STYLE_ORIGIN_BOTTOM)");
        ASSERT_TEXT(create, "create");
        ASSERT_TEXT(create->headerItems, "create->headerItems");
        // Works on a copy, as the records are changed below and the caller's are const.
        TArray<CtlListItemMsg> header;
        header.Append(create->headerItems, columns);
        for (CtlListItemMsg& item : header) {
            // The index and the disabled flag are forced whatever the caller passed, along with
            // the mask bits that make AddRow and MakeItem read them. The flag is what keeps
            // RemoveRow from choosing the header as the new selection.
            item.fieldMask |= CTL_LIST_FIELD_INDEX | CTL_LIST_FIELD_FLAGS;
            item.index = CTL_LIST_INDEX_HEADER;
            item.flags |= CTL_LIST_ITEM_DISABLED;
        }
        AddRow(hdr, header.Ptr());
    }
    ComputeLastPageRows(hdr->styles);
}

// Starts a request for the decoded form of the item's coded text. The answer comes back through
// TextReady, which finds the item in m_items by the id given here.
void CListControl::RequestText(CtlListItem* item) {
    // The table is keyed by the id, so the item must leave it before the id changes. This also
    // drops an earlier request still in flight: its answer carries the old id and finds nothing.
    if (item->m_link.IsLinked())
        m_items.Unlink(item);
    item->SetValue(++s_textIds);
    // Inserted before the request goes out, so that the item can be found however soon the answer
    // arrives.
    m_items.Insert(item);
    FrameRequestText(m_frame, item->text.Ptr(), item->GetValue());
}

// Builds one item and appends it to row msg.index. The cell's column is simply the number of cells
// the row already has, so a row's items must be made in column order; msg.column is not read.
CtlListItem* CListControl::MakeItem(const CtlListItemMsg& msg) {
    ASSERT_TEXT(msg.index < m_rowArray.Count(), "msg->index < m_rowArray.Count()");
    ASSERT_TEXT(!msg.imageCount || msg.images, "!imageCount || images");
    ASSERT_TEXT(!msg.dataBytes || msg.data, "!dataBytes || data");
    ASSERT_TEXT(m_rowArray[msg.index].Count() < m_widths.Count(), "m_rowArray[msg->index].Count() < m_widths.Count()");
    // A count whose mask bit is unset is taken as 0, so stray values in unused fields neither
    // enlarge the block nor cause a copy.
    const unsigned imageCount = msg.fieldMask & CTL_LIST_FIELD_IMAGES ? msg.imageCount : 0;
    const unsigned dataBytes = msg.fieldMask & CTL_LIST_FIELD_DATA ? msg.dataBytes : 0;
    // With 2 images and 10 data bytes the block is sizeof(CtlListItem) + 8 + 10 bytes. The images
    // come before the data, which keeps them aligned whatever the number of data bytes.
    const size_t bytes = sizeof(CtlListItem) + (size_t)imageCount * sizeof(unsigned) + dataBytes;
    void* block = ALLOC(bytes);
    memset(block, 0, bytes);
    CtlListItem* item = new (block) CtlListItem;
    item->images = (unsigned*)(item + 1);
    item->data = (uint8_t*)(item->images + imageCount);
    item->imageCount = imageCount;
    item->dataBytes = dataBytes;
    if (imageCount)
        memcpy(item->images, msg.images, imageCount * sizeof(unsigned));
    if (dataBytes)
        memcpy(item->data, msg.data, dataBytes);
    item->fieldMask = msg.fieldMask;
    if (msg.fieldMask & CTL_LIST_FIELD_FLAGS)
        item->flags = msg.flags;
    if (msg.fieldMask & CTL_LIST_FIELD_USER)
        item->user = msg.user;
    if (msg.fieldMask & CTL_LIST_FIELD_STYLE) {
        item->style[0] = msg.style[0];
        item->style[1] = msg.style[1];
    }
    if ((msg.fieldMask & CTL_LIST_FIELD_TEXT) && msg.text) {
        // The terminator is stored as well. TextReady appends the decoded text after it, and the
        // two strings stay separate within one array.
        item->text.Assign(msg.text, StrLen(msg.text) + 1);
        m_rowArray[msg.index].Add(item);
        RequestText(item);
        return item;
    }
    m_rowArray[msg.index].Add(item);
    return item;
}

// Takes the item out of everything that refers to it by pointer, other than its row, and then
// frees it. The caller must drop the row's pointer, as FreeRow does.
void CListControl::FreeItem(CtlListItem* item) {
    // An item still waiting for text is in the table, and a late answer would otherwise reach
    // freed memory.
    if (item->m_link.IsLinked())
        m_items.Unlink(item);
    // m_drawn holds plain pointers too. Order there is given up for a cheap removal, and the loop
    // stops at the first match, so an item must be listed at most once.
    for (unsigned i = 0; i < m_drawn.Count(); ++i) {
        if (m_drawn[i] == item) {
            m_drawn.RemoveUnordered(i);
            break;
        }
    }
    item->CloseModels();
    // The item was built by placement new in a raw block, so its destructor is called by hand and
    // the block is freed separately. Its images and data lie in that block and go with it.
    item->~CtlListItem();
    ExeHeapFree(item);
}

// Leaves an empty row in the array. IsItem is false for it until the caller removes the row or
// truncates the array.
void CListControl::FreeRow(unsigned row) {
    for (CtlListItem* item : m_rowArray[row])
        FreeItem(item);
    m_rowArray[row].Clear();
}

// Inserts a row before items[0].index, or at the end when that field is not given or lies past the
// last row. The position comes from the first record alone; items must hold one record for each
// column.
void CListControl::AddRow(const FrameMsgHdr* hdr, const CtlListItemMsg items[]) {
    ASSERT_TEXT(items, "msg");
    const unsigned oldCount = Rows();
    const unsigned header = Header(hdr->styles);
    unsigned insert = oldCount;
    if ((items[0].fieldMask & CTL_LIST_FIELD_INDEX) && items[0].index < oldCount)
        insert = items[0].index;
    // With a header, row 0 may be filled only while the list is empty, which is how Create adds
    // the header itself.
    ASSERT_TEXT(!(header && insert == CTL_LIST_INDEX_HEADER) || !m_rowArray.Count(),
                "!(header && insert == CTL_LIST_INDEX_HEADER) || !m_rowArray.Count()");
    m_rowArray.Insert(insert, CtlListRow(64));
    for (unsigned i = 0; i < Columns(); ++i) {
        // The copy gets the row's real position, since MakeItem uses index to pick the row while
        // the caller's value may be absent or out of range.
        CtlListItemMsg record = items[i];
        record.index = insert;
        record.column = i;
        MakeItem(record);
    }
    // Rows may have changed their numbers, so the remembered cell could now name another one.
    hover = {-1, -1};
    // Keeps the same row selected. Inserting at 2 while row 2 is selected moves the selection to
    // 3; inserting at 3 leaves it alone. No notification is sent, as the selected row itself is
    // the same.
    if (m_selection >= 0 && (unsigned)m_selection >= insert)
        ++m_selection;
    FrameContentSizeChanged(m_frame);
    Rebuild();
    // The maximum is the number of data rows less one. A header and two data rows make oldCount 3;
    // the new row brings the data rows to 3 and the maximum to 2. Adding the header itself gives
    // 0.
    SetScrollRange(this, (int)oldCount - (header && oldCount ? 1 : 0));
    if (hdr->styles & CTL_LIST_STYLE_ORIGIN_BOTTOM)
        SendScrollPosition(hdr->styles);
}

void CListControl::RemoveRow(const FrameMsgHdr* hdr, unsigned index) {
    const unsigned header = Header(hdr->styles);
    ASSERT_TEXT(!header || index != CTL_LIST_INDEX_HEADER,
                "!FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER) || index != CTL_LIST_INDEX_HEADER");
    const unsigned row = RowOf(this, index);
    // Ends quietly for -1 without a selection, for a row past the end and for the header.
    if (!IsItem(row) || (header && row == CTL_LIST_INDEX_HEADER))
        return;
    hover = {-1, -1};
    // Sent while the row's items still exist, so the parent can read them and release what its
    // user words refer to.
    Notify(CTL_LIST_NOTIFY_ROW_FREED, row);
    // The parent's handler may have destroyed the list or removed rows. The frame is tested first,
    // because after its destruction no member of this object may be touched.
    if (!FrameIsValid(m_frame) || !IsItem(row))
        return;
    FreeRow(row);
    m_rowArray.RemoveAt(row);
    // Sets the same top again now that the row is gone, so that SetTop works with the new row
    // count.
    SetTop(hdr, top);
    const unsigned count = Rows();
    // A selection below the removed row moves up with its row, without a notification.
    if (m_selection > (int)row) {
        --m_selection;
        ASSERT_TEXT(m_selection <= (int)count, "m_selection <= count");
    } else if (m_selection == (int)row) {
        // The row that took its place, or the nearest selectable one before it; else one after.
        int found = -1;
        // Removing selected row 2 of 5 starts at 2, the former row 3. Removing row 4 of 5 starts
        // at min(4, 3) = 3. With no rows left neither loop runs, and the selection becomes -1.
        for (int r = (int)std::min(row, count ? count - 1 : 0); r >= 0 && count; --r) {
            if (!IsDisabled((unsigned)r)) {
                found = r;
                break;
            }
        }
        for (unsigned r = row + 1; found < 0 && r < count; ++r) {
            if (!IsDisabled(r))
                found = (int)r;
        }
        m_selection = found;
        Notify(CTL_LIST_NOTIFY_SELECTION, (uintptr_t)(intptr_t)m_selection);
        // This handler may destroy the list as well, so nothing after it may run unless the frame
        // is still valid.
        if (!FrameIsValid(m_frame))
            return;
    }
    visibleRows = 0;
    FrameContentSizeChanged(m_frame);
    Rebuild();
    int scrollMax = count ? (int)count - 1 : 0;
    if (header && scrollMax > 0)
        --scrollMax;
    SetScrollRange(this, scrollMax);
    if (hdr->styles & CTL_LIST_STYLE_ORIGIN_BOTTOM)
        SendScrollPosition(hdr->styles);
}

// Removes all the data rows but keeps a header. Each row is announced before its items are freed,
// from the last to the first, and the array is shortened only once at the end.
void CListControl::Clear(const FrameMsgHdr* hdr) {
    const unsigned first = Header(hdr->styles);
    for (unsigned row = Rows(); row-- > first;) {
        Notify(CTL_LIST_NOTIFY_ROW_FREED, row);
        if (!FrameIsValid(m_frame))
            return;
        // The handler may have removed rows itself, so the row is checked against the current
        // count before it is freed.
        if (row < Rows())
            FreeRow(row);
    }
    if (Rows() > first)
        m_rowArray.Trunc(first);
    m_selection = -1;
    visibleRows = 0;
    hover = {-1, -1};
    ForgetAll();
    FrameInvalidateLayout(m_frame);
    Rebuild();
    FrameContentSizeChanged(m_frame);
    SetScrollRange(this, 0);
    ComputeLastPageRows(hdr->styles);
}

void CListControl::MoveRow(const FrameMsgHdr* hdr, const CtlListMove& move) {
    ASSERT_TEXT(IsItem(move.srcIndex), "IsItem(msg.srcIndex)");
    ASSERT_TEXT(IsItem(move.dstIndex), "IsItem(msg.dstIndex)");
    if (Header(hdr->styles)) {
        ASSERT_TEXT(move.srcIndex != CTL_LIST_INDEX_HEADER, "msg.srcIndex != CTL_LIST_INDEX_HEADER");
        ASSERT_TEXT(move.dstIndex != CTL_LIST_INDEX_HEADER, "msg.dstIndex != CTL_LIST_INDEX_HEADER");
    }
    const unsigned src = move.srcIndex, dst = move.dstIndex;
    if (src == dst || !IsItem(src) || !IsItem(dst))
        return;
    // Moves the array of pointers and not the items, so their models, texts and pending requests
    // carry over untouched.
    CtlListRow row(std::move(m_rowArray[src]));
    m_rowArray.RemoveAt(src);
    // dst is the row's final position, counted after the removal. Moving row 1 of A B C D to 3
    // first leaves A C D and then gives A C D B.
    m_rowArray.Insert(dst, std::move(row));
    // The selection stays on the same row. In that example a selected C goes from 2 to 1, while A
    // at 0 keeps its number; a move upwards shifts the rows between the other way.
    if (m_selection == (int)src)
        m_selection = (int)dst;
    else if (src < dst && m_selection > (int)src && m_selection <= (int)dst)
        --m_selection;
    else if (dst < src && m_selection >= (int)dst && m_selection < (int)src)
        ++m_selection;
    hover = {-1, -1};
    Rebuild();
}

void CListControl::SetItem(const CtlListItemMsg& msg) {
    if (!msg.fieldMask)
        return;
    ASSERT_TEXT(RowOf(this, msg.index) < m_rowArray.Count(), "msg.index < m_rowArray.Count()");
    CtlListItem* ptr = ItemOf(this, msg);
    ASSERT(ptr);
    if (!ptr)
        return;
    const bool images = msg.fieldMask & CTL_LIST_FIELD_IMAGES, data = msg.fieldMask & CTL_LIST_FIELD_DATA;
    ASSERT_TEXT(!images || msg.images, "!(msg.fieldMask & CtlListItem::FIELD_IMAGES) || msg.images");
    ASSERT_TEXT(!images || msg.imageCount <= ptr->imageCount,
                "!(msg.fieldMask & CtlListItem::FIELD_IMAGES) || msg.imageCount <= ptr->imageCount");
    ASSERT_TEXT(!data || msg.data, "!(msg.fieldMask & CtlListItem::FIELD_DATA) || msg.data");
    ASSERT_TEXT(!data || msg.dataBytes <= ptr->dataBytes,
                "!(msg.fieldMask & CtlListItem::FIELD_DATA) || msg.dataBytes <= ptr->dataBytes");
    ptr->fieldMask = msg.fieldMask;
    if (msg.fieldMask & CTL_LIST_FIELD_FLAGS)
        ptr->flags = msg.flags;
    // The block was sized when the item was made, so an update can replace image indices but not
    // add any. Setting 2 on an item made with 3 changes the first two and keeps the third; data
    // bytes work the same way.
    if (images)
        memcpy(ptr->images, msg.images, std::min(msg.imageCount, ptr->imageCount) * sizeof(unsigned));
    if (data)
        memcpy(ptr->data, msg.data, std::min(msg.dataBytes, ptr->dataBytes));
    if (msg.fieldMask & CTL_LIST_FIELD_USER)
        ptr->user = msg.user;
    if (msg.fieldMask & CTL_LIST_FIELD_STYLE) {
        ptr->style[0] = msg.style[0];
        ptr->style[1] = msg.style[1];
    }
    // The measured size and the models show the old contents, so both are dropped for the next
    // build.
    ptr->Forget();
    if ((msg.fieldMask & CTL_LIST_FIELD_TEXT) && msg.text) {
        ptr->text.Assign(msg.text, StrLen(msg.text) + 1);
        // Assign has replaced the whole array, decoded part included. The item counts as undecoded
        // until TextReady sets the offset again, and TextReady asserts this value.
        ptr->offsetResolved = (unsigned)-1;
        FrameContentSizeChanged(m_frame);
        RequestText(ptr);
    }
    Rebuild();
}

void CListControl::GetItem(CtlListItemMsg* msg) const {
    const CtlListItem* item = ItemOf(this, *msg);
    if (!item) {
        // Tells the caller that there is no such cell; the other fields stay as they were passed.
        msg->index = (unsigned)-1;
        return;
    }
    if ((msg->fieldMask & CTL_LIST_FIELD_TEXT) && msg->text && msg->textCapacity) {
        // Returns the decoded text, not the coded one that was set. While the request is pending
        // the buffer gets an empty string.
        const wchar_t* decoded = item->Decoded();
        StrCopy(msg->text, decoded ? decoded : L"", msg->textCapacity);
    }
    if (msg->fieldMask & CTL_LIST_FIELD_FLAGS)
        msg->flags = item->flags;
    if (msg->fieldMask & CTL_LIST_FIELD_IMAGES) {
        // On entry imageCount is the room in the caller's array, on return the number copied. A
        // null array still yields the count. The dataBytes field, in contrast, is left as passed.
        msg->imageCount = std::min(msg->imageCount, item->imageCount);
        if (msg->images)
            memcpy(msg->images, item->images, msg->imageCount * sizeof(unsigned));
    }
    if ((msg->fieldMask & CTL_LIST_FIELD_DATA) && msg->data)
        memcpy(msg->data, item->data, std::min(msg->dataBytes, item->dataBytes));
    if (msg->fieldMask & CTL_LIST_FIELD_USER)
        msg->user = item->user;
    if (msg->fieldMask & CTL_LIST_FIELD_STYLE) {
        msg->style[0] = item->style[0];
        msg->style[1] = item->style[1];
    }
}

// Looks down one column for the first data row whose item matches every field named in the mask,
// and writes its row, or -1. An empty mask matches the first row that has the column.
void CListControl::Find(CtlListItemMsg* msg) const {
    const unsigned column = Columns() < 2 ? 0 : msg->column;
    const unsigned mask = msg->fieldMask;
    for (unsigned row = Header(FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER)); row < Rows(); ++row) {
        if (column >= m_rowArray[row].Count())
            continue;
        const CtlListItem* item = m_rowArray[row][column];
        // Compares the coded texts, as the array begins with the coded string. An item whose text
        // is not decoded yet never matches.
        if ((mask & CTL_LIST_FIELD_TEXT) &&
            (!msg->text || !item->Decoded() || StrCmp(item->text.Ptr(), msg->text) != 0))
            continue;
        if ((mask & CTL_LIST_FIELD_FLAGS) && item->flags != msg->flags)
            continue;
        // Only the leading images are compared: a search for 2 matches an item that has 5 when its
        // first two agree. The data bytes below are matched by prefix in the same way.
        if ((mask & CTL_LIST_FIELD_IMAGES) && (msg->imageCount > item->imageCount ||
                                               memcmp(item->images, msg->images, msg->imageCount * sizeof(unsigned))))
            continue;
        if ((mask & CTL_LIST_FIELD_DATA) &&
            (msg->dataBytes > item->dataBytes || memcmp(item->data, msg->data, msg->dataBytes)))
            continue;
        if ((mask & CTL_LIST_FIELD_USER) && item->user != msg->user)
            continue;
        if ((mask & CTL_LIST_FIELD_STYLE) && (item->style[0] != msg->style[0] || item->style[1] != msg->style[1]))
            continue;
        msg->index = row;
        return;
    }
    msg->index = (unsigned)-1;
}

void CListControl::Refresh(const CtlListCell& cell) {
    for (unsigned row = 0; row < Rows(); ++row) {
        // -1 in either field stands for all, so {-1, 2} forgets column 2 of every row and {4, -1}
        // the whole of row 4.
        if (cell.row != -1 && (unsigned)cell.row != row)
            continue;
        for (unsigned column = 0; column < m_rowArray[row].Count(); ++column) {
            if (cell.column == -1 || (unsigned)cell.column == column)
                m_rowArray[row][column]->Forget();
        }
    }
    FrameContentSizeChanged(m_frame);
    Rebuild();
}

void CListControl::TextReady(const FrameMsgTextReady& ready) {
    CtlListItem* item = m_items.Find(THashKeyIdent((unsigned)ready.param));
    if (!item)
        return;  // a request of an item since freed or given a new text
    ASSERT_TEXT(item->offsetResolved == (unsigned)-1, "item->offsetResolved == (unsigned)-1");
    // The array holds the coded string and its terminator at this point, so its count is where the
    // decoded string will start. Four coded characters give offset 5.
    item->offsetResolved = item->text.Count();
    item->text.Append(ready.text, StrLen(ready.text) + 1);
    // The request is answered; only items still waiting stay in the table.
    m_items.Unlink(item);
    item->Forget();
    FrameContentSizeChanged(m_frame);
    Rebuild();
}

void CListControl::UiScale() {
    for (CtlListRow& row : m_rowArray) {
        for (CtlListItem* item : row) {
            if (!item->text.Count())
                continue;
            // Cuts the decoded part off and leaves the coded string for a new request. An item
            // still waiting has nothing to cut, and its new id makes the earlier answer void.
            if (item->offsetResolved != (unsigned)-1)
                item->text.Trunc(item->offsetResolved);
            item->offsetResolved = (unsigned)-1;
            item->Forget();
            RequestText(item);
        }
    }
}

FrameVec2 CListControl::ToParent(FrameVec2 point) const {
    return FrameMapPoint(m_frame, point, FrameGetParent(m_frame));
}

CtlListMetrics CListControl::Metrics() const {
    // Sent to the list's own frame as a message, so that a class pushed on the frame can answer
    // it.
    return FrameAsk<CtlListMetrics>(m_frame, CTL_LIST_MSG_GET_METRICS);
}

// --- the procedure

namespace {

void ControlMsg(const FrameMsgHdr* hdr, CListControl* list, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case CTL_LIST_MSG_ADD_ROW: list->AddRow(hdr, (const CtlListItemMsg*)p1); break;
    case CTL_LIST_MSG_CLEAR: list->Clear(hdr); break;
    case CTL_LIST_MSG_REMOVE_ROW: list->RemoveRow(hdr, (unsigned)(uintptr_t)p1); break;
    case CTL_LIST_MSG_REFRESH: list->Refresh(*(const CtlListCell*)p1); break;
    case CTL_LIST_MSG_FIND: list->Find((CtlListItemMsg*)p1); break;
    case CTL_LIST_MSG_HIT_TEST: {
        const CtlListHitTest* test = (const CtlListHitTest*)p1;
        const CtlListCell cell = list->HitTest(test->point);
        if (test->row)
            *test->row = cell.row;
        if (test->column)
            *test->column = cell.column;
        break;
    }
    case CTL_LIST_MSG_GET_ITEM: list->GetItem((CtlListItemMsg*)p1); break;
    case CTL_LIST_MSG_GET_COUNT: CtlOut<unsigned>(p2, "param") = list->Rows(); break;
    case CTL_LIST_MSG_GET_TOP: CtlOut<unsigned>(p2, "param") = list->top; break;
    case CTL_LIST_MSG_GET_SELECTION: CtlOut<int>(p2, "param") = list->m_selection; break;
    case CTL_LIST_MSG_ACTIVATE:
    case CTL_LIST_MSG_CONTEXT: {
        // Works on a copy, because -1 is replaced by the selected row and the caller's record is
        // const. With no selection the row stays negative and the parent hears nothing.
        CtlListNotifyRow record = *(const CtlListNotifyRow*)p1;
        record.row = (int)RowOf(list, (unsigned)record.row);
        if (record.row >= 0 && list->IsItem((unsigned)record.row))
            FrameNotify(id, hdr->msgId == CTL_LIST_MSG_ACTIVATE ? CTL_LIST_NOTIFY_ACTIVATE : CTL_LIST_NOTIFY_CONTEXT,
                        (uintptr_t)&record, nullptr);
        break;
    }
    case CTL_LIST_MSG_MOVE_ROW: list->MoveRow(hdr, *(const CtlListMove*)p1); break;
    case CTL_LIST_MSG_SET_IMAGES:
        CtlReplace(&list->images, (HFrameImageList)p1);
        list->ForgetAll();
        list->Rebuild();
        break;
    case CTL_LIST_MSG_SET_ITEM: list->SetItem(*(const CtlListItemMsg*)p1); break;
    case CTL_LIST_MSG_SET_TOP: {
        const unsigned row = (unsigned)(uintptr_t)p1;
        ASSERT_TEXT(row < list->Rows(), "IsItem(index)");
        list->SetTop(hdr, row);
        break;
    }
    case CTL_LIST_MSG_PUSH_SCROLL_CLASS: {
        const FrameId bar = list->ScrollBar();
        ASSERT_TEXT(bar, "scrollFrameId");
        if (bar && p1)
            FramePushClass(bar, (FrameProc)p1, 0);
        break;
    }
    case CTL_LIST_MSG_SELECT: list->Select(hdr, (int)(intptr_t)p1, false); break;
    case CTL_LIST_MSG_DRAW_TEXT:
    case CTL_LIST_MSG_DRAW_DISABLED:
    case CTL_LIST_MSG_DRAW_SELECTED: FrameAddTextEx(id, *(const FrameMsgText*)p1); break;
    default: break;
    }
}

// False when the message goes no further.
bool HandleMsg(const FrameMsgHdr* hdr, CListControl* list, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
        // The scroll class is asked for here and not in Create, where classes pushed on top of the
        // list may not be in place to answer.
        if (const FrameProc scrollClass = list->Metrics().scrollClass)
            FramePushClass(list->ScrollBar(), scrollClass, 0);
        break;
    case FRAME_MSG_BUILD_CONTENT: list->Build(hdr, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_LAYOUT: list->Layout(hdr, *(const FrameMsgLayout*)p1); break;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        *measure->result = list->Measure(hdr, {measure->innerWidth, measure->innerHeight});
        break;
    }
    case FRAME_MSG_TEXT_STYLE:
        // A new text style can change every item's size, so all measurements and models are
        // dropped before the new layout.
        list->ForgetAll();
        FrameInvalidateLayout(hdr->frameId);
        list->Rebuild();
        FrameContentSizeChanged(hdr->frameId);
        break;
    case FRAME_MSG_TEXT_READY: list->TextReady(*(const FrameMsgTextReady*)p1); break;
    case FRAME_MSG_UI_SCALE: list->UiScale(); break;
    case FRAME_MSG_KEY_DOWN: list->Key(hdr, ((const FrameMsgKey*)p1)->key); break;
    case FRAME_MSG_MOUSE_OVER:
        if (!p1)
            list->Leave();
        break;
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_MOVE:
    case FRAME_MSG_MOUSE_UP: list->Mouse(hdr, *(const FrameMsgMouse*)p1); break;
    case FRAME_MSG_MOUSE_WHEEL: list->Wheel(hdr, (int)((const FrameMsgMouse*)p1)->button); break;
    case FRAME_MSG_DRAG_END:
    case FRAME_MSG_DRAG_MOVE:
    case FRAME_MSG_DROP:
    case FRAME_MSG_DRAG_OVER: list->Drag(hdr, *(const FrameMsgDrag*)p1); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        if (notify->childId == CTL_LIST_SCROLL_BAR && notify->notifyId >= FRAME_NOTIFY_EX) {
            list->Scrolled(hdr, notify->notifyId, notify->notifyParam);
            // The scroll bar's own notifications are used up here and do not reach the base class.
            return false;
        }
        break;
    }
    default:
        if (hdr->msgId >= FRAME_MSG_EX)
            ControlMsg(hdr, list, p1, p2);
        break;
    }
    return true;
}

}  // namespace

int CtlListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        CListControl* list = hdr->styles & CTL_LIST_STYLE_OWNER_DRAW ? CtlNew(COwnerDrawList, hdr->frameId)
                                                                     : CtlNew(CListControl, hdr->frameId);
        *hdr->param = (uintptr_t)list;
        // The record is already stored in the frame, so messages that reach the list while Create
        // runs find it. p1 points to the create pointer, which may itself be null.
        list->Create(hdr, *(const CtlListCreate* const*)p1);
        break;
    }
    case FRAME_MSG_DESTROY:
        // The record is typed as the base class; the virtual destructor makes this right for an
        // owner-drawn list too. Clearing the word afterwards lets later messages find no list.
        CtlDelete(CtlRecord<CListControl>(hdr));
        *hdr->param = 0;
        break;
    default: {
        CListControl* list = CtlRecord<CListControl>(hdr);
        ASSERT_TEXT(list || !hdr->param, "ptr");
        if (list && !HandleMsg(hdr, list, p1, p2))
            return 0;
        // A notification sent while handling the message may have destroyed the frame, and the
        // base class must not be called for it then.
        if (!FrameIsValid(hdr->frameId))
            return 0;
        break;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void CtlListAddRow(FrameId frameId, const CtlListItemMsg items[]) {
    FrameSendMsg(frameId, CTL_LIST_MSG_ADD_ROW, (void*)items, nullptr);
}

unsigned CtlListGetCount(FrameId frameId) {
    return FrameAsk<unsigned>(frameId, CTL_LIST_MSG_GET_COUNT);
}

unsigned CtlListGetTop(FrameId frameId) {
    return FrameAsk<unsigned>(frameId, CTL_LIST_MSG_GET_TOP);
}

int CtlListGetSelection(FrameId frameId) {
    // -1, no selection, is also the value to fall back on when the message goes unanswered.
    return FrameAsk<int>(frameId, CTL_LIST_MSG_GET_SELECTION, -1);
}

void CtlListSetTop(FrameId frameId, unsigned row) {
    FrameSendMsg(frameId, CTL_LIST_MSG_SET_TOP, (void*)(uintptr_t)row, nullptr);
}

void CtlListSelect(FrameId frameId, int row) {
    FrameSendMsg(frameId, CTL_LIST_MSG_SELECT, (void*)(intptr_t)row, nullptr);
}

CtlListCell CtlListHitTestPoint(FrameId frameId, FrameVec2 point) {
    // Preset to no hit. The test record points at these locals, which the handler fills before the
    // send returns.
    CtlListCell cell = {-1, -1};
    CtlListHitTest test = {point, &cell.row, &cell.column};
    FrameSendMsg(frameId, CTL_LIST_MSG_HIT_TEST, &test, nullptr);
    return cell;
}
