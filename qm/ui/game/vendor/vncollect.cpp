// The collector's page: the trophy it asks for and how many, how many the
// player still lacks, and its rewards; the exchange gives the smallest
// trophy stacks first, taking from each only what is still needed. The
// player's trophies in the basic bags are followed while the page lives.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Offers rewards in exchange for trophies, and keeps a running answer to whether the player holds
// enough of them. OnCreate reads the sample trophy, Gather lists the matching stacks, and Note
// keeps that list current from the item broadcasts. Update turns the list into the missing count
// and m_enough, then calls Enable, which also needs a chosen reward before Collect can be pressed.
// Collect picks stacks from the same list and sends the request. When the service names no trophy,
// the list stays empty, nothing is needed and only the choice of a reward matters.
enum : unsigned {
    CHILD_MISSING = 1,
    CHILD_TROPHY = 3,
    CHILD_COLLECT = 6,
    CHILD_EXIT = 7,
    CHILD_BOX = 8,
    CHILD_ROW_FIRST = 0x100,
};
const unsigned TEXT_MISSING = 969, TEXT_COLLECT = 970, TEXT_COLLECT_FREE = 971, TEXT_EXIT = 967;
const unsigned SOUND_COLLECTED = 144760;
const float BUTTON_W = 100, BUTTON_H = 24, LINE = 20, GAP = 6, WIDTH = 360;

