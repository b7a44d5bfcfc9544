// The item unlock page: twelve item-type filters ask the server for the
// upgrade components of their type, listed in groups by profession (or in
// one group without a header when they upgrade another type than 0); the
// chosen one shows below the list with its cost, paid with a feature of the
// account or with reward points, and Unlock asks the vendor for it.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Shows unlockable components by item type and sends one unlock at a time. Checking a filter
// empties the list and asks the server; the answer reaches List, which creates a group frame for
// each code it needs and adds the items to it. The selection lives in the groups and is asked for
// through Selection, while m_kind and m_cost keep the cost data of the item in the detail row.
// GroupNotice keeps to one selection across groups, and UpdateButton decides from all of this
// whether Unlock is enabled.
enum : unsigned {
    CHILD_SUMMARY = 0,
    CHILD_UNLOCK = 1,
    CHILD_EXIT = 2,
    CHILD_BOX = 3,
    CHILD_DETAIL = 4,
    CHILD_POINTS = 6,
    CHILD_COST = 7,
    CHILD_HELP = 8,
    CHILD_FILTER_FIRST = 9,
    CHILD_GROUP_FIRST = 0x100,  // + group code
};
const unsigned FILTERS = 12, GROUPS = CHAR_UNLOCK_PROFESSIONS;
// By child code from CHILD_FILTER_FIRST.
const unsigned FILTER_TYPES[FILTERS] = {0, 27, 2, 15, 5, 26, 32, 35, 36, 12, 22, 40};
const unsigned TEXT_UNLOCK = 1072, TEXT_EXIT = 967, TEXT_HELP = 1073, TEXT_POINTS = 1070;
const unsigned BUTTON_STYLES = 0x20100, FILTER_STYLES = CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_NO_BOX, SOUND_UNLOCKED = 144759;
const float BUTTON_W = 100, BUTTON_H = 24, LINE = 20, GAP = 4, LIST_MIN = 60, DETAIL_H = 48;
const FrameVec2 SIZE = {440, 520};

// A cost of 0 is taken as already unlocked by ShowDetail and keeps Unlock disabled.
uint32_t Cost(uint32_t item) {
    return ItemCliGetModifier(item, ITEM_MOD_UNLOCK_COST);
}
// The kind selects the means of payment and depends on the component's own type as well as on the
// type it upgrades.
unsigned KindOf(uint32_t item) {
    return VnUnlockItemKind(ItemCliGetData(item).type, ItemCliGetModifier(item, ITEM_MOD_TARGET_TYPE));
}

