// Inside the multi-column list: its items, rows and the instance that the
// message handlers of ctllist.cpp (rows and messages) and ctllistview.cpp
// (layout, drawing and input) share.
#pragma once

#include "base/rtl/hash.h"
#include "engine/controls/ctlinti.h"
#include "engine/controls/ctllist.h"

// One heap block: the item, then its image indices, then its data bytes.
// Items are found by the id of their text request.
struct CtlListItem : THashKeyIdent {
    static const unsigned STATE_BUILT = 0x1;
    static const unsigned STATE_MEASURED = 0x2;

    // Linked into m_items only while a text request is pending: RequestText links it, and
    // TextReady or FreeItem unlinks it.
    THashLink m_link;
    FrameVec2 position = {0, 0};
    FrameVec2 size = {0, 0};
    float rowPitch = 0;
    float measuredHeight = 0;  // its own, before the row's height is given to it
    // STATE_ bits. 0 means that the item has to be measured and drawn again.
    unsigned state = 0;
    TArray<HGrModel> models{64};
    unsigned flags = 0;
    unsigned user = 0;
    unsigned style[2] = {0, 0};
    unsigned fieldMask = 0;
    // The coded string with its terminator, followed, once the request is answered, by the decoded
    // string with its own.
    TArray<wchar_t> text{128};
    // Where the decoded string starts in text; -1 while there is none. It is an offset and not a
    // pointer, because the array may move when it grows.
    unsigned offsetResolved = (unsigned)-1;
    unsigned dataBytes = 0;
    // Points into the item's own block, as images does; neither is ever freed by itself. Both
    // counts are fixed when the item is made.
    uint8_t* data = nullptr;
    unsigned imageCount = 0;
    unsigned* images = nullptr;
    unsigned placedBuild = 0;  // the content build that placed it last

    // Null until the text has been decoded. The pointer holds only until text is next changed.
    const wchar_t* Decoded() const { return offsetResolved == (unsigned)-1 ? nullptr : text.Ptr() + offsetResolved; }
    // The item owns its model handles, so each is closed before the array forgets it.
    void CloseModels() {
        for (HGrModel model : models)
            GrModelClose(model);
        models.Clear();
    }
    // Measured and drawn again when next needed.
    void Forget() {
        CloseModels();
        state = 0;
    }
};

using CtlListRow = TArray<CtlListItem*>;
using CtlListItemTable = THashTable<CtlListItem, THashKeyIdent>;

class CListControl {
public:
    explicit CListControl(FrameId frameId);
    // Virtual because the list is deleted through this type even when it is a COwnerDrawList.
    virtual ~CListControl();
    // The rows hold raw item pointers, and a copy would free the same items twice.
    CListControl(const CListControl&) = delete;
    CListControl& operator=(const CListControl&) = delete;

    // These two are what an owner-drawn list replaces; storage, selection and scrolling are
    // shared.
    virtual void DrawItem(unsigned row, unsigned column, CtlListItem* item, float height);
    virtual FrameVec2 MeasureItem(unsigned row, unsigned column, const CtlListItem* item, FrameVec2 limit);

    // --- rows and messages (ctllist.cpp)
    void Create(const FrameMsgHdr* hdr, const CtlListCreate* create);
    CtlListItem* MakeItem(const CtlListItemMsg& msg);
    void FreeItem(CtlListItem* item);
    void FreeRow(unsigned row);
    void AddRow(const FrameMsgHdr* hdr, const CtlListItemMsg items[]);
    void RemoveRow(const FrameMsgHdr* hdr, unsigned row);
    void Clear(const FrameMsgHdr* hdr);
    void MoveRow(const FrameMsgHdr* hdr, const CtlListMove& move);
    void SetItem(const CtlListItemMsg& msg);
    void GetItem(CtlListItemMsg* msg) const;
    void Find(CtlListItemMsg* msg) const;
    void Refresh(const CtlListCell& cell);
    void TextReady(const FrameMsgTextReady& ready);
    void UiScale();
    void RequestText(CtlListItem* item);

