// The start menu's table and rules: its 17 items in the list's order with
// their separators, which are listed and usable where, the lookups by key
// command, the HUD icons' anchoring, the side the list opens to and its rows.
#include "qm/ui/tests/uitest.h"

#include <vector>

#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmstartmenu.h"

namespace {

GmStartMenuState Outpost() {
    GmStartMenuState s = {};
    s.map = MISSION_MAP_OUTPOST;
    return s;
}
GmStartMenuState Game() {
    GmStartMenuState s = {};
    s.map = MISSION_MAP_GAME;
    return s;
}

std::vector<unsigned> Where(bool (*rule)(unsigned, const GmStartMenuState&), const GmStartMenuState& s, bool value) {
    std::vector<unsigned> items;
    for (unsigned item = 0; item < START_MENU_ITEMS; ++item)
        if (rule(item, s) == value)
            items.push_back(item);
    return items;
}

}  // namespace

TEST(GmStartMenu, SeventeenItemsInTheListsOrderWithThreeSeparators) {
    std::vector<unsigned> seen(START_MENU_ITEMS + 1);
    for (unsigned entry : GM_START_MENU_ORDER)
        ++seen[entry];
    for (unsigned item = 0; item < START_MENU_ITEMS; ++item)
        EXPECT_EQ(seen[item], 1u) << item;
    EXPECT_EQ(seen[START_MENU_ITEMS], 3u);
    const struct {
        unsigned item, key, pref, group;
        uint32_t flags;
    } ROWS[] = {{0, 184, 35, 2, 0x48},   {2, 143, 37, 3, 0x40},   {6, 228, 41, 17, 0},     {10, 194, 45, 14, 0x480},
                {11, 194, 45, 15, 0x100}, {13, 191, 47, 13, 0x10}, {14, 191, 47, 13, 0x1200}, {16, 189, 50, 10, 0x2000}};
    for (const auto& r : ROWS) {
        EXPECT_EQ(GmStartMenuGetItemKeyCommand(r.item), r.key) << r.item;
        EXPECT_EQ(GmStartMenuGetWindowPref(r.item), r.pref) << r.item;
        EXPECT_EQ(GmStartMenuGetIconGroup(r.item), r.group) << r.item;
        EXPECT_EQ(GmStartMenuGetItemFlags(r.item), r.flags) << r.item;
    }
}

TEST(GmStartMenu, WhereItemsAreListedAndUsable) {
    // A player in an outpost: the observer's item, the party window (a game
    // map's) are not listed; party search is listed and usable, not enabled
    // without a party.
    EXPECT_EQ(Where(GmStartMenuIsItemShown, Outpost(), false), (std::vector<unsigned>{11, 13}));
    EXPECT_EQ(Where(GmStartMenuIsItemAvailable, Outpost(), false), (std::vector<unsigned>{16})) << "no score yet";
    EXPECT_FALSE(GmStartMenuIsItemEnabled(14, Outpost()));
    GmStartMenuState party = Outpost();
    party.hasParty = true;
    EXPECT_TRUE(GmStartMenuIsItemEnabled(14, party));

    // On a game map: the party window, not party search (an outpost's).
    EXPECT_EQ(Where(GmStartMenuIsItemShown, Game(), false), (std::vector<unsigned>{11, 14}));
    // Observing: the observer's own items swap, the character's windows cannot be used.
    GmStartMenuState watching = Game();
    watching.observing = true;
    EXPECT_EQ(Where(GmStartMenuIsItemShown, watching, false), (std::vector<unsigned>{10, 14}));
    EXPECT_EQ(Where(GmStartMenuIsItemAvailable, watching, false), (std::vector<unsigned>{0, 1, 2, 7, 10, 15, 16}))
        << "observing is an outpost's";

    // Each usable rule by itself.
    const struct {
        const char* what;
        unsigned item;
        GmStartMenuState state;
        bool usable;
    } CASES[] = {
        {"mission type 4: no mission map", 9, [] { auto s = Outpost(); s.missionType = 4; return s; }(), false},
        {"mission type 3", 9, [] { auto s = Outpost(); s.missionType = 3; return s; }(), true},
        {"flag 0x80000: no party search", 14, [] { auto s = Outpost(); s.missionFlags = 0x80000; return s; }(), false},
        {"a flagged game map: the score chart", 16, [] { auto s = Game(); s.missionFlags = 0x40000; return s; }(), true},
        {"score data: the score chart", 16, [] { auto s = Outpost(); s.scoreData = true; return s; }(), true},
        {"flag 0x40000 in an outpost is no flagged map", 16, [] { auto s = Outpost(); s.missionFlags = 0x40000; return s; }(), false},
        {"a game map of kind 5: no bags", 0, [] { auto s = Game(); s.missionKind5 = true; return s; }(), false},
        {"kind 5 in an outpost", 0, [] { auto s = Outpost(); s.missionKind5 = true; return s; }(), true},
    };
    for (const auto& c : CASES)
        EXPECT_EQ(GmStartMenuIsItemAvailable(c.item, c.state), c.usable) << c.what;
}

