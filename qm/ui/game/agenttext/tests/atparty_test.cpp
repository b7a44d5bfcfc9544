// The party tag: which party sizes show the name, and where its text and
// icon stand in the frame.
#include <gtest/gtest.h>

#include "qm/ui/game/agenttext/agenttext.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

TEST(AtParty, APartyOfOneOrNoneShowsTheName) {
    EXPECT_TRUE(AtPartyShowsName(0));
    EXPECT_TRUE(AtPartyShowsName(1));
    EXPECT_FALSE(AtPartyShowsName(2));
    EXPECT_FALSE(AtPartyShowsName(8));
}

TEST(AtParty, TheTextAndTheIconSitSideBySideInTheMiddle) {
    struct Case {
        const char* name;
        FrameVec2 text;
        bool hasText, hasIcon;
        FrameVec2 measured;  // what the tag asks for
        FrameVec2 textAt, iconAt;
    };
    // Laid out in the size it asked for, as the avoidance pass gives it.
    const Case cases[] = {
        {"the name alone", {80, 14}, true, false, {84, 18}, {2, 2}, {83, 1}},
        {"a size and the icon", {20, 14}, true, true, {41, 20}, {2, 3}, {23, 2}},
        {"a text taller than the icon", {20, 24}, true, true, {41, 28}, {2, 2}, {23, 6}},
        {"the icon without a text", {0, 0}, false, true, {21, 20}, {2, 10}, {2, 2}},
    };
    for (const Case& c : cases) {
        const FrameVec2 m = AtPartyMeasure(c.text, c.hasIcon);
        EXPECT_EQ(m.x, c.measured.x) << c.name;
        EXPECT_EQ(m.y, c.measured.y) << c.name;
        const AtPartyPlaces p = AtPartyLayout(c.text, c.hasText, m);
        EXPECT_EQ(p.text.x, c.textAt.x) << c.name;
        EXPECT_EQ(p.text.y, c.textAt.y) << c.name;
        EXPECT_EQ(p.icon.x, c.iconAt.x) << c.name;
        EXPECT_EQ(p.icon.y, c.iconAt.y) << c.name;
    }
}

// A text of 100 x 40 whose name is 60 x 14: clickable ones take the pointer,
// with a description only in the name's strip (10 pixels about it).
TEST(AtTextHit, ClickableTextsTakeThePointerDescribedOnesInTheNamesStrip) {
    struct Case {
        const char* name;
        bool clickable, described;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {"not clickable", false, false, 50, 20, false},
        {"clickable, no description: anywhere", true, false, 95, 2, true},
        {"described: in the name", true, true, 30, 35, true},
        {"described: right of the strip", true, true, 70, 35, false},
        {"described: in the description", true, true, 30, 15, false},
        {"described: the strip's edge", true, true, 69.5f, 16.5f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtTextHit(c.clickable, c.described, {60, 14}, 40, c.x, c.y), c.hit) << c.name;
}

}  // namespace