class CVnUnlockItem : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        const VendorServiceParam* service = *(const VendorServiceParam* const*)createParam;
        ASSERT_TEXT(service, "msg.createParam");
        ASSERT_TEXT(service->service == CHAR_TRANSACTION_UNLOCK_ITEM, "CHAR_TRANSACTION_UNLOCK_ITEM == createParam.service");
        FrameCreate(m_frameId, 0x1100, CHILD_SUMMARY, VnAccountFeaturesSummaryProc, 0, L"AccountFeatures");
        GmSkAcqButton(m_frameId, BUTTON_STYLES, CHILD_UNLOCK, TEXT_UNLOCK);
        GmSkAcqButton(m_frameId, BUTTON_STYLES, CHILD_EXIT, TEXT_EXIT);
        const FrameId points = FrameCreate(m_frameId, 0x8100, CHILD_POINTS, CtlTextProc, 0, L"TxtPoints");
        FrameSendMsg(points, CTLTEXT_MSG_SET_COLOR, (void*)&VN_COLOUR_SELECTED, nullptr);
        FrameShow(FrameCreate(m_frameId, 0x8100, CHILD_COST, CtlTextProc, 0, L"TxtCost"), false);
        CtlTextSetCodedText(FrameCreate(m_frameId, 0x100, CHILD_HELP, CtlTextProc, 0, L"TxtHelp"), TextEncodeId(TEXT_HELP));
        // Counts down, so the button with index 11 is created first and is the one that gets
        // 0x80000. Testing before the decrement lets the unsigned index stop at 0.
        for (unsigned i = FILTERS; i-- > 0;) {
            const FrameId button = FrameCreate(m_frameId, FILTER_STYLES | (i == FILTERS - 1 ? 0x80000 : 0),
                                               CHILD_FILTER_FIRST + i, VnUnlockItemTypeButtonProc, 0, L"BtnType");
            // Set before the check below, since a checked notice makes FilterChosen read the type
            // back from the button.
            FrameSendMsg(button, VN_ITEM_TYPE_BUTTON_MSG_SET_TYPE, (void*)(uintptr_t)FILTER_TYPES[i], nullptr);
            if (!FILTER_TYPES[i])
                FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
        }
        for (unsigned msg : {UI_MSG_ACCOUNT_FEATURE, UI_MSG_STAT_CHANGED, UI_MSG_VENDOR_REFUSED, UI_MSG_VENDOR_DONE,
                             UI_MSG_ITEM_UNLOCK_LIST})
            FrameRegisterBroadcast(m_frameId, msg);
        ShowPoints();
        // Hides the cost and disables the button through children made above, so it comes last.
        ClearDetail();
        LogPrintf(LOG_INFO, "Vendor: item unlock page");
    }
    void OnMeasure(void* p1) override { *((const FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float w = c.x1 - c.x0;
        // Without an area there is nothing to share out, and the old rectangles stay.
        if (w <= 0 || c.y1 <= c.y0)
            return;
        // From the top down: the help, the points, the filters.
        float top = c.y1 - LINE;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_HELP), {c.x0, top}, {w, LINE});
        top -= FrameGetFontHeight(m_frameId) / 2 + LINE;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_POINTS), {c.x0, top}, {w, LINE});
        float tallest = 0;
        // The filters are measured first because the tallest sets the height of the whole strip.
        for (unsigned i = 0; i < FILTERS; ++i)
            tallest = std::max(tallest, FrameMeasure(FrameGetChild(m_frameId, CHILD_FILTER_FIRST + i), {0, 0}).y);
        top -= GAP + tallest;
        for (unsigned i = 0; i < FILTERS; ++i) {
            const FrameId button = FrameGetChild(m_frameId, CHILD_FILTER_FIRST + i);
            const FrameVec2 size = FrameMeasure(button, {0, 0});
            // y grows upwards, so this lines up the upper edges: with tallest 24 a button 20 high
            // sits 4 above the strip's lower edge. The x step uses the button's own width, so the
            // spacing is even only while all measure the same.
            FrameSetRect(button, {c.x0 + i * (size.x + GAP), top + tallest - size.y}, size);
        }
        top -= GAP;
        // From the bottom up: the buttons, the cost, the summary, the detail; the list between.
        FrameSetRect(FrameGetChild(m_frameId, CHILD_EXIT), {c.x1 - BUTTON_W, c.y0}, {BUTTON_W, BUTTON_H});
        FrameSetRect(FrameGetChild(m_frameId, CHILD_UNLOCK), {c.x1 - 2 * BUTTON_W - GAP, c.y0}, {BUTTON_W, BUTTON_H});
        float bottom = c.y0 + BUTTON_H;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_COST), {c.x0, bottom}, {w, LINE});
        bottom += LINE + 5;
        const FrameId summary = FrameGetChild(m_frameId, CHILD_SUMMARY);
        // Starts as 1, so a summary that gives no answer counts as depleted and takes no room.
        uint32_t depleted = 1;
        FrameSendMsg(summary, VN_FEATURES_MSG_DEPLETED, nullptr, &depleted);
        const float summaryH = depleted ? 0 : FrameMeasure(summary, {w, 0}).y;
        bool withSummary = !depleted;
        // Room for the detail is counted before the summary may stay, so the summary gives way
        // first. With 150 free and a summary of 40, 150 - (40 + 2 + 56) = 52 is under 60, so it
        // goes; the detail then leaves 94 and stays.
        if (withSummary && top - (bottom + summaryH + 2 + DETAIL_H + 8) < LIST_MIN)
            withSummary = false;
        if (withSummary) {
            FrameSetRect(summary, {c.x0, bottom}, {w, summaryH});
            bottom += summaryH + 2;
        }
        FrameShow(summary, withSummary);
        const FrameId detail = FrameGetChild(m_frameId, CHILD_DETAIL);
        const bool withDetail = top - (bottom + DETAIL_H + 8) >= LIST_MIN;
        if (detail) {
            FrameShow(detail, withDetail);
            if (withDetail)
                FrameSetRect(detail, {c.x0, bottom}, {w, DETAIL_H});
        }
        // The room is set aside even when no detail exists, so the groups keep their places when a
        // component is selected.
        if (withDetail)
            bottom += DETAIL_H + 8;
        // The groups, from the list's top down, each as tall as it measures.
        for (unsigned code = 0; code < GROUPS; ++code) {
            const FrameId group = FrameGetChild(m_frameId, CHILD_GROUP_FIRST + code);
            if (!group)
                continue;
            // A group gets no more than what is left above bottom. With 200 free, groups measuring
            // 120 and 100 get 120 and 80, and later ones get height 0.
            const float h = std::min(FrameMeasure(group, {w, 0}).y, std::max(0.0f, top - bottom));
            top -= h;
            FrameSetRect(group, {c.x0, top}, {w, h});
        }
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Children go first at teardown, and some report a change as they go.
        if (FrameIsDestroying(m_frameId))
            return;
        if (n->childId >= CHILD_GROUP_FIRST && n->childId < CHILD_GROUP_FIRST + GROUPS) {
            GroupNotice(n->childId - CHILD_GROUP_FIRST, n->notifyId, (uint32_t)n->notifyParam);
        } else if (n->childId == CHILD_UNLOCK && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            Unlock();
        } else if (n->childId == CHILD_EXIT && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_CLOSE, 0, nullptr);
        } else if (n->childId >= CHILD_FILTER_FIRST && n->childId < CHILD_FILTER_FIRST + FILTERS &&
                   n->notifyId == CTL_BTN_NOTIFY_CHECKED) {
            FilterChosen(FrameGetChild(m_frameId, n->childId));
        }
    }
    void StatChanged(uintptr_t stat) {
        if (stat == VN_STAT_REWARD_POINTS) {
            ShowPoints();
            ShowCost();
            UpdateButton();
        }
    }
    // Only the list and the outcomes use the record. A feature change reads everything afresh, and
    // renews the layout because the summary may have become depleted or changed its height.
    void Note(unsigned msg, const void* record, unsigned bytes) {
        if (msg == UI_MSG_ACCOUNT_FEATURE) {
            ShowCost();
            UpdateButton();
            FrameInvalidateLayout(m_frameId);
        } else if (msg == UI_MSG_ITEM_UNLOCK_LIST) {
            if (bytes >= sizeof(CharCliItemUnlockList))
                List(*(const CharCliItemUnlockList*)record);
        } else if (m_transact.Note(m_frameId, msg, (const uint32_t*)record, bytes)) {
            m_pending = false;
            UpdateButton();
        }
    }

