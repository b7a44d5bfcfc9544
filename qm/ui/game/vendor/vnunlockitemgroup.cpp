// A profession's group of components on the item unlock page: a header with
// the profession's name (none for profession 11) that opens and closes the
// group, and the components' rows in the order the server listed them,
// those already unlocked tagged. One row is selected at most; a component
// the account unlocks is replaced in place by the unlocked item, keeping the
// selection.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/const/constchar.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Keeps an ordered list of items and one child row frame for each, and tells its parent what
// happens to them. VnUnlockItemGroupProc routes add, clear and query messages and the unlock
// broadcast into the control; row clicks come back through OnChildNotify. The paths that change
// the choice end in Select, which keeps m_selected and the rows' highlights in step, and the
// parent hears of it by notifications. Measuring and layout both work from m_items, m_open and
// Header().
const unsigned CHILD_HEADER = 0, TEXT_NO_PROFESSION = 61766, TEXT_UNLOCKED = 1076;
const uint32_t TIP_FLAGS = 95;
const float HEADER_H = 24;

// A row's child code is its item id, so a frame is found from an id in m_items without a separate
// map. An id enters m_items only after its row frame exists.
class CVnUnlockItemGroup : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points at a pointer-sized slot, and here the slot holds the profession
        // number itself, not an address.
        m_profession = (unsigned)*(const uintptr_t*)createParam;
        if (m_profession != VN_UNLOCK_PROFESSION_NONE) {
            const unsigned name = m_profession ? ConstCharGetProfessionName(m_profession) : TEXT_NO_PROFESSION;
            const VnTextRowCreate row = {TextEncodeId(name), nullptr};
            const VnTextRowCreate* param = &row;
            FrameCreate(m_frameId, 0, CHILD_HEADER, VnTextRowProc, (uintptr_t)param);
        }
        // The controlled character's profession, as its class names it.
        const uint32_t own = CharCliAgentGetClassData(CharCliAgentGetControlled()).profession;
        // Groups without a header must start open, since nothing could be pressed to open them.
        // Profession 0 and the character's own also start open; the others start closed.
        m_open = m_profession == VN_UNLOCK_PROFESSION_NONE || m_profession == 0 || m_profession == own;
        FrameRegisterBroadcast(m_frameId, UI_MSG_COMPONENT_UNLOCKED);
        LogPrintf(LOG_INFO, "Vendor: component group of profession %u, %s", m_profession, m_open ? "open" : "closed");
    }
    void OnMeasure(void* p1) override {
        // Three rows make 24 + 3 * VN_ITEM_ROW_STEP when open and 24 when closed. Without a header
        // the 24 drops out.
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, Header() + (m_open ? VN_ITEM_ROW_STEP * m_items.size() : 0)};
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = std::max(0.0f, c.x1 - c.x0);
        if (const FrameId header = FrameGetChild(m_frameId, CHILD_HEADER))
            FrameSetRect(header, {c.x0, c.y1 - HEADER_H}, {w, HEADER_H});
        // y grows upward and a rectangle is given by its lower left corner, so top starts under
        // the header and drops one step before each row is placed. Rows of a closed group are
        // placed too, but hidden.
        float top = c.y1 - Header();
        for (uint32_t item : m_items) {
            const FrameId row = FrameGetChild(m_frameId, item);
            FrameShow(row, m_open);
            top -= VN_ITEM_ROW_STEP;
            FrameSetRect(row, {c.x0, top}, {w, VN_ITEM_ROW_STEP - 2});
        }
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Notifications that arrive during teardown are dropped, so no handler touches children
        // that are going away.
        if (FrameIsDestroying(m_frameId))
            return;
        if (n->childId == CHILD_HEADER && n->notifyId == VN_TEXT_ROW_NOTIFY_PRESSED) {
            m_open = !m_open;
            FrameInvalidateLayout(m_frameId);
            // Opening or closing changes the height OnMeasure reports, so the parent has to lay
            // out again as well.
            FrameInvalidateLayout(FrameGetParent(m_frameId));
        } else if (n->childId != CHILD_HEADER && n->notifyId == VN_ITEM_ROW_NOTIFY_CLICKED) {
            Select((uint32_t)n->notifyParam, true);
        } else if (n->childId != CHILD_HEADER && n->notifyId == VN_ITEM_ROW_NOTIFY_DOUBLE && m_selected) {
            FrameNotify(m_frameId, VN_UNLOCK_GROUP_NOTIFY_ACTIVATED, m_selected, nullptr);
        }
    }
    void Add(uint32_t item) {
        const unsigned at = (unsigned)m_items.size();
        Insert(item, at);
    }
    void Clear() {
        if (!m_selected)
            return;
        // 0 is not in the list, so Select turns off the highlight of each row and leaves
        // m_selected at 0.
        Select(0, false);
        FrameNotify(m_frameId, VN_UNLOCK_GROUP_NOTIFY_CLEARED, 0, nullptr);
    }
    uint32_t Selected() const { return m_selected; }
    void Unlocked(const CharCliComponentUnlocked& c) {
        if (c.kind != CHAR_TRANSACTION_UNLOCK_ITEM)
            return;
        const auto old = std::find(m_items.begin(), m_items.end(), c.oldItem);
        if (old == m_items.end())
            return;
        // Position and selection are noted before the erase, which invalidates the iterator. With
        // items 5, 6, 7 and item 6 unlocked as 9, at is 1, the erase leaves 5, 7 and the insert
        // gives 5, 9, 7.
        const unsigned at = (unsigned)(old - m_items.begin());
        const bool selected = m_selected == c.oldItem;
        FrameDestroy(FrameGetChild(m_frameId, c.oldItem));
        m_items.erase(old);
        if (selected)
            m_selected = 0;
        // A new item of 0 just removes the row. One already listed is not added twice, as its id
        // is taken as a child code.
        if (c.newItem && std::find(m_items.begin(), m_items.end(), c.newItem) == m_items.end())
            Insert(c.newItem, at);
        LogPrintf(LOG_INFO, "Vendor: component %u unlocked as %u", c.oldItem, c.newItem);
        if (selected && c.newItem) {
            // Select is told not to notify because the pair of notifications follows here, in the
            // same order Select uses.
            Select(c.newItem, false);
            FrameNotify(m_frameId, VN_UNLOCK_GROUP_NOTIFY_SELECTING, 0, nullptr);
            FrameNotify(m_frameId, VN_UNLOCK_GROUP_NOTIFY_SELECTED, c.newItem, nullptr);
        } else if (selected) {
            FrameNotify(m_frameId, VN_UNLOCK_GROUP_NOTIFY_CLEARED, 0, nullptr);
        }
        FrameInvalidateLayout(FrameGetParent(m_frameId));
    }

