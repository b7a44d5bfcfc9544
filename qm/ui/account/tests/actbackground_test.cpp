// The account pages' background: each page's parameter picks its art and
// its recolouring.
#include <gtest/gtest.h>

#include "qm/ui/account/actformint.h"

TEST(ActBackground, EachPagesArtAndColour) {
    const struct {
        unsigned param, row;
        float hue, saturation;
    } cases[] = {
        {ACT_BACKGROUND_CONTENT, 3, 0.0f, 1.0f},   // the banner art as it is
        {ACT_BACKGROUND_EMAIL, 1, -3.0f, 1.0f},    // the plain art, turned
        {ACT_BACKGROUND_ADDRESS, 4, -3.0f, 1.0f},  // the banner art, turned
        {ACT_BACKGROUND_EXPLAIN, 2, -1.6f, 0.46f},
        {ACT_BACKGROUND_WEB, 5, -2.5f, 1.0f},
        {0, 0, 0.0f, 1.0f},
        {12, 1, -3.0f, 1.0f},  // bit 2 wins over bit 3
    };
    for (const auto& c : cases) {
        const unsigned row = ActBackgroundGetRow(c.param);
        EXPECT_EQ(row, c.row) << c.param;
        EXPECT_FLOAT_EQ(ActBackgroundGetAdjust(row).hue, c.hue) << c.param;
        EXPECT_FLOAT_EQ(ActBackgroundGetAdjust(row).saturation, c.saturation) << c.param;
    }
}
