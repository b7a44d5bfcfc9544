// The PvP item creation window and its eight pages. A page holds the item
// list of its slot, the three upgrade lists of the item chosen and the
// colour picker; the window holds the roster of the agents, the pages, the
// create button and the choice between the slot and the inventory.
#include <algorithm>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/const/constitem.h"
#include "qm/const/constitempvp.h"
#include "qm/item/cli/itemcli.h"
#include "qm/item/cli/itemclipvp.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/game/gmagentdoll.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/pvpitem/pvpitem.h"
#include "qm/ui/game/pvpitem/pvpitempages.h"

namespace {

const unsigned TEXT_CREATE = 50505, TEXT_EQUIP = 50504, TEXT_INVENTORY_NOTE = 70165, TEXT_PAGE_LABEL = 50506;
const unsigned TEXT_REPLACE = 55532, TEXT_NO = 26, TEXT_REFUSED = 70164, TEXT_OK = 23;
// Both are bits in an item's flags and are tested together: an item may be a PvP item without
// being customised.
const uint32_t ITEM_FLAG_PVP = 0x10000000, ITEM_FLAG_CUSTOMISED = 0x10;
const unsigned WEAPON_PAGES = 3;
const unsigned PROFESSIONS_WITHOUT_COLOUR[] = {6, 9};  // on the offhand page
const FrameVec2 SIZE = {600, 520};
const float BUTTON_W = 120, BUTTON_H = 24;

// --- a page
enum : unsigned { P_COLOUR = 0, P_UPGRADE_3 = 3, P_LABEL = 2, P_ITEMS = 4, P_UPGRADE_1 = 5, P_UPGRADE_2 = 6 };
// Position i goes with PVP_ITEM_UPGRADE_CATEGORIES[i]. The child codes are 5, 6 and 3, so they
// can't be computed from i and have to be looked up here.
const unsigned UPGRADE_LISTS[3] = {P_UPGRADE_1, P_UPGRADE_2, P_UPGRADE_3};
enum : unsigned {
    // These numbers overlap with the messages of the lists and the picker: 71 is PAGE_MSG_RECORD
    // here and PVP_COLOUR_MSG_SELECT there. The frame a message is sent to decides its meaning.
    PAGE_MSG_REFRESH = 70,
    PAGE_MSG_RECORD = 71,  // p1: Creation*
    PAGE_MSG_AGENT = 72,   // p1: agent
    PAGE_MSG_COLOUR = 73,  // p1: colour index
    PAGE_MSG_HAS_ITEM = 74,  // p1: unsigned*, whether a PvP item is chosen
};
const unsigned PAGE_NOTIFY_COLOUR = 6, PAGE_NOTIFY_CHANGED = 7;
// What a page would have created. Index 0 means no item, a zero upgrade means none from that list,
// and the colour is a dye colour, not a swatch index.
struct Creation {
    unsigned index;
    uint32_t upgrades[ITEM_PVP_UPGRADES];
    unsigned colour;
};
// A page gets its number by address, so the numbers need storage that outlives the loop that adds
// the pages.
const unsigned PAGE_INDICES[PVP_ITEM_PAGES] = {0, 1, 2, 3, 4, 5, 6, 7};

// One page, driven by the window through messages. PAGE_MSG_AGENT has to come before
// PAGE_MSG_REFRESH, because the refresh works out the profession and the inventory from the stored
// agent. PAGE_MSG_RECORD then reads the choices back from the child controls; the page keeps no
// copy of them.
class CPvpPage : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        m_page = *(const unsigned*)*(const uintptr_t*)createParam;
        ASSERT(m_page < PVP_ITEM_PAGES);
        const FrameId label = FrameCreate(m_frameId, 0x300, P_LABEL, CtlTextProc, 0, L"TxtLabel");
        CtlTextSetCodedText(label, TextEncodeId(TEXT_PAGE_LABEL));
        // The agent is still 0 here; Refresh later sends a descriptor with the real agent,
        // profession and slot.
        const GmPvpItemListParam items = {0, PVP_ITEM_LIST_MASK_ALL, PVP_ITEM_LIST_ITEMS};
        FrameSetDepthLayer(FrameCreate(m_frameId, 0x300, P_ITEMS, GmPvpItemListProc, (uintptr_t)&items, L"ListItems"), 1);
        for (unsigned i = 0; i < 3; ++i) {
            const GmPvpItemListParam upgrades = {0, PVP_ITEM_UPGRADE_CATEGORIES[i], PVP_ITEM_LIST_UPGRADES};
            // Shown once an item gives them rows.
            FrameCreate(m_frameId, 0x300 | FRAME_STYLE_HIDDEN, UPGRADE_LISTS[i], GmPvpItemListProc, (uintptr_t)&upgrades,
                        L"ListUpgrades");
        }
        // A local array is enough, since the picker copies the colours while it is being created.
        unsigned colours[CONST_DYES];
        for (unsigned i = 0; i < CONST_DYES; ++i)
            colours[i] = ConstDyeGetColor(i);
        const GmPvpColourParam colour = {colours, CONST_DYES, 0};
        FrameCreate(m_frameId, 0x100, P_COLOUR, GmPvpColourProc, (uintptr_t)&colour, L"Colours");
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The picker's change notification has the same number, 6, so this test lets both the
        // lists and the picker through, and childId tells them apart below.
        if (n->notifyId != PVP_ITEM_LIST_NOTIFY_SELECTED)
            return;
        if (n->childId == P_COLOUR) {
            FrameNotify(m_frameId, PAGE_NOTIFY_COLOUR, n->notifyParam, nullptr);
        } else if (n->childId == P_ITEMS && n->notifyParam && n->notifyParam != PVP_ITEM_NONE_SELECTED) {
            // Only a real item gets here. For the row with code 0, or for no row, the upgrade
            // lists stay as they were, but the window is still told of the change below.
            const unsigned index = (unsigned)n->notifyParam;
            const unsigned type = ConstItemPvpDecodeKind(ConstItemPvpGetItem(index).words[CONST_PVP_ITEM_WORD_KIND]).itemType;
            // No upgrades are handed over, so each list keeps its present selection if it still
            // has one for the new item type.
            if (type < PVP_ITEM_TYPE_NONE)
                SetUpgrades({m_agent, m_page, type, GmPvpItemGetProfession(m_agent), ItemCliTypeGetEquipSlot(type)}, nullptr, 0);
        }
        // Sent for the colour and the upgrades as well, so the window updates itself after any
        // choice on the page.
        FrameNotify(m_frameId, PAGE_NOTIFY_CHANGED, 0, nullptr);
    }
    // Two columns with a gap of 2a. At a width of 600 and a = 8 a cell is 292 wide, the right
    // column starts at 308 and ends at 600. The item list is in the left column; the right one
    // takes the first two upgrade lists, and a third goes between the picker and the item list.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float a = FrameGetFontHeight(m_frameId) / 2;
        const FrameId label = Child(P_LABEL);
        const FrameVec2 ls = FrameMeasure(label, {l.clientWidth, 0});
        FrameSetRect(label, {0, l.clientHeight - ls.y}, {l.clientWidth, ls.y});
        const float height = std::max(0.f, l.clientHeight - 2 * a - ls.y);
        const float cellW = std::max(0.f, l.clientWidth / 2 - a), cellH = std::max(0.f, height / 2 - a);
        // The visible lists are packed in order, so the placing below depends on how many there
        // are, not on which.
        unsigned shown[3], count = 0;
        for (unsigned code : UPGRADE_LISTS)
            if (FrameIsShown(Child(code)))
                shown[count++] = code;
        const bool picker = FrameIsShown(Child(P_COLOUR));
        const float strip = picker ? std::max(16.f, cellH / 10) : 0;
        if (picker)
            FrameSetRect(Child(P_COLOUR), {0, 0}, {cellW, strip});
        // With three upgrade lists the item list gives up a cell of its column and is left with
        // exactly cellH, since height is 2 * (cellH + a). Otherwise it reaches to the picker, or
        // to 0 if that is hidden.
        const float itemsBottom = count == 3 ? cellH + 2 * a : strip + (picker ? a : 0);
        FrameSetRect(Child(P_ITEMS), {0, itemsBottom}, {cellW, std::max(0.f, height - itemsBottom)});
        const float rightX = cellW + 2 * a;
        // A single upgrade list gets the right column's full height; two or more split it into
        // cells.
        if (count == 1)
            FrameSetRect(Child(shown[0]), {rightX, 0}, {cellW, height});
        if (count >= 2) {
            FrameSetRect(Child(shown[0]), {rightX, cellH + 2 * a}, {cellW, cellH});
            FrameSetRect(Child(shown[1]), {rightX, 0}, {cellW, cellH});
        }
        if (count == 3)
            FrameSetRect(Child(shown[2]), {0, strip + (picker ? a : 0)}, {cellW, std::max(0.f, cellH - strip)});
    }

    void SetAgent(AgentId agent) {
        // Stored even if the agent has no profession; Refresh then finds none either and leaves
        // the page alone.
        m_agent = agent;
        const unsigned profession = GmPvpItemGetProfession(agent);
        if (profession == PVP_ITEM_PROFESSION_NONE)
            return;
        const bool hero = agent != CharCliAgentGetControlled();
        // A hero gets no colour on pages 3 to 7. On page 3 the professions 6 and 9 get none
        // either, whoever the agent is.
        const bool noColour = (m_page >= WEAPON_PAGES && hero) ||
                              (m_page == 3 && std::find(std::begin(PROFESSIONS_WITHOUT_COLOUR), std::end(PROFESSIONS_WITHOUT_COLOUR),
                                                        profession) != std::end(PROFESSIONS_WITHOUT_COLOUR));
        // Visibility matters beyond the display: Record takes a colour only from a visible picker.
        FrameShow(Child(P_COLOUR), !noColour);
        FrameInvalidateLayout(m_frameId);
    }
    // Brings the page in line with the agent's equipment record: the item list gets its
    // descriptor, the entry for this page is looked up, its upgrades are put into the lists, and
    // last the item is selected.
    void Refresh() {
        const unsigned profession = GmPvpItemGetProfession(m_agent);
        if (profession == PVP_ITEM_PROFESSION_NONE)
            return;
        const unsigned slot = GmPvpItemPageSlot(m_page);
        // The type stays open because this list goes by page, profession and slot; the upgrade
        // lists are the ones that need an item type.
        const GmPvpItemDescriptor items = {m_agent, m_page, PVP_ITEM_TYPE_NONE, profession, slot};
        FrameSendMsg(Child(P_ITEMS), PVP_ITEM_LIST_MSG_DESCRIPTOR, (void*)&items, nullptr);
        ItemCliPvpEquipment record = {};
        ItemCliGetPvpEquipment(GmPvpItemAgentInventory(m_agent), &record);
        const ItemCliPvpEntry* found = nullptr;
        // The first match wins. An entry without an item matches by slot alone; one with an item
        // must also have a type that belongs to this page, or a page would take over another
        // page's item from the same slot.
        for (unsigned e = 0; e < record.count && !found; ++e) {
            const ItemCliPvpEntry& entry = record.entries[e];
            if (entry.slot == slot && (!entry.index || GmPvpItemPageHasType(m_page, TypeOf(entry.index))))
                found = &entry;
        }
        if (found) {
            // An entry without an item still has upgrades to show, so the slot's default type
            // stands in for the missing one.
            const unsigned type = found->index ? TypeOf(found->index) : GmPvpItemSlotDefaultType(slot);
            SetUpgrades({m_agent, m_page, type, profession, slot}, found->upgrades, found->upgradeCount);
        }
        unsigned select = found ? found->index : 0;
        // If the controlled character wears an item in this slot that is both PvP and customised,
        // row 0 is selected in place of the recorded item. Comparing with the full mask is needed,
        // as a plain & would accept either flag alone.
        if (m_agent == CharCliAgentGetControlled()) {
            const ItemId worn = ItemCliGetEquippedItem(slot);
            if (worn && (ItemCliGetData(worn).flags & (ITEM_FLAG_PVP | ITEM_FLAG_CUSTOMISED)) == (ITEM_FLAG_PVP | ITEM_FLAG_CUSTOMISED))
                select = 0;
        }
        // This select raises no notification. Otherwise OnChildNotify would run SetUpgrades again
        // without the record's upgrades.
        FrameSendMsg(Child(P_ITEMS), PVP_ITEM_LIST_MSG_SELECT, (void*)(uintptr_t)select, nullptr);
    }
    void Record(Creation* c) const {
        *c = {};
        FrameSendMsg(Child(P_ITEMS), PVP_ITEM_LIST_MSG_GET_SELECTION, &c->index, nullptr);
        // No selection and row 0 both come out as 0, the value Create treats as no item.
        if (c->index == PVP_ITEM_NONE_SELECTED)
            c->index = 0;
        for (unsigned i = 0; i < 3; ++i) {
            unsigned up = PVP_ITEM_NONE_SELECTED;
            // A hidden list is not asked, so a selection it may still hold from an earlier item
            // type does not get into the request.
            if (FrameIsShown(Child(UPGRADE_LISTS[i])))
                FrameSendMsg(Child(UPGRADE_LISTS[i]), PVP_ITEM_LIST_MSG_GET_SELECTION, &up, nullptr);
            c->upgrades[i] = up == PVP_ITEM_NONE_SELECTED ? 0 : up;
        }
        if (FrameIsShown(Child(P_COLOUR))) {
            unsigned picked = 0;
            FrameSendMsg(Child(P_COLOUR), PVP_COLOUR_MSG_GET, &picked, nullptr);
            // The picker answers with a swatch index, which is turned into the dye colour here.
            // With the picker hidden the colour stays 0.
            c->colour = ConstDyeGetColor(picked);
        }
    }
    void SelectColour(unsigned index) { FrameSendMsg(Child(P_COLOUR), PVP_COLOUR_MSG_SELECT, (void*)(uintptr_t)index, nullptr); }
    bool HasItem() const {
        unsigned index = PVP_ITEM_NONE_SELECTED;
        FrameSendMsg(Child(P_ITEMS), PVP_ITEM_LIST_MSG_GET_SELECTION, &index, nullptr);
        // Row 0 is a valid selection but not an item, so it counts as none here too.
        return index != PVP_ITEM_NONE_SELECTED && index != 0;
    }
    unsigned Page() const { return m_page; }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    static unsigned TypeOf(unsigned index) {
        return ConstItemPvpDecodeKind(ConstItemPvpGetItem(index).words[CONST_PVP_ITEM_WORD_KIND]).itemType;
    }
    // Fits the three upgrade lists to an item type and puts in the given upgrades. With a count of
    // 0 the pointer is never read, so null is allowed then.
    void SetUpgrades(const GmPvpItemDescriptor& d, const uint32_t* given, unsigned count) {
        for (unsigned i = 0; i < 3; ++i) {
            const FrameId list = Child(UPGRADE_LISTS[i]);
            // Shown while it is being filled; the row count at the end of the loop decides whether
            // it stays visible.
            FrameShow(list, true);
            FrameSendMsg(list, PVP_ITEM_LIST_MSG_DESCRIPTOR, (void*)&d, nullptr);
            unsigned pick = PVP_ITEM_NONE_SELECTED;
            // Takes the first given upgrade whose category shares a bit with this list's. An
            // upgrade of category 0x100000 lands in the second list wherever it stands in the
            // record. Zeros and ids past the table are sorted out before the lookup.
            for (unsigned g = 0; g < count && pick == PVP_ITEM_NONE_SELECTED; ++g)
                if (given[g] && given[g] < ITEM_PVP_UNLOCK_COUNT &&
                    (ConstItemPvpGetUnlock(given[g]).words[CONST_PVP_UNLOCK_WORD_CATEGORY] & PVP_ITEM_UPGRADE_CATEGORIES[i]))
                    pick = given[g];
            unsigned selected = PVP_ITEM_NONE_SELECTED;
            FrameSendMsg(list, PVP_ITEM_LIST_MSG_GET_SELECTION, &selected, nullptr);
            // A given upgrade replaces the selection. Without one, a selection that survived the
            // new descriptor is kept, and only a list with none falls back to row 0.
            if (pick != PVP_ITEM_NONE_SELECTED || selected == PVP_ITEM_NONE_SELECTED)
                FrameSendMsg(list, PVP_ITEM_LIST_MSG_SELECT, (void*)(uintptr_t)(pick != PVP_ITEM_NONE_SELECTED ? pick : 0),
                             nullptr);
            unsigned rows = 0;
            FrameSendMsg(list, PVP_ITEM_LIST_MSG_HAS_ROWS, &rows, nullptr);
            // Hiding an empty list also takes it out of OnLayout and Record.
            FrameShow(list, rows != 0);
        }
        // The number of visible lists may have changed, and the positions of the item list and the
        // upgrade lists depend on it.
        FrameInvalidateLayout(m_frameId);
    }

    unsigned m_page = 0;
    // Stays 0 until PAGE_MSG_AGENT arrives, which the window sends right after adding the page.
    AgentId m_agent = 0;
};

int PageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case PAGE_MSG_REFRESH: UiCtlInstance::Ptr<CPvpPage>(*hdr)->Refresh(); return 0;
    case PAGE_MSG_RECORD: UiCtlInstance::Ptr<CPvpPage>(*hdr)->Record((Creation*)p1); return 0;
    case PAGE_MSG_AGENT: UiCtlInstance::Ptr<CPvpPage>(*hdr)->SetAgent((AgentId)(uintptr_t)p1); return 0;
    case PAGE_MSG_COLOUR: UiCtlInstance::Ptr<CPvpPage>(*hdr)->SelectColour((unsigned)(uintptr_t)p1); return 0;
    case PAGE_MSG_HAS_ITEM: *(unsigned*)p1 = UiCtlInstance::Ptr<CPvpPage>(*hdr)->HasItem(); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CPvpPage>(hdr, p1, p2);
}

// --- the window
class CPvpCreate : public CUiCtl {
public:
    void OnCreate(void*) override {
        // Leaving here creates no children. OnLayout, OnChildNotify and Broadcast therefore check
        // for a child before they do anything.
        if (!CharCliControlledIsPvp()) {
            LogPrintf(LOG_INFO, "PvpItemCreate: not a PvP character, the window stays empty");
            return;
        }
        // Made first because Agent() asks the roster for its selection; without one it falls back
        // to the controlled character.
        FrameSetDepthLayer(FrameCreate(m_frameId, 0x300, PVP_CREATE_CHILD_ROSTER, GmPosseRosterProc, 0, L"Roster"), 1);
        const AgentId agent = Agent();
        AskRecord(agent);
        const FrameId pages = FrameCreate(m_frameId, 0x100, PVP_CREATE_CHILD_PAGES, UiCtlPageProc, 0, L"Pages");
        for (unsigned page = 0; page < PVP_ITEM_PAGES; ++page) {
            // The last word is the address of the page number, which reaches CPvpPage::OnCreate
            // through its create parameter.
            const uintptr_t record[CTL_PAGE_RECORD_WORDS] = {(uintptr_t)TextEncodeId(GmPvpItemPageText(page)), 0x100, page,
                                                             (uintptr_t)PageProc, (uintptr_t)&PAGE_INDICES[page]};
            FrameSendMsg(pages, CTL_PAGE_MSG_ADD, (void*)record, nullptr);
            FrameSendMsg(Page(page), PAGE_MSG_AGENT, (void*)(uintptr_t)agent, nullptr);
        }
        const FrameId create = GmSkAcqButton(m_frameId, 0x20100, PVP_CREATE_CHILD_CREATE, TEXT_CREATE);
        // Enabled only once both the account's unlocks and the agent's record are there.
        FrameEnable(create, false);
        const FrameId equip = FrameCreate(m_frameId, 0x8100 | CTL_BTN_STYLE_CHECK, PVP_CREATE_CHILD_EQUIP, UiCtlBtnProc,
                                          (uintptr_t)TextEncodeId(TEXT_EQUIP), L"BtnEquip");
        // Checked from the start, so by default an item goes into its equipment slot.
        CtlBtnSetChecked(equip, true);
        FrameEnable(equip, agent == CharCliAgentGetControlled());
        const FrameId note = FrameCreate(m_frameId, 0x100 | FRAME_STYLE_HIDDEN, PVP_CREATE_CHILD_INVENTORY_NOTE, CtlTextProc,
                                         0, L"TxtNote");
        CtlTextSetCodedText(note, TextEncodeId(TEXT_INVENTORY_NOTE));
        FrameRegisterBroadcast(m_frameId, UI_MSG_ACCOUNT_UNLOCKS_ARRIVED);
        FrameRegisterBroadcast(m_frameId, UI_MSG_ITEM_PVP_EQUIPMENT);
        // The unlocks may have come before the window was opened. Without this check the window
        // would wait for a broadcast that has already gone by.
        if (AccountCliUnlocksArrived())
            Ready();
        // The page is chosen before Update, because Update asks the shown page whether it has an
        // item.
        SelectWeaponPage();
        Update();
        LogPrintf(LOG_INFO, "PvpItemCreate: open for agent %u", (unsigned)agent);
    }
    void OnMeasure(void* p1) override { *((FrameMsgMeasure*)p1)->result = SIZE; }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // Skips the layout without a size, and also when the window was left empty for a character
        // that is not PvP.
        if (!l.clientWidth || !l.clientHeight || !Child(PVP_CREATE_CHILD_PAGES))
            return;
        const float s = FrameGetFontHeight(m_frameId) / 2;
        const FrameId roster = Child(PVP_CREATE_CHILD_ROSTER);
        const FrameVec2 rs = FrameMeasure(roster, {l.clientWidth, 0});
        const float rosterH = std::min(rs.y, l.clientHeight / 3);
        FrameSetRect(roster, {0, l.clientHeight - rosterH}, {l.clientWidth, rosterH});
        // The check box and the note share one place; Update keeps exactly one of them visible.
        const FrameId left = FrameIsShown(Child(PVP_CREATE_CHILD_EQUIP)) ? Child(PVP_CREATE_CHILD_EQUIP)
                                                                          : Child(PVP_CREATE_CHILD_INVENTORY_NOTE);
        const FrameVec2 ls = FrameMeasure(left, {l.clientWidth / 2, 0});
        FrameSetRect(left, {s, s}, {std::min(ls.x, l.clientWidth / 2), ls.y});
        const float w = std::min(l.clientWidth / 2, BUTTON_W);
        FrameSetRect(Child(PVP_CREATE_CHILD_CREATE), {l.clientWidth - w - s, s}, {w, BUTTON_H});
        // The height of the button row with its margins: with s = 8 and a box 20 high this is 8 +
        // 24 + 8 = 40. The pages get what is left between it and the roster.
        const float bottom = s + std::max(ls.y, BUTTON_H) + s;
        FrameSetRect(Child(PVP_CREATE_CHILD_PAGES), {0, bottom},
                     {l.clientWidth, std::max(0.f, l.clientHeight - rosterH - s - bottom)});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // The roster tells its first choice while the window is still being made.
        if (!Child(PVP_CREATE_CHILD_CREATE))
            return;
        switch (n->childId) {
        case PVP_CREATE_CHILD_ROSTER:
            if (n->notifyId == POSSE_ROSTER_NOTIFY_SELECTED)
                AgentChanged();
            break;
        case PVP_CREATE_CHILD_CREATE:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Create(true);
            break;
        // Any change of the box makes Create available again after a request has disabled it,
        // provided the record is there.
        case PVP_CREATE_CHILD_EQUIP: EnableCreate(); break;
        case PVP_CREATE_CHILD_PAGES:
            if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
                Update();
                EnableCreate();
            } else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->notifyParam) {
                // What a page notifies arrives wrapped by the page control, with the page's code
                // and its own notification number inside.
                const CtlPageNotify& p = *(const CtlPageNotify*)n->notifyParam;
                if (p.notifyId == PAGE_NOTIFY_CHANGED) {
                    Update();
                    EnableCreate();
                } else if (p.notifyId == PAGE_NOTIFY_COLOUR && p.pageCode == Shown()) {
                    // Keeps one colour across the pages. The sending page is left out as it
                    // already shows it, and the others take it silently.
                    for (unsigned page = 0; page < PVP_ITEM_PAGES; ++page)
                        if (page != p.pageCode)
                            FrameSendMsg(Page(page), PAGE_MSG_COLOUR, (void*)(uintptr_t)p.notifyParam, nullptr);
                }
            }
            break;
        case PVP_CREATE_CHILD_REFUSED:
            if (n->notifyId == DLG_MSG_NOTIFY_OK)
                EnableCreate();
            break;
        case PVP_CREATE_CHILD_CONFIRM:
            // Yes goes on without the checks; with them the same question would come up again. No
            // only makes the button available again.
            if (n->notifyId == DLG_MSG_NOTIFY_YES)
                Create(false);
            else if (n->notifyId == DLG_MSG_NOTIFY_NO)
                EnableCreate();
            break;
        default: break;
        }
    }
    void Broadcast(unsigned msg) {
        if (!Child(PVP_CREATE_CHILD_PAGES))
            return;
        // Unlocks and record may arrive in either order. A record that comes first is passed over
        // here, and Ready refreshes the pages from it once the unlocks are in.
        if (msg == UI_MSG_ACCOUNT_UNLOCKS_ARRIVED) {
            Ready();
        } else if (msg == UI_MSG_ITEM_PVP_EQUIPMENT && m_ready) {
            LogPrintf(LOG_INFO, "PvpItemCreate: record of agent %u", (unsigned)Agent());
            // Refreshed before Update, since a refresh can change whether the shown page has an
            // item.
            RefreshPages();
            EnableCreate();
            Update();
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    FrameId Page(unsigned page) const {
        FrameId frame = 0;
        if (Child(PVP_CREATE_CHILD_PAGES))
            FrameSendMsg(Child(PVP_CREATE_CHILD_PAGES), CTL_PAGE_MSG_GET_FRAME, (void*)(uintptr_t)page, &frame);
        return frame;
    }
    unsigned Shown() const {
        int page = 0;
        FrameSendMsg(Child(PVP_CREATE_CHILD_PAGES), CTL_PAGE_MSG_GET_CURRENT, nullptr, &page);
        // An answer outside 0 to 7 counts as page 0, so callers can use the result as a page
        // index.
        return page >= 0 && (unsigned)page < PVP_ITEM_PAGES ? (unsigned)page : 0;
    }
    AgentId Agent() const {
        uint32_t agent = 0;
        if (const FrameId roster = Child(PVP_CREATE_CHILD_ROSTER))
            FrameSendMsg(roster, POSSE_ROSTER_MSG_GET_SELECTED, &agent, nullptr);
        return agent ? agent : CharCliAgentGetControlled();
    }
    // Requests the agent's equipment record afresh; UI_MSG_ITEM_PVP_EQUIPMENT later triggers the
    // refresh. Inventory 0 means the agent has none, and then no request is made.
    static void AskRecord(AgentId agent) {
        if (const uint32_t inventory = GmPvpItemAgentInventory(agent))
            ItemCliResetPvpEquipment(inventory);
        else
            LogPrintf(LOG_WARNING, "PvpItemCreate: agent %u has no inventory", (unsigned)agent);
    }
    bool RecordThere() const {
        const uint32_t inventory = GmPvpItemAgentInventory(Agent());
        return inventory && ItemCliHasPvpEquipment(inventory);
    }
    void Ready() {
        // Set even if the record is still missing, so that its later broadcast is no longer passed
        // over.
        m_ready = true;
        if (RecordThere()) {
            RefreshPages();
            FrameEnable(Child(PVP_CREATE_CHILD_CREATE), true);
        }
    }
    void RefreshPages() {
        for (unsigned page = 0; page < PVP_ITEM_PAGES; ++page)
            FrameSendMsg(Page(page), PAGE_MSG_REFRESH, nullptr, nullptr);
    }
    void EnableCreate() { FrameEnable(Child(PVP_CREATE_CHILD_CREATE), RecordThere() && m_ready); }
    void SelectWeaponPage() {
        const AgentId agent = Agent();
        unsigned type = PVP_ITEM_TYPE_NONE;
        // Slot 0 is looked at before slot 1 and the first item with a known type wins, so slot 1
        // counts only if slot 0 gave none. For a hero the type stays PVP_ITEM_TYPE_NONE and
        // GmPvpItemWeaponPage chooses without it.
        if (agent == CharCliAgentGetControlled())
            for (unsigned slot : {0u, 1u})
                if (const ItemId worn = ItemCliGetEquippedItem(slot); worn && type == PVP_ITEM_TYPE_NONE)
                    type = ItemCliGetData(worn).type;
        FrameSendMsg(Child(PVP_CREATE_CHILD_PAGES), CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)GmPvpItemWeaponPage(type), nullptr);
    }
    // Hands the new agent to the pages but does not refresh them; that happens in Broadcast when
    // the agent's record arrives.
    void AgentChanged() {
        const AgentId agent = Agent();
        AskRecord(agent);
        for (unsigned page = 0; page < PVP_ITEM_PAGES; ++page)
            FrameSendMsg(Page(page), PAGE_MSG_AGENT, (void*)(uintptr_t)agent, nullptr);
        Update();
        SelectWeaponPage();
        EnableCreate();
        LogPrintf(LOG_INFO, "PvpItemCreate: agent %u", (unsigned)agent);
    }
    void Update() {
        unsigned hasItem = 0;
        if (const FrameId page = Page(Shown()))
            FrameSendMsg(page, PAGE_MSG_HAS_ITEM, &hasItem, nullptr);
        // The choice between slot and inventory exists only for the controlled character with an
        // item chosen. In other cases the note takes the box's place.
        const bool own = Agent() == CharCliAgentGetControlled() && hasItem;
        FrameShow(Child(PVP_CREATE_CHILD_EQUIP), own);
        FrameEnable(Child(PVP_CREATE_CHILD_EQUIP), own);
        FrameShow(Child(PVP_CREATE_CHILD_INVENTORY_NOTE), !own);
        FrameInvalidateLayout(m_frameId);
    }
    // Passing 0 for no makes a dialog with a single OK button.
    void Ask(unsigned code, unsigned text, unsigned yes, unsigned no) {
        // A dialog left under this code is removed first, so that the child code belongs to the
        // new one alone.
        if (const FrameId old = Child(code))
            FrameDestroy(old);
        const FrameId dialog = FrameCreate(m_frameId, code == PVP_CREATE_CHILD_REFUSED ? 0x288030 : 0x254030, code,
                                           UiMsgDlgProc, (uintptr_t)TextEncodeId(text), L"Ask");
        FramePushClass(dialog, UiCtlDlgProc, 0);
        if (no) {
            FrameSendMsg(dialog, DLG_MSG_MSG_SET_YES, (void*)TextEncodeId(yes), nullptr);
            FrameSendMsg(dialog, DLG_MSG_MSG_SET_NO, (void*)TextEncodeId(no), nullptr);
        } else {
            FrameSendMsg(dialog, DLG_MSG_MSG_SET_OK, (void*)TextEncodeId(yes), nullptr);
        }
        // Create stays disabled while the question is open; the answer, handled in OnChildNotify,
        // enables it again.
        FrameEnable(Child(PVP_CREATE_CHILD_CREATE), false);
        LogPrintf(LOG_INFO, "PvpItemCreate: asking with text %u", text);
    }
    // Reads the shown page's choices, settles the destination and sends the request. With check
    // set, a worn item may lead to a question instead, and then nothing is sent.
    void Create(bool check) {
        const unsigned shown = Shown();
        Creation c = {};
        FrameSendMsg(Page(shown), PAGE_MSG_RECORD, &c, nullptr);
        const AgentId agent = Agent();
        const uint32_t inventory = GmPvpItemAgentInventory(agent);
        if (!inventory)
            return;
        const FrameId equip = Child(PVP_CREATE_CHILD_EQUIP);
        unsigned checked = 0;
        FrameSendMsg(equip, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        // ITEM_PVP_SLOT_NONE with 255 is the pair for the inventory; an equipment slot goes with
        // 0.
        unsigned slot = ITEM_PVP_SLOT_NONE, last = 255;
        // A hidden box means the slot whatever its check mark says, so a hero's item is always
        // requested for the slot.
        if (!FrameIsShown(equip) || checked) {
            slot = GmPvpItemPageSlot(shown);
            last = 0;
            // Worn items are looked up for the controlled character only, so a hero's request
            // passes without questions.
            const ItemId worn = agent == CharCliAgentGetControlled() ? ItemCliGetEquippedItem(slot) : 0;
            if (check && worn) {
                const uint32_t flags = ItemCliGetData(worn).flags;
                // An ordinary item needs a confirmation before it is replaced. A customised PvP
                // item blocks the request if a new item is chosen, but not when only upgrades or a
                // colour are sent with index 0.
                if (!(flags & ITEM_FLAG_PVP))
                    return Ask(PVP_CREATE_CHILD_CONFIRM, TEXT_REPLACE, TEXT_CREATE, TEXT_NO);
                if ((flags & ITEM_FLAG_CUSTOMISED) && c.index)
                    return Ask(PVP_CREATE_CHILD_REFUSED, TEXT_REFUSED, TEXT_OK, 0);
            }
        }
        uint32_t upgrades[ITEM_PVP_UPGRADES];
        unsigned count = 0;
        // Closes the gaps between the lists: {0, a, b} becomes {a, b} with a count of 2.
        for (uint32_t up : c.upgrades)
            if (up)
                upgrades[count++] = up;
        LogPrintf(LOG_INFO, "PvpItemCreate: item %u with %u upgrades, colour %u, into slot %u for agent %u", c.index, count,
                  c.colour, slot, (unsigned)agent);
        ItemCliRequestCreatePvpItem(inventory, c.index, count, upgrades, c.colour, slot, last);
        // Prevents a second request from repeated clicks; the next record, page change or choice
        // on a page runs EnableCreate again.
        FrameEnable(Child(PVP_CREATE_CHILD_CREATE), false);
    }

    // Whether the account's unlocks have arrived. It is never reset, so a change of agent waits
    // only for the new record.
    bool m_ready = false;
};

}  // namespace

int GmPvpItemCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    // Both arrive as ordinary messages once OnCreate has registered the frame for them, and go to
    // the same method, which tells them apart by id.
    case UI_MSG_ACCOUNT_UNLOCKS_ARRIVED:
    case UI_MSG_ITEM_PVP_EQUIPMENT: UiCtlInstance::Ptr<CPvpCreate>(*hdr)->Broadcast(hdr->msgId); return 0;
    default: break;
    }
    return UiCtlInstanceProc<CPvpCreate>(hdr, p1, p2);
}
