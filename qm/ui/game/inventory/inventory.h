// The inventory window (GmInventoryProc, the floating dialog "Inventory"):
// the equipment panel of the player's character, the bags bar with the trash
// and at most one open bag panel, all made of item slots, which carry the
// inventory's drag-and-drop rules. Their requests go out as the item
// module's and as the UI broadcasts the game view carries out.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int GmInventoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The aggregate inventory window (the floating dialog "InvAggregate"): the
// first four bags in one scrolling list.
int GmInvAggregateProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the item slot: one item through the item icon control (child 0).
enum : unsigned {
    INV_SLOT_MSG_USE_DRAG = 77,  // const InvSlotUseDrag*: the slot's item taken up to use on another
    INV_SLOT_MSG_SET_KIND = 78,
    INV_SLOT_MSG_SET_EQUIP_MASK = 79,
    INV_SLOT_MSG_SET_FLAGS = 80,
    INV_SLOT_MSG_SET_HOTKEY = 81,
    INV_SLOT_MSG_SET_ITEM = 82,
    INV_SLOT_MSG_SET_OFFERED = 83,
};
// Slot flags.
const uint32_t INV_SLOT_EMPTY_BAGS = 0x1, INV_SLOT_FULL_BAGS = 0x2, INV_SLOT_ITEMS = 0x4, INV_SLOT_DISABLED = 0x8;
const uint32_t INV_SLOT_MARK_A = 0x20, INV_SLOT_MARK_B = 0x40, INV_SLOT_TIP_ALT = 0x80, INV_SLOT_FIXED = 0x100;
const uint32_t INV_SLOT_NOT_EQUIPPED = 0x200, INV_SLOT_HIGHLIGHT = 0x400, INV_SLOT_COUNT = 0x800;
const uint32_t INV_SLOT_DRAGGED = 0x1000;
const unsigned INV_SLOT_KIND_PLAIN = 15, INV_SLOT_KIND_SELECTED = 13, INV_SLOT_KIND_EQUIPPED = 16;
// Notifications to the parent.
enum : unsigned {
    INV_SLOT_NOTIFY_RECORD = 6,   // {word 0, word 1}
    INV_SLOT_NOTIFY_CLICK = 7,
    INV_SLOT_NOTIFY_DOUBLE_CLICK = 8,
    INV_SLOT_NOTIFY_HOVER = 9,    // the slot's item
    INV_SLOT_NOTIFY_PLACE = 10,   // InvSlotPlace*
    INV_SLOT_NOTIFY_EQUIP = 11,   // item
    INV_SLOT_NOTIFY_DRAG_END = 12,
};
struct InvSlotPlace {
    uint32_t item;
    uint32_t split;
};
// Drag codes: the use-drags (an upgrade, a dye, a tool, a kit) follow the
// pointer until the next click drops them.
const unsigned INV_DRAG_RECORD = 1, INV_DRAG_ITEM = 5, INV_DRAG_BAG_ITEM = 6;
const unsigned INV_DRAG_UPGRADE = 11, INV_DRAG_DYE = 12, INV_DRAG_TOOL = 13, INV_DRAG_KIT = 14, INV_DRAG_OTHER = 15;
struct InvSlotUseDrag {
    unsigned code;
};
// A dye dropped on an equipment item opens the dye window {dye, item}.
const unsigned UI_MSG_DYE_ITEM = 0x10000190;
// Drag effects.
const int INV_EFFECT_PLACE = 3, INV_EFFECT_TRASH = 4, INV_EFFECT_EQUIP = 6, INV_EFFECT_DYE = 7, INV_EFFECT_OPEN_BAG = 8;
// The use-drag an activated item (flag ITEM_FLAG_ACTIVATED, double-clicked)
// starts by its type, 0 when it starts none.
const uint32_t INV_ITEM_FLAG_ACTIVATED = 0x1000000;
unsigned InvItemUseDragCode(uint8_t type);
int InvSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The slot's drag rule: the effect of a drag of code and data over a slot
// holding slotItem with its flags and equip mask; *candidate is the item
// that would be placed (0 none).
int InvSlotDragEffect(unsigned code, uint32_t dragged, uint32_t slotItem, uint32_t flags, uint32_t equipMask,
                      uint32_t* candidate);
// The icon flags a slot's state gives.
uint32_t InvSlotIconFlags(uint32_t flags, unsigned kind, bool occupied, bool highlight, bool offered);

// --- the bag panel (InvBagProc, create parameter the bag slot): a grid of
// slots (child code index + 2). Styles: 0x2000 columns from the width,
// 0x4000 continuous after the bags before it.
const unsigned INV_BAG_STYLE_WIDE = 0x2000, INV_BAG_STYLE_CONTINUOUS = 0x4000;
const unsigned INV_BAG_MSG_PLACE = 70;  // InvSlotPlace*: anywhere in this bag
const unsigned INV_BAG_NOTIFY_DRAG_END = 6, INV_BAG_NOTIFY_RESIZED = 7;
int InvBagProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct InvBagGrid {
    unsigned columns, offset;
    float topGap;
};
InvBagGrid InvBagGetGrid(unsigned styles, float width, unsigned slotsBefore);
// Slot i's rectangle in a panel of height h.
FrameRect InvBagSlotRect(const InvBagGrid& grid, unsigned i, float height);
FrameVec2 InvBagMeasure(const InvBagGrid& grid, unsigned count, bool continuous);

