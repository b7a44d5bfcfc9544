// The creation pages' tables: the pickers' key navigation and grid, the
// state bar's camera presets and labels, and the slot order a new character
// takes its place in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "qm/ui/game/charcreate/charcreate.h"
#include "qm/ui/game/charcreate/crappearancepick.h"
#include "qm/ui/game/charcreate/crbodyscale.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crstate.h"

TEST(CrAppearancePick, KeyNavigation) {
    struct Case {
        unsigned count, cur, key;
        int expected;
    };
    const Case cases[] = {
        // Five choices: down from 2 lands past the end, so the same column of the first row.
        {5, 2, CR_KEY_DOWN, 2},
        {5, 0, CR_KEY_DOWN, 4},
        {5, 4, CR_KEY_DOWN, 0},
        // Up from 1: -3 + 8 = 5, past the end, so 1 again; up from 0 reaches 4.
        {5, 1, CR_KEY_UP, 1},
        {5, 0, CR_KEY_UP, 4},
        {5, 4, CR_KEY_UP, 0},
        {16, 2, CR_KEY_UP, 14},
        {16, 13, CR_KEY_DOWN, 1},
        {5, 0, CR_KEY_LEFT, 4},
        {5, 3, CR_KEY_LEFT, 2},
        {5, 4, CR_KEY_RIGHT, 0},
        {5, 1, CR_KEY_RIGHT, 2},
        {1, 0, CR_KEY_UP, 0},
        {1, 0, CR_KEY_DOWN, 0},
        {5, 1, 27, -1},
        // No choices: keys do nothing.
        {0, 0, CR_KEY_DOWN, -1},
        {0, 0, CR_KEY_RIGHT, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrAppearancePickNavigate(c.count, c.cur, c.key), c.expected)
            << c.count << " " << c.cur << " " << c.key;
    // Every key from every choice stays in the range.
    for (unsigned count = 1; count <= CR_PICK_CHOICES; ++count)
        for (unsigned cur = 0; cur < count; ++cur)
            for (unsigned key = CR_KEY_DOWN; key <= CR_KEY_UP; ++key) {
                const int next = CrAppearancePickNavigate(count, cur, key);
                EXPECT_GE(next, 0);
                EXPECT_LT(next, (int)count);
            }
}

TEST(CrAppearancePick, Grid) {
    float w = 0, h = 0;
    CrAppearancePickMeasure(0, &w, &h);
    EXPECT_EQ(w, 308);
    EXPECT_EQ(h, 27);
    CrAppearancePickMeasure(5, &w, &h);
    EXPECT_EQ(h, 2 * 73 + 27);
    CrAppearancePickMeasure(16, &w, &h);
    EXPECT_EQ(h, 4 * 73 + 27);
    struct Case {
        unsigned index;
        float x, y;
    };
    // In a picker 173 high (five choices): rows from the top down.
    const Case cases[] = {{0, 8, 173 - 73 - 23}, {3, 3 * 73 + 8, 77}, {4, 8, 173 - 2 * 73 - 23}, {6, 2 * 73 + 8, 4}};
    for (const Case& c : cases) {
        float x = 0, y = 0;
        CrAppearanceChoicePos(c.index, 173, &x, &y);
        EXPECT_EQ(x, c.x) << c.index;
        EXPECT_EQ(y, c.y) << c.index;
    }
}

TEST(CrState, CameraPresetsAndLabels) {
    // Before any appearance state the first three use the login camera; after
    // one, the select camera stays.
    struct Step {
        unsigned state, preset;
    };
    const Step road[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 1}, {5, 3}, {2, 3}, {0, 3}, {4, 1}};
    bool sticky = false;
    for (const Step& step : road)
        EXPECT_EQ(CrStateCameraPreset(step.state, &sticky), step.preset) << step.state;
    sticky = false;
    EXPECT_EQ(CrStateCameraPreset(5, &sticky), 3u);
    EXPECT_TRUE(sticky);
    const unsigned labels[] = {348, 349, 351, 346, 347, 350};
    for (unsigned state = 0; state < CREATE_STATES; ++state)
        EXPECT_EQ(CrStateLabelText(state), labels[state]);
    EXPECT_DEATH(CrStateLabelText(CREATE_STATES), "createParam.state < CREATE_STATES");
}

