// The vendor window (GmVendorProc): one page per service a non-player
// character offers, in a paged control; every page plugs in through the
// page table (indexed by the service kind) and follows the page protocol
// below. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "qm/const/constitem.h"

// Window message 70: add the page of the VendorServiceParam in p1.
const unsigned GM_VENDOR_MSG_ADD_PAGE = 70;
const unsigned GM_VENDOR_CHILD_PAGES = 0;
int GmVendorProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The page protocol. A page is created with the VendorServiceParam of its
// offer (copying what it keeps); message 70 without parameters tells it the
// player switched pages; notification 6 on itself closes the whole window.
const unsigned VN_PAGE_MSG_SWITCHED = 70;
const unsigned VN_PAGE_NOTIFY_CLOSE = 6;
// A service kind's page procedure and title text id; a kind without a page
// (or past the table) has a null procedure.
struct VnPageRow {
    FrameProc proc;
    unsigned title;
};
VnPageRow VnGetPage(uint32_t service);
// The text id of a transaction's refusal.
unsigned VnGetTransactErrorText(uint32_t kind, uint32_t code);

// What the pages that issue transactions share: the issued bit, the
// refusal's message box under the page's child code, the completion sound
// (0: none).
class CVnTransact {
public:
    CVnTransact(uint32_t kind, unsigned boxChild, unsigned sound) : m_kind(kind), m_box(boxChild), m_sound(sound) {}
    void Issued() { m_issued = true; }
    // The notifications 0x100000b4 and 0x100000b9 for the page; true when they were its kind's and issued.
    bool Note(FrameId page, unsigned msg, const uint32_t* record, unsigned bytes);
    static void Register(FrameId page);

private:
    uint32_t m_kind;
    unsigned m_box, m_sound;
    bool m_issued = false;
};

// The merchant's unit price: round(value x factor x 2) in 32-bit float,
// ties to even.
uint32_t VnBuyUnitPrice(uint32_t value, float factor);
// How many the gold buys at the unit price (at least 1; any with a price of
// 0), capped at 250 for items of data flag 0x80000, else at 10.
uint32_t VnBuyQuantityLimit(uint32_t gold, uint32_t unit, uint32_t itemFlags);

int VnBuyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnSellProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnTradeBuyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnTradeSellProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnLearnSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnCraftProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnCollectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The customiser's page, and whether its list hides an item (a known one):
// one that cannot be customised, or that neither carries an owner name nor is simple.
int VnCustomizeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
bool VnCustomizeFilter(uint32_t item);

// The pages' item rows (VnItemRowProc): icon, name and the price of the quantity.
struct VnItemRowCreate {
    uint32_t item, quantity, price;  // the quantity shown and what it costs
    const wchar_t* mark = nullptr;   // a coded text in the price's place (a row without a price)
};
const uint32_t VN_ITEM_ROW_NO_PRICE = 0xFFFFFFFF;  // a row without a price
const unsigned VN_ITEM_ROW_NOTIFY_CLICKED = 8;  // notifyParam: the item
const unsigned VN_ITEM_ROW_NOTIFY_DOUBLE = 9;   // after the click of a double click; notifyParam: the item
const unsigned VN_ITEM_ROW_MSG_SELECT = 90;     // p1: flag
const float VN_ITEM_ROW_STEP = 50;              // a row and the gap under it
int VnItemRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The rows of child codes firstCode.. stacked down from top; one selected (any other index: none).
void VnItemRowsLayout(FrameId page, unsigned firstCode, unsigned count, float x, float width, float top);
void VnItemRowsSelect(FrameId page, unsigned firstCode, unsigned count, unsigned index);

// The crafter's element cache (one, while a crafter page lives): the
// player's material stacks in the basic bags by element (below
// ITEM_ELEMENTS), each element's in ascending quantity, equal ones in the
// order they came. Add, remove and update answer whether the cache changed.
void VnElementCacheCreate();
void VnElementCacheDestroy();
void VnElementCacheClear();
uint32_t VnElementCacheGetCount(uint32_t element);
bool VnElementCacheAddItem(uint32_t item);
bool VnElementCacheRemoveItem(uint32_t item);
bool VnElementCacheUpdateItem(uint32_t item);
// The element's stacks from the smallest: start with *iterator = 0; 0 at the end.
uint32_t VnElementCacheNextItem(uint32_t element, uint32_t* iterator);
// Appends the element's stacks, smallest first, until their quantities reach need; how many.
unsigned VnElementCacheGather(uint32_t element, uint32_t need, std::vector<uint32_t>* give);

// The crafter's sums. The largest quantity of an item (its data's flags) the
// player can pay for in gold, skill points and the cached materials: 1 for
// an item of flag 0x2 whatever is held, else at most 250 with flag 0x80000
// and 10 without.
uint32_t VnCraftGetMax(const ConstItemFormula& formula, uint32_t multiplier, uint32_t itemFlags);
// Appends the stacks, smallest first, that pay for the quantity; false when
// they are more than a transaction carries.
bool VnCraftGatherStacks(const ConstItemFormula& formula, uint32_t multiplier, uint32_t quantity,
                         std::vector<uint32_t>* give);

