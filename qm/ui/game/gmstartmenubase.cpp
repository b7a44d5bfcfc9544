// The start menu's items: their table, the rules that list them and let them
// be used, the lookups by key command, and the HUD icons' anchoring.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/text/text.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmstartmenu.h"
#include "qm/ui/uihooks.h"

namespace {

// Holds the menu's items as one table and answers questions about them: the getters read a row,
// and the rule functions test that row's flags against a GmStartMenuState. Listing and use are
// separate tests, so an item can be shown and still be unusable; GmStartMenuIsItemEnabled joins
// the two. The state is built afresh when asked for, so nothing is remembered between calls. The
// last two functions are plain geometry for the HUD icons and the list, with y rising upward.
struct Item {
    unsigned keyCommand;
    unsigned text;
    uint32_t flags;
    unsigned windowPref;
    unsigned iconGroup;
};

// Items are known by their index here, so the order must not change. Items 10 and 11 share key
// command 194 and window preference 45, but 10 is listed while playing (0x80) and 11 while
// observing (0x100), so one of the two shows at a time. Items 13 and 14 share 191 and 47 in the
// same way, split by game map and outpost.
const Item ITEMS[START_MENU_ITEMS] = {
    {184, 843, 0x48, 35, 2},     {138, 844, 0x48, 36, 0},    {143, 35893, 0x40, 37, 3},   {135, 846, 0, 38, 9},
    {185, 847, 0, 39, 8},        {186, 848, 0, 40, 7},       {228, 69098, 0, 41, 17},     {139, 849, 0x48, 42, 1},
    {140, 850, 0, 43, 6},        {182, 851, 0x4, 44, 12},    {194, 852, 0x480, 45, 14},   {194, 853, 0x100, 45, 15},
    {141, 854, 0, 46, 11},       {191, 855, 0x10, 47, 13},   {191, 47732, 0x1200, 47, 13}, {142, 856, 0x40, 49, 5},
    {189, 1151, 0x2000, 50, 10},
};
const unsigned ITEM_DECK = 2, TEXT_DECK_KIND_5 = 78943, ITEM_PARTY_SEARCH = 14;
const uint32_t MISSION_FLAG_FLAGGED = 0x40000, MISSION_FLAG_80000 = 0x80000;
const unsigned MISSION_TYPE_4 = 4;

const Item& Row(unsigned item) {
    ASSERT_TEXT(item < START_MENU_ITEMS, "item < START_MENU_ITEMS");
    // Should execution go on past the assertion, a bad index reads item 0 and not memory beyond
    // the table.
    return ITEMS[item < START_MENU_ITEMS ? item : 0];
}

bool FlaggedGame(const GmStartMenuState& s) {
    return s.map == MISSION_MAP_GAME && (s.missionFlags & MISSION_FLAG_FLAGGED);
}

// Which edge of an axis the icon keeps to: low (left, bottom), high, or none (centred).
enum Side { LOW, HIGH, CENTRE };
Side Nearest(float at, float size, float parent) {
    const float low = std::fabs(at), high = std::fabs(parent - (at + size));
    const float centre = std::fabs(parent / 2 - (at + size / 2));
    const Side edge = high < low ? HIGH : LOW;
    // Ties go to the edge. With a size of 24 in a parent of 824, at 200 both low and centre are
    // 200 and the answer is LOW; at 201 the centre is 199 away and wins.
    return centre < (edge == HIGH ? high : low) ? CENTRE : edge;
}

}  // namespace

// Holds each item once plus three separators (17). The list is laid out from the bottom up, so
// item 3 ends lowest and item 1 on top.
const unsigned GM_START_MENU_ORDER[START_MENU_ORDER] = {3, 12, 6, 17, 16, 13, 14, 5, 4, 17, 10, 11, 9, 8, 17, 15, 2, 0, 7, 1};

uint32_t GmStartMenuGetItemFlags(unsigned item) {
    return Row(item).flags;
}

const wchar_t* GmStartMenuGetItemText(unsigned item) {
    if (item == ITEM_DECK && GmStartMenuCurrentState().missionKind5)
        return TextEncodeId(TEXT_DECK_KIND_5);
    return TextEncodeId(Row(item).text);
}

unsigned GmStartMenuGetItemKeyCommand(unsigned item) {
    return Row(item).keyCommand;
}

unsigned GmStartMenuGetWindowPref(unsigned item) {
    ASSERT_TEXT(item < START_MENU_ITEMS, "No valid case for switch variable 'item'");
    return Row(item).windowPref;
}

unsigned GmStartMenuGetIconGroup(unsigned item) {
    return Row(item).iconGroup;
}