private:
    // Asks for the child rather than the profession, so measuring and layout agree with what was
    // really created.
    float Header() const { return FrameGetChild(m_frameId, CHILD_HEADER) ? HEADER_H : 0; }
    void Insert(uint32_t item, unsigned at) {
        // Child codes are the items; the header's 0 is never an item.
        ASSERT_TEXT(item, "itemId");
        // An unlock cost of 0 is how an item that is already unlocked is recognised.
        const bool unlocked = ItemCliGetModifier(item, ITEM_MOD_UNLOCK_COST) == 0;
        const VnItemRowCreate row = {item, 1, VN_ITEM_ROW_NO_PRICE, unlocked ? TextEncodeId(TEXT_UNLOCKED) : nullptr};
        const VnItemRowCreate* param = &row;
        const FrameId entry = FrameCreate(m_frameId, 0, item, VnItemRowProc, (uintptr_t)param);
        // Without a frame the id stays out of m_items, which layout and Select rely on when they
        // look rows up.
        if (!entry)
            return;
        const GmTipItemParam tip = {item, TIP_FLAGS};
        FrameSetTip(entry, 0, GmTipItemProc, &tip, sizeof(tip));
        m_items.insert(m_items.begin() + std::min<size_t>(at, m_items.size()), item);
        FrameInvalidateLayout(m_frameId);
    }
    void Select(uint32_t item, bool notify) {
        // An id that is not listed becomes 0, so m_selected is either 0 or a member of m_items.
        m_selected = std::find(m_items.begin(), m_items.end(), item) != m_items.end() ? item : 0;
        for (uint32_t i : m_items)
            FrameSendMsg(FrameGetChild(m_frameId, i), VN_ITEM_ROW_MSG_SELECT, (void*)(uintptr_t)(i == m_selected), nullptr);
        if (notify && m_selected) {
            FrameNotify(m_frameId, VN_UNLOCK_GROUP_NOTIFY_SELECTING, 0, nullptr);
            FrameNotify(m_frameId, VN_UNLOCK_GROUP_NOTIFY_SELECTED, m_selected, nullptr);
        }
    }

    unsigned m_profession = VN_UNLOCK_PROFESSION_NONE;
    bool m_open = false;
    std::vector<uint32_t> m_items;
    uint32_t m_selected = 0;
};

}  // namespace

int VnUnlockItemGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_UNLOCK_GROUP_MSG_CLEAR: UiCtlInstance::Ptr<CVnUnlockItemGroup>(*hdr)->Clear(); return 0;
    case VN_UNLOCK_GROUP_MSG_ADD:
        ASSERT(p1);
        UiCtlInstance::Ptr<CVnUnlockItemGroup>(*hdr)->Add(*(const uint32_t*)p1);
        return 0;
    case VN_UNLOCK_GROUP_MSG_GET_SELECTED:
        ASSERT(p2);
        *(uint32_t*)p2 = UiCtlInstance::Ptr<CVnUnlockItemGroup>(*hdr)->Selected();
        return 0;
    case UI_MSG_COMPONENT_UNLOCKED:
        // The broadcast's size is checked before p1 is read as a record; a shorter one is ignored.
        if (FrameGetBroadcastBytes() >= sizeof(CharCliComponentUnlocked))
            UiCtlInstance::Ptr<CVnUnlockItemGroup>(*hdr)->Unlocked(*(const CharCliComponentUnlocked*)p1);
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnUnlockItemGroup>(hdr, p1, p2);
}