// --- the equipment visibility selectors (InvVisibilityProc, create
// parameter the selector: 0 cape, 1 helm, 2 and 3 the costume pieces).
const unsigned INV_VISIBILITY_SELECTORS = 4, INV_VISIBILITY_MODES = 4;
const unsigned INV_VISIBILITY_MODE_NONE = 7;  // the bits match no mode
int InvVisibilityProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The selector's first mode whose bits equal the word's under its mask.
unsigned InvVisibilityCurrentMode(unsigned selector, uint32_t visibility);
// A mode's bits under the selector's mask; 0 for a mode it does not offer.
uint32_t InvVisibilityModeBits(unsigned selector, unsigned mode);
unsigned InvVisibilityModeText(unsigned mode);
// The mode's icon in the shared icon list (the lit one follows it).
unsigned InvVisibilityIcon(unsigned mode);

// --- the bags bar (InvBagsProc): the five basic bags and the trash.
const unsigned INV_BAGS_MSG_SELECT = 70;  // bag slot
const unsigned INV_BAGS_NOTIFY_CLICK = 6, INV_BAGS_NOTIFY_HOVER = 7;
const unsigned INV_BAGS_CHILD_TRASH = 5;
int InvBagsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int InvTrashProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the equipment panel: the nine equipment slots (child 3 + slot) and the gold.
const unsigned INV_EQUIP_MSG_SET_AGENT = 70;
const unsigned INV_EQUIP_CHILD_FIRST_SLOT = 3, INV_EQUIP_CHILD_GOLD = 13;
int InvEquipmentProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The UI broadcasts the game view carries out.
const unsigned UI_MSG_EQUIP_TARGET_QUERY = 0x1000019c;  // {agent}, in and out
const unsigned UI_MSG_EQUIP_REQUEST = 0x1000019d;       // {item, agent}
const unsigned UI_MSG_MOVE_REQUEST = 0x1000019e;        // {item, bag slot, slot (255 any), split}

// --- the account storage window (GmInvAccountProc, the floating dialog
// "InvAccount"). Create parameter: a pointer to the words {0, material
// storage flag, extra-tab flag}. Page i (0-13) shows bag slot 7 + i, page 14
// the material storage (bag slot 5); the pages past the available count are
// disabled.
const unsigned INV_ACCOUNT_PAGES = 15, INV_ACCOUNT_STORAGE_PAGES = 14, INV_ACCOUNT_MATERIAL_PAGE = 14;
const unsigned INV_ACCOUNT_FIRST_BAG_SLOT = 7, INV_ACCOUNT_EXTRA_COLUMN = 13;
const int INV_EFFECT_ACCOUNT_TAB = 5;
int GmInvAccountProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The storage bags: one past the last storage bag slot that holds a bag.
unsigned InvAccountStorageBagCount();
// The pages the account may use: one, one more for each chapter bit past bit 0
// (at most four together), each use of the storage feature (at most nine), and
// the extra tab.
unsigned InvAccountAvailablePages(uint32_t chapterMask, unsigned feature100, bool extraTab);
struct InvAccountButtons {
    bool deposit, withdraw;
};
InvAccountButtons InvAccountButtonRule(uint32_t carried, uint32_t stored);
// A page's tab: its tip text, icon and whether it is drawn dimmed; with the
// extra tab the last available page takes the extra tab's look and the pages
// after it their neighbour's.
struct InvAccountTab {
    unsigned tip, icon;
    bool dimmed;
};
InvAccountTab InvAccountGetTab(unsigned page, unsigned available, bool extraTab);

// --- the equipment sets window (GmInvEquipSetProc, the floating dialog
// "InvEquipSet"): a check box for each weapon set (children 1-4), kept in
// flag preferences 13-16.
const unsigned INV_EQUIP_SETS = 4;
int GmInvEquipSetProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the salvage window (GmSalvageProc, the floating dialog "Salvage"; create
// parameter a pointer to {item A, options 1-3 (0 none), item B, kit}) and its
// rules. The options are 0-2, the materials 3.
int GmSalvageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned INV_SALVAGE_MATERIALS = 3;
// The prompt's text: a stack, options to choose from, or neither.
unsigned InvSalvagePrompt(bool stack, bool anyOption);
// The share an option keeps (the option text's number): none for a kit of
// tool kind 6, and never below 0 however high the titles' ranks.
unsigned InvSalvageOptionPercent(bool toolKind6, unsigned rank45, unsigned rank46);
struct InvSalvageState {
    unsigned selected;
    bool anyOption;  // any option item
    bool stack;      // item B's quantity is above 1
    bool enabled;
};
enum InvSalvageAction {
    INV_SALVAGE_NOTHING,
    INV_SALVAGE_CONFIRM,               // ask first: options would be lost
    INV_SALVAGE_MATERIALS_AND_WAIT,    // send the materials request, stay disabled
    INV_SALVAGE_MATERIALS_AND_CLOSE,
    INV_SALVAGE_CHOOSE_AND_CLOSE,      // send the chosen option
};
// The Salvage button (the window is disabled by it), the confirmation's
// answer (no enables it again) and the stack's change after a salvage
// (which enables it again).
InvSalvageAction InvSalvagePress(InvSalvageState* state);
InvSalvageAction InvSalvageConfirmed(InvSalvageState* state, bool yes);
void InvSalvageStackChanged(InvSalvageState* state);

// --- the auxiliary bag window (GmInvAuxiliaryProc, the floating dialog
// "InvAuxiliary"): the items of bag slot 6 in slots 1.., "AcceptAll" takes
// them all (0x79); it closes itself when the last has left the bag.
int GmInvAuxiliaryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the upgrade window (GmInvUpgradeProc, the floating dialog "InvUpgrade";
// create parameter a pointer to {target, component kind, replaced item,
// component}): Apply sends 0x88, every close query 0x87.
int GmInvUpgradeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