private:
    FrameId Group(unsigned code) const { return FrameGetChild(m_frameId, CHILD_GROUP_FIRST + code); }
    // The selected component: the one group's selection.
    uint32_t Selection() const {
        // Nothing is cached, so the answer follows the groups even after they are destroyed. item
        // starts at 0 for each group, so one that does not answer counts as having no selection.
        for (unsigned code = 0; code < GROUPS; ++code) {
            uint32_t item = 0;
            if (const FrameId group = Group(code))
                FrameSendMsg(group, VN_UNLOCK_GROUP_MSG_GET_SELECTED, nullptr, &item);
            if (item)
                return item;
        }
        return 0;
    }
    void ShowPoints() {
        const TextParam params[] = {{TEXT_PARAM_NUM1, CharCliStatGet(VN_STAT_REWARD_POINTS)}, {}};
        CtlTextSetCodedText(FrameGetChild(m_frameId, CHILD_POINTS), TextEncodeParams(TEXT_POINTS, params));
    }
    void ShowCost() {
        const FrameId cost = FrameGetChild(m_frameId, CHILD_COST);
        // The kind doubles as the switch for the line: none means there is nothing to pay, so the
        // text stays hidden.
        const bool shown = m_kind != VN_UNLOCK_KIND_NONE;
        if (shown) {
            TArray<wchar_t> text;
            VnRewardCostText(&text, m_kind, m_cost);
            CtlTextSetCodedText(cost, text.Ptr());
            const uint32_t colour = VnRewardCanAfford(m_kind, m_cost) ? VN_COLOUR_SELECTED : VN_COLOUR_WARNING;
            FrameSendMsg(cost, CTLTEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
        }
        FrameShow(cost, shown);
    }
    // Keeps the summary, the cost line and the two fields in step, so kind and cost should change
    // only through here.
    void SetKind(unsigned kind, uint32_t cost) {
        m_kind = kind;
        m_cost = cost;
        FrameSendMsg(FrameGetChild(m_frameId, CHILD_SUMMARY), VN_FEATURES_MSG_SET_KIND, (void*)(uintptr_t)kind, nullptr);
        ShowCost();
    }
    void ClearDetail() {
        SetKind(VN_UNLOCK_KIND_NONE, 0);
        if (const FrameId detail = FrameGetChild(m_frameId, CHILD_DETAIL))
            FrameDestroy(detail);
        UpdateButton();
    }
    void ShowDetail(uint32_t item) {
        const uint32_t cost = Cost(item);
        // An unlocked component has no cost and so no kind, which also hides the cost line.
        SetKind(cost ? KindOf(item) : VN_UNLOCK_KIND_NONE, cost);
        // The item is passed at creation, so a new choice needs a new row, and the old one must
        // free the child code first.
        if (const FrameId old = FrameGetChild(m_frameId, CHILD_DETAIL))
            FrameDestroy(old);
        // Text 1076 is the one the hero page uses as TEXT_UNLOCKED; a component that still costs
        // something gets no such mark.
        const VnItemRowCreate row = {item, 1, VN_ITEM_ROW_NO_PRICE, cost ? nullptr : TextEncodeId(1076)};
        const VnItemRowCreate* param = &row;
        FrameCreate(m_frameId, 0x1100, CHILD_DETAIL, VnItemRowProc, (uintptr_t)param, L"Detail");
        FrameInvalidateLayout(m_frameId);
        if (cost)
            LogPrintf(LOG_INFO, "Vendor: component %u chosen, costs %u", item, cost);
        else
            LogPrintf(LOG_INFO, "Vendor: component %u chosen, unlocked", item);
    }
    void UpdateButton() {
        const uint32_t item = Selection();
        // m_kind and m_cost must belong to the same item as Selection, which is why GroupNotice
        // calls ShowDetail before it comes here.
        const bool can = !m_pending && item && Cost(item) && VnRewardCanAfford(m_kind, m_cost);
        FrameEnable(FrameGetChild(m_frameId, CHILD_UNLOCK), can);
    }
    // Handles the group's notice, then judges the button again in every case. item is used only by
    // the selected notice.
    void GroupNotice(unsigned code, unsigned notice, uint32_t item) {
        if (notice == VN_UNLOCK_GROUP_NOTIFY_SELECTING) {
            // One selection in the list: the other groups give theirs up.
            for (unsigned other = 0; other < GROUPS; ++other)
                if (other != code)
                    if (const FrameId group = Group(other))
                        FrameSendMsg(group, VN_UNLOCK_GROUP_MSG_CLEAR, nullptr, nullptr);
        } else if (notice == VN_UNLOCK_GROUP_NOTIFY_SELECTED) {
            ShowDetail(item);
        } else if (notice == VN_UNLOCK_GROUP_NOTIFY_CLEARED) {
            // Groups also clear because another one takes the selection over, so the detail goes
            // only when no group has a selection left.
            if (!Selection())
                ClearDetail();
        } else if (notice == VN_UNLOCK_GROUP_NOTIFY_ACTIVATED) {
            // As a click on Unlock, which only an unlockable choice enables.
            UpdateButton();
            if (FrameIsEnabled(FrameGetChild(m_frameId, CHILD_UNLOCK)))
                Unlock();
        }
        UpdateButton();
    }
    // The selection goes with the groups that hold it, so the callers run ClearDetail next to drop
    // the detail and the cost.
    void EmptyList() {
        for (unsigned code = 0; code < GROUPS; ++code)
            if (const FrameId group = Group(code))
                FrameDestroy(group);
    }
    void FilterChosen(FrameId button) {
        // Keeps a value outside the item types if the button leaves it unset.
        unsigned type = ITEM_TYPES;
        FrameSendMsg(button, VN_ITEM_TYPE_BUTTON_MSG_GET_TYPE, nullptr, &type);
        EmptyList();
        ClearDetail();
        LogPrintf(LOG_INFO, "Vendor: components for item type %u asked", type);
        // The low 24 bits carry the type beside the action's code: type 27 goes out as 0x1B in
        // them. The components come back later as a list broadcast, and until then the list is
        // empty.
        CharCliRequestNpcInteract(CHAR_NPC_UNLOCK_ITEM | (type & 0xFFFFFF));
    }
    void List(const CharCliItemUnlockList& list) {
        // Lists of another transaction kind are not for this page and leave its content alone.
        if (list.kind != CHAR_TRANSACTION_UNLOCK_ITEM)
            return;
        EmptyList();
        ClearDetail();
        for (uint32_t i = 0; i < list.count; ++i) {
            const uint32_t item = list.items[i];
            unsigned code = 0, profession = VN_UNLOCK_PROFESSION_NONE;
            // Only components with target type 0 are split by profession, read from the item's dye
            // field: profession 3 goes to child 0x103. The others share code 0 and are created
            // without a profession.
            if (!ItemCliGetModifier(item, ITEM_MOD_TARGET_TYPE)) {
                profession = ItemCliGetData(item).dye;
                code = profession == VN_UNLOCK_PROFESSION_NONE ? 0 : profession;
            }
            // A larger code would lie outside the range that layout, selection and EmptyList go
            // through, so the item is left out.
            if (code >= GROUPS) {
                LogPrintf(LOG_WARNING, "Vendor: component %u of profession %u skipped", item, profession);
                continue;
            }
            // The first component of a group creates its frame; later ones with the same code are
            // added to it.
            FrameId group = Group(code);
            if (!group)
                group = FrameCreate(m_frameId, 0, CHILD_GROUP_FIRST + code, VnUnlockItemGroupProc, profession, L"Group");
            ASSERT_TEXT(group, "itemListFrameId");
            if (group)
                FrameSendMsg(group, VN_UNLOCK_GROUP_MSG_ADD, (void*)&item, nullptr);
        }
        LogPrintf(LOG_INFO, "Vendor: %u components listed", list.count);
        FrameInvalidateLayout(m_frameId);
        UpdateButton();
    }
    void Unlock() {
        // The button and the activated notice both lead here only after UpdateButton has allowed
        // it, which covers both asserts.
        ASSERT_TEXT(!m_pending, "!m_transactionPending");
        const uint32_t item = Selection();
        ASSERT_TEXT(item, "selectedItemId");
        const uint32_t quantity = 1;
        LogPrintf(LOG_INFO, "Vendor: unlock component %u", item);
        // The item goes in the list of what the player gets, as in a trader purchase, but with 0
        // in the place of the gold price, since features or points pay for it.
        CharCliRequestTransact(CHAR_TRANSACTION_UNLOCK_ITEM, 0, 0, nullptr, nullptr, 0, 1, &item, &quantity);
        m_transact.Issued();
        // Blocks further unlocks of any component until Note sees the outcome; choosing another
        // filter does not lift it.
        m_pending = true;
        UpdateButton();
    }

    // True from a request until its outcome.
    bool m_pending = false;
    unsigned m_kind = VN_UNLOCK_KIND_NONE;
    // The cost of the item shown in the detail, or 0 when m_kind is none.
    uint32_t m_cost = 0;
    CVnTransact m_transact{CHAR_TRANSACTION_UNLOCK_ITEM, CHILD_BOX, SOUND_UNLOCKED};
};

}  // namespace

int VnUnlockItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // A switch leaves the list, the selection and a pending unlock as they are.
    case VN_PAGE_MSG_SWITCHED: return 0;
    case UI_MSG_STAT_CHANGED: UiCtlInstance::Ptr<CVnUnlockItem>(*hdr)->StatChanged((uintptr_t)p1); return 0;
    case UI_MSG_ACCOUNT_FEATURE:
    case UI_MSG_VENDOR_REFUSED:
    case UI_MSG_VENDOR_DONE:
    case UI_MSG_ITEM_UNLOCK_LIST:
        UiCtlInstance::Ptr<CVnUnlockItem>(*hdr)->Note(hdr->msgId, p1, FrameGetBroadcastBytes());
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CVnUnlockItem>(hdr, p1, p2);
}
