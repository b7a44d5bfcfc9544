// The vendor pages' item rows: an item's icon (with its count), its name
// and its price; a click raises VN_ITEM_ROW_NOTIFY_CLICKED, the second of a
// double click VN_ITEM_ROW_NOTIFY_DOUBLE after it.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltext.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Builds one vendor item row and lets a page place and highlight its rows as a group. The row
// takes everything but its item id from the create record while it is being made, then finds its
// children again by their codes. Clicks travel up as notifications that carry the item id. The
// group functions expect a page's rows to have consecutive child codes starting at firstCode.
enum : unsigned { ROW_ICON = 0, ROW_NAME = 1, ROW_PRICE = 4 };
const float ROW_H = 48, ICON_W = 39, PRICE_W = 90, ROW_GAP = 6;

// A row: the item's icon, its name and the price of its quantity.
class CVnItemRow : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The parameter points at a slot that holds the record's address, hence the double
        // indirection.
        const VnItemRowCreate* create = *(const VnItemRowCreate* const*)createParam;
        ASSERT_TEXT(create, "msg.createParam");
        m_item = create->item;
        const GmItemImageCreate icon = {GM_CTL_ITEM_IMAGE_FLAG_NO_TIP | GM_CTL_ITEM_IMAGE_FLAG_COUNT, 0, m_item, 0};
        const GmItemImageCreate* iconParam = &icon;
        m_icon = FrameCreate(m_frameId, 0, ROW_ICON, GmCtlItemImageProc, (uintptr_t)iconParam);
        FrameSetMouseFlags(m_icon, 0, ~0u);
        // A quantity of 0 or 1 leaves the icon to its own count.
        if (create->quantity > 1)
            FrameSendMsg(m_icon, GM_CTL_ITEM_IMAGE_MSG_SET_COUNT_OVERRIDE, (void*)(uintptr_t)create->quantity, nullptr);
        const FrameId name = FrameCreate(m_frameId, 0x300, ROW_NAME, CtlTextProc, 0, L"Name");
        if (const wchar_t* coded = ItemCliGetName(m_item))
            CtlTextSetCodedText(name, coded);
        FrameSetMouseFlags(name, 0, ~0u);
        // The mark takes the price's child code, so OnLayout puts it in the price column without
        // knowing which of the two it found.
        if (create->mark) {
            const FrameId mark = FrameCreate(m_frameId, 0x8100, ROW_PRICE, CtlTextProc, 0, L"TxtTag");
            FrameSendMsg(mark, CTLTEXT_MSG_SET_COLOR, (void*)&VN_COLOUR_SELECTED, nullptr);
            CtlTextSetCodedText(mark, create->mark);
            FrameSetMouseFlags(mark, 0, ~0u);
        }
        if (create->price == VN_ITEM_ROW_NO_PRICE)
            return;
        const FrameId gold = FrameCreate(m_frameId, 0x20000, ROW_PRICE, GmGoldProc, 0, L"Gold");
        FrameSendMsg(gold, GMGOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)create->price, nullptr);
        FrameSetMouseFlags(gold, 0, ~0u);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& m = *(const FrameMsgLayout*)p1;
        const FrameRect& c = m.client;
        FrameSetRect(m_icon, {c.x0, c.y0}, {ICON_W, ROW_H});
        // The name gets what icon, price and gaps leave: a row 308 wide gives 308 - 39 - 90 - 12 =
        // 167. The floor of zero covers rows too narrow for that.
        FrameSetRect(FrameGetChild(m_frameId, ROW_NAME), {c.x0 + ICON_W + ROW_GAP, c.y0 + ROW_H / 2 - 8},
                     {std::max(0.0f, c.x1 - c.x0 - ICON_W - PRICE_W - 2 * ROW_GAP), 16});
        // A row with neither mark nor price has no such child.
        if (const FrameId price = FrameGetChild(m_frameId, ROW_PRICE))
            FrameSetRect(price, {c.x1 - PRICE_W, c.y0 + ROW_H / 2 - 8}, {PRICE_W, 16});
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button != 0)
            return;
        FrameNotify(m_frameId, VN_ITEM_ROW_NOTIFY_CLICKED, m_item, nullptr);
        // The page may destroy the row while it answers the first notification, so the second goes
        // out only if the frame still exists.
        if (m.doubleClick && FrameIsValid(m_frameId))
            FrameNotify(m_frameId, VN_ITEM_ROW_NOTIFY_DOUBLE, m_item, nullptr);
    }
    void Select(bool selected) {
        // The flags given at creation are repeated with the highlight added or left out; a change
        // to them in OnCreate belongs here too.
        FrameSendMsg(m_icon, GM_CTL_ITEM_IMAGE_MSG_SET_FLAGS,
                     (void*)(uintptr_t)(GM_CTL_ITEM_IMAGE_FLAG_NO_TIP | GM_CTL_ITEM_IMAGE_FLAG_COUNT |
                                        (selected ? GM_CTL_ITEM_IMAGE_FLAG_HIGHLIGHT : 0)),
                     nullptr);
    }

private:
    uint32_t m_item = 0;
    FrameId m_icon = 0;
};

}  // namespace

int VnItemRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, FrameDefProc, 0);
    case VN_ITEM_ROW_MSG_SELECT: UiCtlInstance::Ptr<CVnItemRow>(*hdr)->Select(p1 != nullptr); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnItemRow>(hdr, p1, p2);
}

void VnItemRowsLayout(FrameId page, unsigned firstCode, unsigned count, float x, float width, float top) {
    for (unsigned i = 0; i < count; ++i) {
        // Vertical positions grow upwards and the step is taken before placing, so row i lands at
        // top - (i + 1) * VN_ITEM_ROW_STEP.
        top -= VN_ITEM_ROW_STEP;
        FrameSetRect(FrameGetChild(page, firstCode + i), {x, top}, {width, ROW_H});
    }
}

void VnItemRowsSelect(FrameId page, unsigned firstCode, unsigned count, unsigned index) {
    // An index that matches no row, such as ~0u, clears the highlight on all of them.
    for (unsigned i = 0; i < count; ++i)
        FrameSendMsg(FrameGetChild(page, firstCode + i), VN_ITEM_ROW_MSG_SELECT, (void*)(uintptr_t)(i == index), nullptr);
}