// Two items share a key command: the iterator walks them in index order.
TEST(GmStartMenu, ItemsByKeyCommand) {
    unsigned it = 0;
    EXPECT_EQ(GmStartMenuFindItemByKeyCommand(191, &it), 13u);
    EXPECT_EQ(GmStartMenuFindItemByKeyCommand(191, &it), 14u);
    EXPECT_EQ(GmStartMenuFindItemByKeyCommand(191, &it), START_MENU_ITEMS);
    it = 0;
    EXPECT_EQ(GmStartMenuFindItemByKeyCommand(141, &it), 12u);
    it = 0;
    EXPECT_EQ(GmStartMenuFindItemByKeyCommand(1, &it), START_MENU_ITEMS);
}

// A 24 x 24 icon in an 800 x 600 view keeps to the nearer edge of each axis,
// the far one only when strictly nearer, none when the centre is nearer.
TEST(GmStartMenu, IconAnchoring) {
    const unsigned L = FRAME_ANCHOR_LEFT, R = FRAME_ANCHOR_RIGHT, B = FRAME_ANCHOR_BOTTOM, T = FRAME_ANCHOR_TOP;
    const struct {
        float x, y;
        unsigned anchors;
    } CASES[] = {
        {10, 10, L | B},     {766, 566, R | T},  {388, 288, 0},   // the middle: centred on both
        {10, 566, L | T},    {388, 10, B},       {766, 288, R},
        {388, 566, T},       {188, 10, L | B},   {588, 10, R | B},  // 188 from an edge, 200 from the centre
        {189 + 24, 10, B},   // 213 from the left, 187 from the centre
        {388, 138, B},        // equal distances: the edge
    };
    for (const auto& c : CASES)
        EXPECT_EQ(GmStartMenuIconAnchors({c.x, c.y}, {24, 24}, {800, 600}), c.anchors) << c.x << ", " << c.y;
}

// The list opens toward the middle: upward from a button in the lower half,
// its bottom 15 below the button's top; from the button's right edge in the right half.
TEST(GmStartMenu, TheListOpensTowardTheMiddle) {
    const FrameVec2 BUTTON = {84, 21}, VIEW = {800, 600}, LIST = {180, 400};
    const struct {
        FrameVec2 at, offset;
    } CASES[] = {
        {{706, 10}, {84 - 180, 21 - 15}},   // lower right: up, from the right edge
        {{10, 10}, {0, 6}},                 // lower left: up, from the left
        {{706, 569}, {-96, 15 - 400}},      // upper right: down
        {{10, 569}, {0, -385}},
    };
    for (const auto& c : CASES) {
        const FrameVec2 o = GmStartMenuListOffset(c.at, BUTTON, VIEW, LIST);
        EXPECT_EQ(o.x, c.offset.x) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(o.y, c.offset.y) << c.at.x << ", " << c.at.y;
    }
}

namespace {

class GmStartMenuList : public UiTest {};

}  // namespace

