// The game windows' items: the requests that move, equip and take off the
// player's items (the character's and its heroes' go through different
// requests, moves in bags and out of the equipment through different
// modules), and the item icon control that draws an item wherever a game
// window shows one. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Equip masks: bit n = equipment slot n; bits 0 and 1 the hands.
const uint32_t EQUIP_MASK_ALL = 0x1ff;
bool GmItemEquipMaskTest(uint32_t equipMask);      // any armour or costume slot
bool GmItemEquipMaskHasHands(uint32_t equipMask);  // either hand

// The agent of an inventory (the controlled character's for the player's),
// and the inventory of an agent; 0 for none.
uint32_t GmItemGetInventoryAgent(uint32_t inventory);
uint32_t GmItemGetAgentInventory(uint32_t agent);
// Equips the item on the controlled character or an active hero.
void GmItemApplyToAgent(uint32_t item, uint32_t agent);
// Moves quantity of a known item to a bag slot's bag (slot 255 any): an open
// bag that still holds items stays; an equipped item is taken off whole.
void GmItemRequestMove(uint32_t item, unsigned quantity, unsigned targetBag, unsigned targetSlot);
void GmItemRequestUnequip(uint32_t agent, unsigned equipSlot, unsigned targetBag, unsigned targetSlot);

// --- the item icon control (GmCtlItemImageProc): a framed icon of a live
// item with its stack count, marks and hotkey glyph. Create parameter: null
// or a GmItemImageCreate.
struct GmItemImageCreate {
    uint32_t flags, variant, item, type;
};
enum : unsigned {
    GM_CTL_ITEM_IMAGE_MSG_GET_ITEM = 70,
    GM_CTL_ITEM_IMAGE_MSG_GET_COUNT = 71,
    GM_CTL_ITEM_IMAGE_MSG_SET_COUNT_OVERRIDE = 72,  // count or (unsigned)-1
    GM_CTL_ITEM_IMAGE_MSG_SET_FLAGS = 73,
    GM_CTL_ITEM_IMAGE_MSG_SET_HOTKEY = 74,
    GM_CTL_ITEM_IMAGE_MSG_SET_ITEM = 75,  // GmItemImageSet*
    GM_CTL_ITEM_IMAGE_MSG_SET_SIZE = 76,  // float[2]
};
struct GmItemImageSet {
    uint32_t variant, item, type;
};
const unsigned GM_CTL_ITEM_TYPES = 3;
// Display flags.
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_NO_FRAME = 0x3;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_DISABLED = 0x4;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_DIMMED = 0x8;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_COUNT = 0x20;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_MARK_A = 0x40;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_MARK_B = 0x80;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_TIP_ALT = 0x100;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_PLACEHOLDER = 0x200;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_NO_TIP = 0x400;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_HIGHLIGHT = 0x800;
const uint32_t GM_CTL_ITEM_IMAGE_FLAG_DRAGGED = 0x1000;
const unsigned GM_ITEM_COUNT_OVERRIDE_NONE = ~0u;
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// What the control draws, worked out from its state: the atlas cells of its
// frame (none: GM_ITEM_CELL_NONE) and overlay, the icon's alpha, the mark
// (5 B, 4 A, 0 none), the hotkey glyph (GM_ITEM_CELL_NONE none), the frame's
// tint and the stack count's digits, most significant first. Every digit
// of the count is shown: a count of 10000 or more is shown whole.
const unsigned GM_ITEM_CELL_NONE = ~0u;
const unsigned GM_ITEM_DIGITS_MAX = 10;
struct GmItemImageLook {
    unsigned frameCell, overlayCell;
    unsigned iconAlpha;
    unsigned mark;
    unsigned glyph;
    uint32_t tint;
    unsigned digitCount;
    uint8_t digits[GM_ITEM_DIGITS_MAX];
};
// itemFlags: the item's shared flags; tinted: the colour preference is on.
GmItemImageLook GmItemImageGetLook(uint32_t flags, bool hasItem, uint32_t itemFlags, bool tinted, unsigned hotkey,
                                   unsigned count);
// The digits of a stack count (none for 0 and 1); returns their number.
unsigned GmItemImageDigits(unsigned count, uint8_t digits[GM_ITEM_DIGITS_MAX]);
// A digit quad's rectangle in art units (1/64), k of n digits: the run
// shrinks to stay within the icon when it has more than four.
FrameRect GmItemImageDigitQuad(unsigned k, unsigned n);