class CVnCollect : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_COLLECT, "service.service == CHAR_TRANSACTION_COLLECT");
        CVnTransact::Register(m_frameId);
        // Zero means the rewards are free: no trophy row, no missing text and no item broadcasts,
        // and the button takes its other caption.
        m_trophy = service->data[VENDOR_DATA_TROPHY];
        if (m_trophy) {
            // The trophy item is a sample: its quantity is the number asked for, and its value is
            // the kind that the player's items are compared with.
            m_needed = ItemCliGetQuantity(m_trophy);
            m_kind = ItemCliGetValue(m_trophy);
            const VnItemRowCreate row = {m_trophy, m_needed, VN_ITEM_ROW_NO_PRICE};
            const VnItemRowCreate* param = &row;
            FrameCreate(m_frameId, 0, CHILD_TROPHY, VnItemRowProc, (uintptr_t)param);
            FrameCreate(m_frameId, 0x18100, CHILD_MISSING, CtlTextProc, 0, L"TxtMissing");
            for (unsigned msg : {UI_MSG_ITEM_PLACED, UI_MSG_ITEM_LEFT, UI_MSG_ITEM_CHANGED})
                FrameRegisterBroadcast(m_frameId, msg);
        }
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20100, CHILD_COLLECT, UiCtlBtnProc, 0, L"BtnCollect"),
                           TextEncodeId(m_trophy ? TEXT_COLLECT : TEXT_COLLECT_FREE));
        CtlBtnSetCodedText(FrameCreate(m_frameId, 0x20100, CHILD_EXIT, UiCtlBtnProc, 0, L"BtnExit"), TextEncodeId(TEXT_EXIT));
        for (unsigned i = 0; i < service->count; ++i) {
            const VnItemRowCreate row = {service->ids[i], 1, VN_ITEM_ROW_NO_PRICE};
            const VnItemRowCreate* param = &row;
            // Numbering by m_rewards.size() keeps row ids and reward indexes equal when a row
            // fails to be created.
            if (FrameCreate(m_frameId, 0, CHILD_ROW_FIRST + (unsigned)m_rewards.size(), VnItemRowProc, (uintptr_t)param))
                m_rewards.push_back(service->ids[i]);
        }
        if (m_trophy && m_kind == ITEM_VALUE_NONE)
            LogPrintf(LOG_WARNING, "Vendor: the collector's trophy %u has no kind", m_trophy);
        // Gather must come before Update, which counts what m_stacks holds. Later changes come in
        // through Note.
        if (m_trophy)
            Gather();
        Update();
        LogPrintf(LOG_INFO, "Vendor: collector page with %u rewards for %u of item %u", (unsigned)m_rewards.size(),
                  m_needed, m_trophy);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {WIDTH, VN_ITEM_ROW_STEP + GAP + m_rewards.size() * VN_ITEM_ROW_STEP + LINE + 2 * GAP + BUTTON_H};
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        // A client area narrower than the two gaps would otherwise give a negative width.
        const float inner = std::max(0.0f, c.x1 - c.x0 - 2 * GAP);
        float top = c.y1;
        // Without a trophy the reward rows move up into its place, though OnMeasure still reserves
        // that height.
        if (m_trophy) {
            VnItemRowsLayout(m_frameId, CHILD_TROPHY, 1, c.x0 + GAP, inner, top);
            top -= VN_ITEM_ROW_STEP + GAP;
        }
        VnItemRowsLayout(m_frameId, CHILD_ROW_FIRST, (unsigned)m_rewards.size(), c.x0 + GAP, inner, top);
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - GAP - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        // Two buttons and two gaps from the right edge, 212 in all, puts this button 6 to the left
        // of Exit.
        FrameSetRect(FrameGetChild(m_frameId, CHILD_COLLECT), {c.x1 - 2 * (GAP + BUTTON_W), c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_MISSING), {c.x0 + GAP, c.y0 + BUTTON_H + GAP}, {inner, LINE});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId >= CHILD_ROW_FIRST && n->notifyId == VN_ITEM_ROW_NOTIFY_CLICKED) {
            m_chosen = n->childId - CHILD_ROW_FIRST;
            VnItemRowsSelect(m_frameId, CHILD_ROW_FIRST, (unsigned)m_rewards.size(), m_chosen);
            // The stacks have not changed, so the button is refreshed without counting them again.
            Enable();
        } else if (n->childId == CHILD_COLLECT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Collect();
        } else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        }
    }
    void Note(unsigned msg, const uint32_t* record, unsigned bytes) {
        if (msg == UI_MSG_ITEM_PLACED || msg == UI_MSG_ITEM_LEFT) {
            // {owner, item, bag slot, slot}: only the basic bags count.
            if (bytes < 16 || !ItemCliIsBasicBagSlot(record[2]) || !IsTrophy(record[1]))
                return;
            // The list is sorted by id, so this finds either the stack or the place to insert it.
            // A stack placed again while already listed, such as after a move between slots, is
            // not added twice.
            const auto at = std::lower_bound(m_stacks.begin(), m_stacks.end(), record[1]);
            const bool held = at != m_stacks.end() && *at == record[1];
            if (msg == UI_MSG_ITEM_PLACED && !held) {
                m_stacks.insert(at, record[1]);
                // More trophies cannot undo having enough, so the count is skipped then; a stack
                // that leaves is always followed by a recount.
                if (!m_enough)
                    Update();
            } else if (msg == UI_MSG_ITEM_LEFT && held) {
                m_stacks.erase(at);
                Update();
            }
        } else if (msg == UI_MSG_ITEM_CHANGED) {
            // A change to a listed stack may alter its quantity, so the total is taken again. The
            // list itself holds only ids and stays as it is.
            if (bytes >= 4 && std::binary_search(m_stacks.begin(), m_stacks.end(), record[0]))
                Update();
        } else {
            m_transact.Note(m_frameId, msg, record, bytes);
        }
    }