TEST(CharCreate, SlotOrderByName) {
    struct Case {
        std::vector<uint8_t> order;
        std::vector<const wchar_t*> names;
        const wchar_t* name;
        unsigned slot;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {{}, {}, L"Nora", 3, {4}},                               // no characters: the one byte
        {{2, 1, 3}, {L"Ann", L"Bob", L"Cid"}, L"Dan", 3, {2, 1, 3, 4}},  // after every name
        {{2, 1, 3}, {L"Ann", L"Bob", L"Cid"}, L"Aaa", 3, {4, 2, 1, 3}},  // before every name
        {{2, 1, 3}, {L"Ann", L"Bob", L"Cid"}, L"Bea", 0, {2, 1, 1, 3}},
        // Ordinal: capitals sort before small letters.
        {{1, 2}, {L"Zed", L"abe"}, L"Zoe", 2, {1, 3, 2}},
        // The stored order ends at its first zero byte, and never runs past the characters.
        {{1, 0, 5}, {L"Ann", L"Bob"}, L"Cid", 2, {1, 3}},
        {{1, 2, 9, 9}, {L"Ann", L"Bob"}, L"Abe", 2, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        uint8_t order[CHAR_CREATE_SLOT_ORDER_BYTES] = {};
        std::copy(c.order.begin(), c.order.end(), order);
        uint8_t out[CHAR_CREATE_SLOT_ORDER_BYTES];
        memset(out, 0xee, sizeof(out));
        CharCreateSlotOrder(order, c.names.data(), (unsigned)c.names.size(), c.name, c.slot, out);
        std::vector<uint8_t> got(out, out + c.expected.size());
        EXPECT_EQ(got, c.expected) << c.slot;
        EXPECT_TRUE(std::all_of(out + c.expected.size(), out + sizeof(out), [](uint8_t b) { return b == 0; }));
    }
}

TEST(CrBodyScale, PlacementBesideTheCharacter) {
    // The extent in the scene's units must be one the scene reports.
    struct Extent {
        float bottom, top;
        bool valid;
    };
    const Extent extents[] = {{0, 0, false}, {-0.5f, 1.2f, false}, {-1.1f, 0.5f, false}, {-1, 1, true}, {0, 0.4f, true}};
    for (const Extent& e : extents)
        EXPECT_EQ(CrBodyScaleExtentValid(e.bottom, e.top), e.valid) << e.bottom << " " << e.top;
    // Placed again past a tenth of the height, or while the slider is faded out.
    EXPECT_FALSE(CrBodyScaleNeedsPlace(0.5f, 0.54f, 1));
    EXPECT_TRUE(CrBodyScaleNeedsPlace(0.5f, 0.56f, 1));
    EXPECT_TRUE(CrBodyScaleNeedsPlace(0.5f, 0.44f, 1));
    EXPECT_TRUE(CrBodyScaleNeedsPlace(0.5f, 0.5f, 0.1f));
    EXPECT_EQ(CrBodyScaleToPixels(-1, 600), 0);
    EXPECT_EQ(CrBodyScaleToPixels(0.5f, 600), 450);
    // Feet at 100 and head at 400 pixels, the root 1024 wide.
    const CrBodyScalePlacement p = CrBodyScalePlace(100, 400, 512);
    EXPECT_EQ(p.sliderPos.x, 0);
    EXPECT_EQ(p.sliderPos.y, 52);
    EXPECT_EQ(p.sliderSize.x, 512);
    EXPECT_EQ(p.sliderSize.y, 332);
    EXPECT_EQ(p.markerPos.x, 480);
    EXPECT_EQ(p.markerPos.y, 68);
    EXPECT_EQ(p.markerSize.y, 300);
    EXPECT_EQ(p.labelPos.x, 368);
    EXPECT_EQ(p.labelPos.y, 182);
}