    // --- layout, drawing and input (ctllistview.cpp)
    void Layout(const FrameMsgHdr* hdr, const FrameMsgLayout& msg);
    void Build(const FrameMsgHdr* hdr, const FrameMsgBuildContent& msg);
    FrameVec2 Measure(const FrameMsgHdr* hdr, FrameVec2 limit);
    CtlListCell HitTest(FrameVec2 point) const;
    void Select(const FrameMsgHdr* hdr, int row, bool notify);
    void SetTop(const FrameMsgHdr* hdr, int64_t top);
    void Key(const FrameMsgHdr* hdr, unsigned key);
    void Mouse(const FrameMsgHdr* hdr, const FrameMsgMouse& mouse);
    void Leave();
    void Drag(const FrameMsgHdr* hdr, const FrameMsgDrag& drag);
    void Scrolled(const FrameMsgHdr* hdr, unsigned code, uintptr_t param);
    void Wheel(const FrameMsgHdr* hdr, int amount);
    void ComputeLastPageRows(unsigned styles);
    void SendScrollPosition(unsigned styles);
    void ForgetAll();
    void ForgetRow(unsigned row);
    void MeasureRow(unsigned row);
    void Rebuild() const { FrameInvalidateContent(m_frame); }

    // --- queries
    CtlListMetrics Metrics() const;
    // The result also serves as the number of the first data row: 1 below a header, otherwise 0.
    unsigned Header(unsigned styles) const { return styles & CTL_LIST_STYLE_HEADER ? 1 : 0; }
    // Set once by Create, which gives each column a width; every full row has this many cells.
    unsigned Columns() const { return m_widths.Count(); }
    unsigned Rows() const { return m_rowArray.Count(); }
    // False also for a row that FreeRow has emptied but that is still in the array, as happens
    // while Clear runs.
    bool IsItem(unsigned row) const { return row < Rows() && m_rowArray[row].Count() != 0; }
    // Column 0 decides for the whole row. The row must have a cell, so test IsItem first where
    // that is in doubt.
    bool IsDisabled(unsigned row) const { return (m_rowArray[row][0]->flags & CTL_LIST_ITEM_DISABLED) != 0; }
    // Measures the row first, so it may change the items. The height is read from column 0; an
    // empty row has height 0.
    float RowHeight(unsigned row) {
        MeasureRow(row);
        return m_rowArray[row].Count() ? m_rowArray[row][0]->size.y : 0;
    }
    FrameId ScrollBar() const { return FrameGetChild(m_frame, CTL_LIST_SCROLL_BAR); }
    FrameVec2 ToParent(FrameVec2 point) const;
    // The parent's handler runs inside this call and may change or destroy the list. Callers that
    // go on afterwards must first check FrameIsValid(m_frame) and then any row number they still
    // hold.
    void Notify(unsigned code, uintptr_t param) const { FrameNotify(m_frame, code, param, nullptr); }

    FrameVec2 m_dims = {0, 0};
    float contentWidth = 0, contentHeight = 0;
    HFrameImageList images = nullptr;
    unsigned lastPageRows = 1;
    unsigned top = 0;
    TArray<CtlListRow> m_rowArray{16};
    float scrollBarWidth = 0;
    // A row number, counting the header, or -1. Every insertion, removal or move of rows has to
    // adjust it.
    int m_selection = -1;
    // Reset whenever rows are added, removed or moved, since the numbers in it may no longer fit.
    CtlListCell hover = {-1, -1};
    unsigned visibleRows = 0;
    TArray<float> m_widths{64};
    FrameId m_frame;
    CtlListItemTable m_items;     // by text request id
    // Plain pointers that own nothing; FreeItem must take an item out before freeing it.
    TArray<CtlListItem*> m_drawn;  // the items holding models
    unsigned m_builds = 0;
    CtlListMetrics m_metrics = {};  // asked at each layout and build
};

class COwnerDrawList : public CListControl {
public:
    using CListControl::CListControl;
    void DrawItem(unsigned row, unsigned column, CtlListItem* item, float height) override;
    FrameVec2 MeasureItem(unsigned row, unsigned column, const CtlListItem* item, FrameVec2 limit) override;
};