private:
    // A sample without a kind matches nothing.
    bool IsTrophy(uint32_t item) const {
        return m_kind != ITEM_VALUE_NONE && item != m_trophy && ItemCliValidate(item) && ItemCliGetValue(item) == m_kind;
    }
    void Gather() {
        m_stacks.clear();
        for (unsigned bagSlot = 0; bagSlot < ITEM_BAG_SLOTS; ++bagSlot) {
            const ItemId* items = ItemCliIsBasicBagSlot(bagSlot) ? ItemCliGetBagItems(bagSlot) : nullptr;
            // A bag with no item array is skipped, and zero entries are empty slots.
            for (unsigned i = 0; items && i < ItemCliGetBagSize(bagSlot); ++i)
                if (items[i] && IsTrophy(items[i]))
                    m_stacks.push_back(items[i]);
        }
        // Note searches this list by bisection, which fails on unsorted ids.
        std::sort(m_stacks.begin(), m_stacks.end());
    }
    void Update() {
        uint32_t missing = m_needed;
        // Each stack takes off at most what is left, so the unsigned count stops at zero. With 10
        // needed and stacks of 4, 3 and 8 it goes 10, 6, 3, 0.
        for (uint32_t stack : m_stacks)
            missing -= std::min<uint32_t>(ItemCliGetQuantity(stack), missing);
        m_enough = missing == 0;
        // The text exists only when there is a trophy.
        if (const FrameId text = FrameGetChild(m_frameId, CHILD_MISSING)) {
            if (missing) {
                const wchar_t* name = ItemCliGetName(m_trophy);
                const TextParam params[] = {{TEXT_PARAM_NUM1, missing},
                                            {TEXT_PARAM_SEGMENT1, 0, name ? name : TextEncodeLiteral(L"")}, {}};
                CtlTextSetCodedText(text, TextEncodeParams(TEXT_MISSING, params));
            }
            FrameShow(text, missing != 0);
        }
        Enable();
    }
    void Enable() {
        // With no choice m_chosen is the largest unsigned value, so the comparison also rejects
        // that case.
        FrameEnable(FrameGetChild(m_frameId, CHILD_COLLECT), m_chosen < m_rewards.size() && m_enough);
    }
    void Collect() {
        ASSERT_TEXT(m_chosen < m_rewards.size(), "recvItem");
        const uint32_t reward = m_rewards[m_chosen];
        std::vector<uint32_t> given, quantities;
        if (m_trophy) {
            ASSERT_TEXT(!m_stacks.empty(), "trophyItemStacks");
            // Sorted as a copy, because m_stacks has to stay in id order. Stacks of equal size
            // keep that order among themselves.
            std::vector<uint32_t> bySize = m_stacks;
            std::stable_sort(bySize.begin(), bySize.end(),
                             [](uint32_t a, uint32_t b) { return ItemCliGetQuantity(a) < ItemCliGetQuantity(b); });
            uint32_t needed = m_needed;
            // With 10 needed and stacks of 8, 3 and 4, this takes 3, 4 and then 3 of the 8. It
            // stops once the need is met, the stacks run out or the request is full.
            for (size_t i = 0; needed && i < bySize.size() && given.size() < CHAR_MAX_TRANSACT_ITEM_COUNT; ++i) {
                const uint32_t take = std::min<uint32_t>(ItemCliGetQuantity(bySize[i]), needed);
                given.push_back(bySize[i]);
                quantities.push_back(take);
                needed -= take;
            }
            // A partial payment is never sent: if the permitted number of stacks falls short, the
            // page stays as it was and no request goes out.
            if (needed) {
                LogPrintf(LOG_WARNING, "Vendor: the trophies take more stacks than an exchange carries");
                return;
            }
        }
        LogPrintf(LOG_INFO, "Vendor: collect item %u for %u stacks", reward, (unsigned)given.size());
        // For a free reward the given count is zero and no quantities are passed. Otherwise given
        // and quantities run in parallel, one entry for each stack.
        CharCliRequestTransact(CHAR_TRANSACTION_COLLECT, 0, (unsigned)given.size(), given.data(),
                               given.empty() ? nullptr : quantities.data(), 0, 1, &reward, nullptr);
        m_transact.Issued();
    }

    uint32_t m_trophy = 0, m_needed = 0, m_kind = ITEM_VALUE_NONE;
    // Stays true for a free collector, as zero needed leaves zero missing.
    bool m_enough = true;
    std::vector<uint32_t> m_stacks;  // by item id
    std::vector<uint32_t> m_rewards;
    // An index into m_rewards, equal to the row's child id less CHILD_ROW_FIRST.
    unsigned m_chosen = ~0u;
    CVnTransact m_transact{CHAR_TRANSACTION_COLLECT, CHILD_BOX, SOUND_COLLECTED};
};

}  // namespace

// The item broadcasts and the vendor's answers go to Note; what is not handled here falls through
// to the instance procedure, creation and layout among it.
int VnCollectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case VN_PAGE_MSG_SWITCHED: return 0;
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
    case UI_MSG_ITEM_PLACED:
    case UI_MSG_ITEM_LEFT:
    case UI_MSG_ITEM_CHANGED:
        UiCtlInstance::Ptr<CVnCollect>(*hdr)->Note(hdr->msgId, (const uint32_t*)p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnCollect>(hdr, p1, p2);
}
