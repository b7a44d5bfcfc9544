// The start menu: the game view's launcher for the player's windows. Its
// items (17, each with a key command, a text, flags that say where it is
// listed and when it is usable, a window preference for its HUD icon and an
// icon group), the order of its list, and the button (the view's child 110)
// whose list opens toward the middle of the view. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned START_MENU_ITEMS = 17;  // 17 also means none
const unsigned START_MENU_ORDER = 20;  // entries of the list, START_MENU_ITEMS a separator
extern const unsigned GM_START_MENU_ORDER[START_MENU_ORDER];

// Item flags: listed only if...
const uint32_t START_MENU_LISTED_FLAG2 = 0x1;        // the player's flag 2
const uint32_t START_MENU_LISTED_FLAG2_OR_GM = 0x2;  // flag 2, or a game master
const uint32_t START_MENU_LISTED_GAME = 0x10;        // on a game map
const uint32_t START_MENU_LISTED_OUTPOST = 0x200;    // in an outpost
const uint32_t START_MENU_LISTED_OBSERVING = 0x100;
const uint32_t START_MENU_LISTED_PLAYING = 0x80;  // not observing
// ...usable only if...
const uint32_t START_MENU_USABLE_GAME_FLAGGED = 0x800;  // on a game map whose mission flags hold 0x40000
const uint32_t START_MENU_USABLE_OUTPOST = 0x400;
const uint32_t START_MENU_USABLE_PLAYING = 0x40;
const uint32_t START_MENU_USABLE_NOT_TYPE_4 = 0x4;       // the mission's type is not 4
const uint32_t START_MENU_USABLE_NOT_FLAG_80000 = 0x1000;  // the mission flags do not hold 0x80000
const uint32_t START_MENU_USABLE_SCORE = 0x2000;  // on a flagged game map, or the match has score data
const uint32_t START_MENU_USABLE_NOT_KIND_5 = 0x8;  // not on a game map of mission kind 5

uint32_t GmStartMenuGetItemFlags(unsigned item);
// Coded text of the item's label.
const wchar_t* GmStartMenuGetItemText(unsigned item);
unsigned GmStartMenuGetItemKeyCommand(unsigned item);
unsigned GmStartMenuGetWindowPref(unsigned item);
unsigned GmStartMenuGetIconGroup(unsigned item);

// What the rules read of the map and the mission.
struct GmStartMenuState {
    unsigned map;  // MISSION_MAP_*
    bool observing, flag2, gameMaster;
    uint32_t missionFlags;
    unsigned missionType;
    bool missionKind5;
    bool scoreData;
    bool hasParty;
};
// The state as the program's modules stand (what is not in the program yet reads as none).
GmStartMenuState GmStartMenuCurrentState();
bool GmStartMenuIsItemShown(unsigned item, const GmStartMenuState& s);
bool GmStartMenuIsItemAvailable(unsigned item, const GmStartMenuState& s);
// Listed and usable; item 14 also wants a party.
bool GmStartMenuIsItemEnabled(unsigned item, const GmStartMenuState& s);
bool GmStartMenuIsItemEnabled(unsigned item);
// The iterator-th item (from 0, in index order) of the key command, the
// iterator counted on; START_MENU_ITEMS when there is no further one.
unsigned GmStartMenuFindItemByKeyCommand(unsigned keyCommand, unsigned* iterator);

// The anchors a HUD icon at (x, y) of the size gets in a parent of the size:
// per axis the nearer edge (the far one only when strictly nearer), or no
// anchor when the centre is strictly nearer than both. FRAME_ANCHOR_* bits.
unsigned GmStartMenuIconAnchors(FrameVec2 at, FrameVec2 size, FrameVec2 parentSize);

// Where the list goes, relative to the button's lower-left corner: upward
// when the button's centre is in the lower half of its parent (its bottom 15
// below the button's top), else downward; from the button's left edge in the
// left half, else from its right.
FrameVec2 GmStartMenuListOffset(FrameVec2 buttonAt, FrameVec2 buttonSize, FrameVec2 parentSize, FrameVec2 listSize);

// The button (the view's child 110). It raises notification 10 with the
// item chosen, when usable.
int GmStartMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Opens the list, or closes it when open.
void GmStartMenuToggle(FrameId button);
const unsigned GM_START_MENU_CHILD_LIST = 0;
const unsigned GM_START_MENU_NOTIFY_CHOSEN = 10;
// Notification 9 of the button: an item dragged out of the list and dropped
// where a target took it; data: GmStartMenuDrop, the point (the drop less 12
// on each axis) in the button's parent.
const unsigned GM_START_MENU_NOTIFY_DRAGGED_OUT = 9;
struct GmStartMenuDrop {
    unsigned item;
    FrameVec2 point;
};
// Drag codes: a row dragged out of the list, a HUD icon moved. The button
// answers an icon with the row's code (the icon is taken off), an icon with its own.
const unsigned GM_START_MENU_DRAG_ROW = 9;
const unsigned GM_START_MENU_DRAG_ICON = 10;

// The item icons (create param: the item): the row's, and the HUD's shortcuts.
// A HUD icon raises the button's click (6) when clicked, 9 when dropped on
// the start-menu button, 11 with the new point (data: const FrameVec2*, in
// its parent) when dropped on another target that took it, 10 with 1 or 0
// as the mouse enters or leaves it.
int GmStartMenuIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned GM_START_MENU_ICON_NOTIFY_REMOVED = 9;
const unsigned GM_START_MENU_ICON_NOTIFY_HOVER = 10;
const unsigned GM_START_MENU_ICON_NOTIFY_MOVED = 11;
const unsigned GM_START_MENU_ICON_MSG_HIGHLIGHT = 82;  // p1: 0 or not (the row's highlight)
// The item's icon following the mouse through a drag.
void GmStartMenuDragPicture(unsigned item);
// The cursor of a row or icon being dragged: the pointer over no target
// (accepted 0), the drop cursor over one that takes it; cleared at its end.
void GmStartMenuDragFeedback(FrameId source, int accepted);
void GmStartMenuDragDone(FrameId source);
// The HUD icons, each kept in its item's window preference: placed unless
// the preference's no-placement bit is set.
const unsigned GM_START_MENU_ICON_CHILD_FIRST = 114;  // + item, in the game view
bool GmStartMenuIsIconPlaced(unsigned item);
// The icon made anew as the parent's child, where the preference puts it.
FrameId GmStartMenuIconCreate(unsigned item, FrameId parent, unsigned childCode);
// The icon made anew at the point (its lower-left corner), anchored to the
// nearer edges; the placement is stored.
FrameId GmStartMenuIconPlace(unsigned item, FrameId parent, unsigned childCode, FrameVec2 point);
// The icon gone and its preference back to the default: no icon.
void GmStartMenuIconRemove(unsigned item, FrameId parent, unsigned childCode);
