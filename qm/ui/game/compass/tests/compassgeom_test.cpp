// The compass square for frames of every aspect, the measure that keeps
// 1 : 1.1, and the world <-> compass mapping turning with the camera: known
// points, the pin to the rim, and the way back.
#include <gtest/gtest.h>

#include <cmath>

#include "qm/ui/game/compass/compassint.h"

namespace {

TEST(CompassGeom, TheSquareForEachAspect) {
    const struct {
        float w, h;
        CompassRect rect;
    } cases[] = {
        {256, 281.6f, {0, 281.6f - 256, 256, 281.6f}},  // 1 : 1.1: side w at y0 = 0.1 w
        {400, 220, {0, 20, 200, 220}},                  // wider: side h / 1.1 at x0 = 0
        {100, 220, {0, 120, 200, 220}},                 // narrower: h / 1.1 wide, w high
    };
    for (const auto& c : cases) {
        const CompassRect r = CompassRectFromSize(c.w, c.h);
        EXPECT_NEAR(r.x0, c.rect.x0, 1e-3) << c.w << " x " << c.h;
        EXPECT_NEAR(r.y0, c.rect.y0, 1e-3) << c.w << " x " << c.h;
        EXPECT_NEAR(r.x1, c.rect.x1, 1e-3) << c.w << " x " << c.h;
        EXPECT_NEAR(r.y1, c.rect.y1, 1e-3) << c.w << " x " << c.h;
    }
}

TEST(CompassGeom, TheMeasureKeepsTheAspect) {
    const struct {
        float w, h, outW, outH;
    } cases[] = {{300, 220, 200, 220}, {200, 440, 200, 220}, {200, 220, 200, 220}};
    for (const auto& c : cases) {
        const CompassVec size = CompassMeasure(c.w, c.h);
        EXPECT_NEAR(size.x, c.outW, 1e-3) << c.w << " x " << c.h;
        EXPECT_NEAR(size.y, c.outH, 1e-3) << c.w << " x " << c.h;
    }
}

// A square of side 256 at y0 = 0 facing north (0, 1), east (1, 0) and west.
TEST(CompassGeom, WorldPointsOnTheTurningCompass) {
    const CompassRect r = {0, 0, 256, 256};
    const CompassVec centre = {1000, 2000};
    const float rim = 0.40625f * 256;  // 104 units from the middle
    const struct {
        CompassVec d, world, frame;
    } cases[] = {
        {{0, 1}, {1000, 2000}, {128, 128}},
        {{0, 1}, {1000 + 4500, 2000}, {128 + rim, 128}},  // east is right when facing north
        {{0, 1}, {1000, 2000 + 4500}, {128, 128 + rim}},  // north is up
        {{1, 0}, {1000 + 4500, 2000}, {128, 128 + rim}},  // facing east, east is up
        {{1, 0}, {1000, 2000 + 4500}, {128 - rim, 128}},  // and north to the left
        {{-1, 0}, {1000, 2000 + 4500}, {128 + rim, 128}},
    };
    for (const auto& c : cases) {
        const CompassVec p = CompassToFrame(r, centre, c.d, c.world, 0);
        EXPECT_NEAR(p.x, c.frame.x, 1e-2) << c.world.x << ", " << c.world.y << " facing " << c.d.x << ", " << c.d.y;
        EXPECT_NEAR(p.y, c.frame.y, 1e-2) << c.world.x << ", " << c.world.y << " facing " << c.d.x << ", " << c.d.y;
        const CompassVec back = CompassToWorld(r, centre, c.d, p);
        EXPECT_NEAR(back.x, c.world.x, 0.5f);
        EXPECT_NEAR(back.y, c.world.y, 0.5f);
    }
}

TEST(CompassGeom, BeyondTheRangeAPointIsPinnedToItsCircle) {
    const CompassRect r = {0, 10, 256, 266};
    const CompassVec p = CompassToFrame(r, {0, 0}, {0, 1}, {45000, 0}, 0.375f);
    EXPECT_NEAR(p.x, 128 + 0.375f * 256, 1e-2);
    EXPECT_NEAR(p.y, 10 + 128, 1e-2) << "y0 is added";
    EXPECT_TRUE(CompassInRange({0, 0}, {4500, 0}, 0.40625f));
    EXPECT_FALSE(CompassInRange({0, 0}, {4501, 0}, 0.40625f));
}

TEST(CompassGeom, TheDiscAndTiles) {
    const CompassRect r = {0, 0, 256, 256};
    EXPECT_TRUE(CompassInDisc(r, {128, 128}));
    EXPECT_TRUE(CompassInDisc(r, {128 + 103.9f, 128}));
    EXPECT_FALSE(CompassInDisc(r, {128 + 104.1f, 128}));
    EXPECT_FALSE(CompassInDisc(r, {2, 2}));
    EXPECT_EQ(CompassTile(144), 2);  // 1.5 rounds away from zero
    EXPECT_EQ(CompassTile(-143), -1);
    EXPECT_EQ(CompassTile(0), 0);
}

}  // namespace
