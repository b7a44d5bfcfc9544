// The flag points the services confirm: finite, or (+inf, +inf) to take a flag down.
#include <gtest/gtest.h>

#include <cmath>

#include "qm/char/cli/charclihero.h"

namespace {

TEST(CharCliFlagPoints, FinitePointsOrTheWithdrawal) {
    const struct {
        float x, y;
        bool valid;
    } cases[] = {
        {0, 0, true},         {-1e6f, 1e6f, true},     {INFINITY, INFINITY, true},
        {INFINITY, 0, false}, {-INFINITY, -INFINITY, false}, {NAN, 0, false},
        {0, NAN, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharCliFlagPointIsValid(c.x, c.y), c.valid) << c.x << ", " << c.y;
}

}  // namespace