// The list in an outpost: the rows of the listed items and the three
// separators stacked upward in the menu's order, above the button at the
// lower right, at least 180 wide.
TEST_F(GmStartMenuList, RowsStackUpwardAboveTheButton) {
    MissionCliSetMap(MISSION_MAP_OUTPOST);
    const FrameId view = FrameCreate(0, 0, 6, FrameDefProc, 0);
    FrameSetRect(view, {0, 0}, {800, 600});
    const FrameId button = FrameCreate(view, 0, 110, GmStartMenuProc, 0);
    FrameSetRect(button, {706, 10}, {84, 21});
    FrameLayoutPass();
    GmStartMenuToggle(button);
    FrameLayoutPass();
    const FrameId list = FrameGetChild(button, GM_START_MENU_CHILD_LIST);
    ASSERT_TRUE(list);
    FrameVec2 at, size;
    FrameGetGeometry(list, &at, &size, nullptr, nullptr);
    EXPECT_GE(size.x, 180);
    EXPECT_LT(size.x, 400) << "as wide as its widest row";
    EXPECT_NEAR(at.x + size.x, 84, 0.5f) << "right-aligned to the button";
    EXPECT_NEAR(at.y, 21 - 15, 0.5f) << "its bottom 15 below the button's top";
    std::vector<unsigned> codes;
    float y = -1;
    for (FrameId c = FrameGetRelated(list, 1, 0); c; c = FrameGetRelated(list, 5, c)) {
        FrameVec2 cAt, cSize;
        FrameGetGeometry(c, &cAt, &cSize, nullptr, nullptr);
        EXPECT_GT(cAt.y, y) << "each above the one before";
        y = cAt.y;
        codes.push_back(FrameGetChildCode(c) < START_MENU_ITEMS ? FrameGetChildCode(c) : START_MENU_ITEMS);
    }
    EXPECT_EQ(codes, (std::vector<unsigned>{3, 12, 6, 17, 16, 14, 5, 4, 17, 10, 9, 8, 17, 15, 2, 0, 7, 1}));
    GmStartMenuToggle(button);
    EXPECT_FALSE(FrameGetChild(button, GM_START_MENU_CHILD_LIST));
    FrameDestroy(view);
    MissionCliSetMap(MISSION_MAP_NONE);
}

// A HUD icon placed in an 800 x 600 view keeps its place in its item's window
// preference, anchored to the nearer edges: made again (the HUD built anew)
// it stands where it was, and in a larger view it keeps its distance to the
// right and bottom edges. Items 10 and 11 share a preference, so placing one
// places both. Taken off, the preference is its default again: no icon.
TEST_F(GmStartMenuList, AnIconsPlaceIsKeptInItsPreference) {
    const unsigned ITEM = 10, CODE = GM_START_MENU_ICON_CHILD_FIRST + ITEM;
    const FrameId view = FrameCreate(0, 0, 6, FrameDefProc, 0);
    FrameSetRect(view, {0, 0}, {800, 600});
    FrameLayoutPass();
    EXPECT_FALSE(GmStartMenuIsIconPlaced(ITEM)) << "no icon until the player places one";
    ASSERT_TRUE(GmStartMenuIconPlace(ITEM, view, CODE, {700, 20}));
    PrefWindow window;
    PrefGetWindow(GmStartMenuGetWindowPref(ITEM), &window);
    EXPECT_EQ(window.flags, PREF_WINDOW_VISIBLE | PREF_WINDOW_ANCHOR_X2 | PREF_WINDOW_ANCHOR_Y2);
    EXPECT_TRUE(GmStartMenuIsIconPlaced(ITEM));
    EXPECT_TRUE(GmStartMenuIsIconPlaced(11)) << "its preference's other item";
    EXPECT_FALSE(GmStartMenuIsIconPlaced(9));

    FrameDestroy(FrameGetChild(view, CODE));
    ASSERT_TRUE(GmStartMenuIconCreate(ITEM, view, CODE));
    FrameLayoutPass();
    FrameVec2 at, size;
    FrameGetGeometry(FrameGetChild(view, CODE), &at, &size, nullptr, nullptr);
    EXPECT_NEAR(at.x, 700, 0.5f);
    EXPECT_NEAR(at.y, 20, 0.5f);
    EXPECT_NEAR(size.x, 24, 0.5f);
    EXPECT_NEAR(size.y, 24, 0.5f);
    FrameSetRect(view, {0, 0}, {1000, 700});
    FrameLayoutPass();
    FrameGetGeometry(FrameGetChild(view, CODE), &at, nullptr, nullptr, nullptr);
    EXPECT_NEAR(at.x, 900, 0.5f) << "76 from the right edge";
    EXPECT_NEAR(at.y, 20, 0.5f);

    GmStartMenuIconRemove(ITEM, view, CODE);
    EXPECT_FALSE(FrameGetChild(view, CODE));
    EXPECT_FALSE(GmStartMenuIsIconPlaced(ITEM));
    EXPECT_TRUE(PrefWindowIsDefault(GmStartMenuGetWindowPref(ITEM)));
    FrameDestroy(view);
}