GmStartMenuState GmStartMenuCurrentState() {
    GmStartMenuState s = {};
    s.map = MissionCliGetMap();
    s.observing = MissionCliIsObserver();
    s.gameMaster = UiGetHooks().missionIsGameMaster && UiGetHooks().missionIsGameMaster();
    s.hasParty = PartyCliGetOwnPartyId() != 0;
    // The player's flag 2, the mission's record and the match's score are
    // not in the program yet: none of them.
    return s;
}

bool GmStartMenuIsItemShown(unsigned item, const GmStartMenuState& s) {
    const uint32_t f = Row(item).flags;
    // Each clause fails only when its flag is set and its condition is not met, so an item without
    // listing flags is always shown and one with several needs them all.
    return !((f & START_MENU_LISTED_FLAG2) && !s.flag2) && !((f & START_MENU_LISTED_FLAG2_OR_GM) && !s.flag2 && !s.gameMaster) &&
           !((f & START_MENU_LISTED_GAME) && s.map != MISSION_MAP_GAME) &&
           !((f & START_MENU_LISTED_OUTPOST) && s.map != MISSION_MAP_OUTPOST) &&
           !((f & START_MENU_LISTED_OBSERVING) && !s.observing) && !((f & START_MENU_LISTED_PLAYING) && s.observing);
}

bool GmStartMenuIsItemAvailable(unsigned item, const GmStartMenuState& s) {
    const uint32_t f = Row(item).flags;
    return !((f & START_MENU_USABLE_GAME_FLAGGED) && !FlaggedGame(s)) &&
           !((f & START_MENU_USABLE_OUTPOST) && s.map != MISSION_MAP_OUTPOST) &&
           !((f & START_MENU_USABLE_PLAYING) && s.observing) &&
           !((f & START_MENU_USABLE_NOT_TYPE_4) && s.missionType == MISSION_TYPE_4) &&
           !((f & START_MENU_USABLE_NOT_FLAG_80000) && (s.missionFlags & MISSION_FLAG_80000)) &&
           !((f & START_MENU_USABLE_SCORE) && !FlaggedGame(s) && !s.scoreData) &&
           !((f & START_MENU_USABLE_NOT_KIND_5) && s.map == MISSION_MAP_GAME && s.missionKind5);
}

bool GmStartMenuIsItemEnabled(unsigned item, const GmStartMenuState& s) {
    return GmStartMenuIsItemShown(item, s) && GmStartMenuIsItemAvailable(item, s) &&
           (item != ITEM_PARTY_SEARCH || s.hasParty);
}

bool GmStartMenuIsItemEnabled(unsigned item) {
    return GmStartMenuIsItemEnabled(item, GmStartMenuCurrentState());
}

unsigned GmStartMenuFindItemByKeyCommand(unsigned keyCommand, unsigned* iterator) {
    unsigned seen = 0;
    for (unsigned item = 0; item < START_MENU_ITEMS; ++item) {
        if (ITEMS[item].keyCommand != keyCommand)
            continue;
        // The iterator says how many matches to skip. For 194, starting at 0, the calls give 10,
        // then 11, then 17, and the last leaves the iterator at 2.
        if (seen++ == *iterator) {
            ++*iterator;
            return item;
        }
    }
    return START_MENU_ITEMS;
}

unsigned GmStartMenuIconAnchors(FrameVec2 at, FrameVec2 size, FrameVec2 parentSize) {
    unsigned anchors = 0;
    switch (Nearest(at.x, size.x, parentSize.x)) {
    case LOW: anchors |= FRAME_ANCHOR_LEFT; break;
    case HIGH: anchors |= FRAME_ANCHOR_RIGHT; break;
    case CENTRE: break;
    }
    switch (Nearest(at.y, size.y, parentSize.y)) {
    case LOW: anchors |= FRAME_ANCHOR_BOTTOM; break;
    case HIGH: anchors |= FRAME_ANCHOR_TOP; break;
    case CENTRE: break;
    }
    return anchors;
}

FrameVec2 GmStartMenuListOffset(FrameVec2 buttonAt, FrameVec2 buttonSize, FrameVec2 parentSize, FrameVec2 listSize) {
    const float OVERLAP = 15;
    const bool upward = buttonAt.y + buttonSize.y / 2 <= parentSize.y / 2;
    const bool fromLeft = buttonAt.x + buttonSize.x / 2 <= parentSize.x / 2;
    // Take a button of 84 x 21 and a list of 180 x 400. Upward the list starts at y 6, 15 below
    // the button's top; downward it starts at -385, which puts its top at 15. From the right, x is
    // -96, so both right edges meet at 84.
    return {fromLeft ? 0 : buttonSize.x - listSize.x, upward ? buttonSize.y - OVERLAP : OVERLAP - listSize.y};
}