// The quantity control (VnQuantityProc): a value from the step to the
// maximum in multiples of the step (the maximum itself need not be one),
// typed or spun by the player, who alone raises notification 6 {value}.
struct VnQuantityCreate {
    uint32_t step, maximum, value;
};
enum : unsigned {
    VN_QUANTITY_MSG_GET = 70,        // p2: uint32_t* the value
    VN_QUANTITY_MSG_SET_STEP = 71,   // p1: step (0 counts as 1)
    VN_QUANTITY_MSG_SET_MAX = 72,    // p1: maximum; the value follows it down
    VN_QUANTITY_MSG_SET_VALUE = 73,  // p1: value, clamped
};
const unsigned VN_QUANTITY_NOTIFY_CHANGED = 6;  // notifyParam: the value
int VnQuantityProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The clamp of a candidate value: the maximum above it, the step below the
// step, else rounded down to a multiple of the step (step at least 1).
uint32_t VnQuantityClamp(uint32_t value, uint32_t step, uint32_t maximum);
// One spin down (not below the step) or up (the maximum when it would overflow).
uint32_t VnQuantitySpin(uint32_t value, uint32_t step, uint32_t maximum, bool up);

// The unlock pages and the account name page.
int VnUnlockHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnUnlockSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnAcctNameSetProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int VnUnlockItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The item unlock page's parts. The unlock kind a component is paid with
// (VN_UNLOCK_KIND_NONE for an item that is no component).
unsigned VnUnlockItemKind(unsigned itemType, unsigned targetItemType);
// The filter buttons (a 32 x 32 picture of the item type; 81 answers the
// type, 82 sets it, below ITEM_TYPES) and the background image of a type
// (24, none, for a type outside the filters; + 1 while pushed).
enum : unsigned { VN_ITEM_TYPE_BUTTON_MSG_GET_TYPE = 81, VN_ITEM_TYPE_BUTTON_MSG_SET_TYPE = 82 };
const unsigned VN_ITEM_TYPE_IMAGE_NONE = 24;
unsigned VnUnlockItemTypeImage(unsigned itemType);
int VnUnlockItemTypeButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The tip texts of a filter: the first and the second (100298 for none).
void VnUnlockItemTypeTipTexts(unsigned itemType, unsigned* first, unsigned* second);
// A profession's group of components (create parameter: the profession, 11
// for none and no header): the entries in the order added, one selected.
enum : unsigned {
    VN_UNLOCK_GROUP_MSG_CLEAR = 70,         // the selection
    VN_UNLOCK_GROUP_MSG_ADD = 72,           // p1: const uint32_t* item
    VN_UNLOCK_GROUP_MSG_GET_SELECTED = 74,  // p2: uint32_t* item or 0
};
enum : unsigned {
    VN_UNLOCK_GROUP_NOTIFY_SELECTING = 7,  // the group takes the selection
    VN_UNLOCK_GROUP_NOTIFY_ACTIVATED = 8,  // an entry was double-clicked (and selected)
    VN_UNLOCK_GROUP_NOTIFY_CLEARED = 9,
    VN_UNLOCK_GROUP_NOTIFY_SELECTED = 10,  // notifyParam: the item
};
const unsigned VN_UNLOCK_PROFESSION_NONE = 11;
int VnUnlockItemGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The pages' text rows (VnTextRowProc): a title and a mark at the right
// (coded texts, the mark may be null); a left press raises 7, a double
// click 8, each with the row's child code as notifyParam.
struct VnTextRowCreate {
    const wchar_t* title;
    const wchar_t* mark;
};
const unsigned VN_TEXT_ROW_NOTIFY_PRESSED = 7, VN_TEXT_ROW_NOTIFY_DOUBLE = 8;
const unsigned VN_TEXT_ROW_MSG_SELECT = 90;    // p1: flag
const unsigned VN_TEXT_ROW_MSG_SET_MARK = 91;  // p1: coded text, p2: const uint32_t* colour
const uint32_t VN_COLOUR_TEXT = 0xFFF0F0F0, VN_COLOUR_SELECTED = 0xFFFFEAB8, VN_COLOUR_WARNING = 0xFFFC423B,
               VN_COLOUR_GREY = 0xFFA0A0A0;
int VnTextRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The rows of child codes in codes[], each height high, stacked down from top.
void VnTextRowsLayout(FrameId page, const std::vector<unsigned>& codes, float x, float width, float top, float height);

// The account features summary (VnAccountFeaturesSummaryProc, style
// 0x1000): the account's available features as one sentence, the kind an
// unlock would be paid with highlighted.
const unsigned VN_FEATURES_STYLE_INCLUDE_ALL = 0x1000;
const unsigned VN_FEATURES_MSG_DEPLETED = 70;  // p2: uint32_t* 1 when no feature is left
const unsigned VN_FEATURES_MSG_SET_KIND = 71;  // p1: unlock kind, 4 none
const unsigned VN_UNLOCK_KIND_NONE = 4;
int VnAccountFeaturesSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The highlighted unlock type of a kind (UI_UNLOCK_TYPES for none) and the sentence.
unsigned VnFeaturesTypeOfKind(unsigned kind);
void VnFeaturesSentence(TArray<wchar_t>* out, unsigned highlightType);
// The reward-points cost of an unlock of a kind: whether it can be paid (an
// available feature of the kind's type, else statistic 11 of at least the
// cost; never for kind 4) and its words.
bool VnRewardCanAfford(unsigned kind, uint32_t cost);
void VnRewardCostText(TArray<wchar_t>* out, unsigned kind, uint32_t cost);
const unsigned VN_STAT_REWARD_POINTS = 11;
