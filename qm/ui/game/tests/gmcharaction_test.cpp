// The character action menu's drag: a move of a little over 3 units from
// the press does not start the tracking of the items, 4 units do.
#include <gtest/gtest.h>

#include "qm/ui/game/gmcharaction.h"

TEST(GmCharAction, ADragStartsAtFourUnits) {
    struct Case {
        float dx, dy;
        bool starts;
    };
    const Case cases[] = {{0, 0, false}, {3.2f, 0, false}, {0, -3.9f, false}, {2.8f, 2.8f, false},
                          {4, 0, true},   {0, -4, true},    {2.9f, 2.9f, true}, {-30, 12, true}};
    for (const Case& c : cases)
        EXPECT_EQ(GmCharActionDragStarts(c.dx, c.dy), c.starts) << c.dx << ", " << c.dy;
}