// --- the item split dialog (GmItemSplitProc): how many of a stack of two or
// more to take. Create parameter: a GmItemSplitCreate. Notification 6 to the
// parent with a GmItemSplitChosen when OK is pressed; the dialog then goes,
// and it goes without one when the stack leaves its slot.
struct GmItemSplitCreate {
    uint32_t item;
    const wchar_t* okText;  // coded
    const wchar_t* prompt;  // coded
};
struct GmItemSplitChosen {
    uint32_t item, count;
};
enum : unsigned {
    GM_ITEM_SPLIT_MSG_GET_SLOT = 70,  // p1: uint32_t[2] out
    GM_ITEM_SPLIT_MSG_SET_SLOT = 71,  // p1: const uint32_t[2]
};
const unsigned GM_ITEM_SPLIT_NOTIFY_CHOSEN = 6;
enum : unsigned {
    GM_ITEM_SPLIT_CHILD_PROMPT = 0,
    GM_ITEM_SPLIT_CHILD_EDIT = 1,
    GM_ITEM_SPLIT_CHILD_OK = 3,
    GM_ITEM_SPLIT_CHILD_MAX = 4,
    GM_ITEM_SPLIT_CHILD_CANCEL = 5,
};
int GmItemSplitProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The dialog's count: never 0 unless the box is empty, never above the
// stack; a typed count above it keeps the current one.
class CGmItemSplitCount {
public:
    // A new stack quantity; true when it changed (the count follows it down).
    bool SetMaximum(unsigned quantity);
    void Set(unsigned value) { m_value = value; }
    // What the box now holds, read as an unsigned decimal number (empty: 0).
    void Typed(const wchar_t text[]);
    // The spinner's step: kept only within 1 .. the maximum.
    void Step(int delta);
    unsigned Value() const { return m_value; }
    unsigned Maximum() const { return m_maximum; }

private:
    unsigned m_value = 1;
    unsigned m_maximum = 0xFFFFFFFF;
};

// --- gold: the limits of moving gold between the purse and the storage,
// and the gold display (GmGoldProc): an amount as platinum and gold with
// their coins, or the carried or stored gold as it changes.
const uint32_t GOLD_PER_PLATINUM = 1000;
// What may go into the storage, and what may come out of it into the purse.
uint32_t GmGoldGetMaxDeposit();
uint32_t GmGoldGetMaxReceivable();
const unsigned GMGOLD_STYLE_LEFT_ALIGN = 0x1000;
const unsigned GMGOLD_STYLE_SHOW_PLATINUM = 0x2000;
const unsigned GMGOLD_STYLE_NO_DRAG = 0x4000;
const unsigned GMGOLD_STYLE_TRACK_GOLD = 0x8000;
const unsigned GMGOLD_STYLE_TRACK_STORAGE = 0x10000;
const unsigned GMGOLD_STYLE_SHOW_AFFORDABILITY = 0x20000;
const unsigned GMGOLD_STYLE_SHOW_AFFORDABILITY_WITH_ACCOUNT = 0x40000;
const unsigned GMGOLD_STYLE_GOLD_ONLY = 0x80000;
const unsigned GMGOLD_MSG_SET_AMOUNT = 70;
enum : unsigned {
    GMGOLD_CHILD_GOLD_COIN = 0,
    GMGOLD_CHILD_PLATINUM_COIN = 1,
    GMGOLD_CHILD_GOLD_TEXT = 2,
    GMGOLD_CHILD_PLATINUM_TEXT = 3,
};
int GmGoldProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The colour of an amount under the display's styles: red when it cannot be paid.
uint32_t GmGoldAmountColour(unsigned styles, uint32_t amount);

// The gold edit (GmGoldEditProc): an amount typed or stepped as platinum and
// gold within [minimum, maximum], all three 0 at creation; with a source
// style the maximum follows that source.
const unsigned GMGOLDEDIT_STYLE_DEPOSIT = 0x1000;   // the storage's deposit limit
const unsigned GMGOLDEDIT_STYLE_WITHDRAW = 0x2000;  // its withdrawal limit
const unsigned GMGOLDEDIT_STYLE_CARRIED = 0x4000;   // the carried gold
enum : unsigned {
    GMGOLDEDIT_MSG_FOLLOW = 70,     // p1: flag: the maximum follows the source (or stops)
    GMGOLDEDIT_MSG_GET_VALUE = 71,  // p2: uint32_t*
    GMGOLDEDIT_MSG_GET_MAX = 72,    // p2: uint32_t*
    GMGOLDEDIT_MSG_SET_VALUE = 73,  // p1: amount, kept in range; no notification
    GMGOLDEDIT_MSG_SET_TO_MAX = 74,
    GMGOLDEDIT_MSG_SET_MAX = 75,    // p1: amount
    GMGOLDEDIT_MSG_SET_MIN = 76,    // p1: amount
};
// Notifications (notifyParam): the value changed by the player or a new
// maximum; the source's maximum changed; the maximum fell below the minimum.
const unsigned GMGOLDEDIT_NOTIFY_CHANGED = 6, GMGOLDEDIT_NOTIFY_MAX_CHANGED = 7, GMGOLDEDIT_NOTIFY_BELOW_MIN = 8;
int GmGoldEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);
float GmGoldEditWidth();
// A number typed into the platinum or the gold box: the new value, false
// when it would leave the range (the keystroke is then undone).
bool GmGoldEditTyped(uint32_t value, uint32_t typed, bool platinum, uint32_t minimum, uint32_t maximum, uint32_t* out);
// A spin by step: the maximum when an up step passes 2^32 - 1, the value
// unchanged when a down step would fall below 0, else the sum kept in range.
uint32_t GmGoldEditStep(uint32_t value, int64_t step, uint32_t minimum, uint32_t maximum);

// --- the item tip (GmTipItemProc): the item's name over its description
// (text 1 without one), on the tooltip panel. Create parameter: a
// GmTipItemParam (copied).
struct GmTipItemParam {
    uint32_t item;
    uint32_t nameFlags;
};
int GmTipItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
