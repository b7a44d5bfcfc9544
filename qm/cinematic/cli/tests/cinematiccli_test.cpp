// The cinematic camera script: shots in turn, cut or blended, the end
// reported with the last shot, and scripts that cannot be shown refused.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rtl/tests/logcapture.h"
#include "qm/cinematic/cli/cinematiccli.h"

namespace {

const CinematicCliShot WIDE = {1.5f, {0, -400, -300}, {0, 0, -100}, 1.2f, false};
const CinematicCliShot CLOSE = {0.5f, {50, -100, -150}, {0, 0, -100}, 0.6f, true};

struct Frame {
    Coord3f eye, target;
    float fov;
    uint32_t flags;
};

Frame Step(float seconds) {
    Frame f = {{7, 7, 7}, {8, 8, 8}, 9, 0xFF};
    CinematicCliUpdateCamera(seconds, &f.eye, &f.target, &f.fov, &f.flags);
    return f;
}

class CinematicCamera : public testing::Test {
protected:
    void TearDown() override { CinematicCliSetCamera(0, nullptr); }
};

}  // namespace

TEST_F(CinematicCamera, ShotsInTurnThenTheEnd) {
    const CinematicCliShot script[] = {WIDE, CLOSE};
    ASSERT_TRUE(CinematicCliSetCamera(2, script));
    EXPECT_TRUE(CinematicCliIsRunning());
    struct Case {
        float seconds;
        const CinematicCliShot* shot;
        uint32_t flags;
    };
    const Case cases[] = {
        {0, &WIDE, 0},       {1.0f, &WIDE, 0},
        {0.5f, &CLOSE, CINEMATIC_CAMERA_BLEND},  // 1.5 s: the close shot begins
        {0.25f, &CLOSE, CINEMATIC_CAMERA_BLEND},
        {0.25f, &CLOSE, CINEMATIC_CAMERA_BLEND | CINEMATIC_CAMERA_ENDED},  // 2 s: all shown
    };
    for (const Case& c : cases) {
        const Frame f = Step(c.seconds);
        EXPECT_EQ(f.eye.x, c.shot->eye.x);
        EXPECT_EQ(f.target.z, c.shot->target.z);
        EXPECT_EQ(f.fov, c.shot->fov);
        EXPECT_EQ(f.flags, c.flags);
    }
    EXPECT_FALSE(CinematicCliIsRunning());
    // Without a script: the end alone, the outputs as they were.
    const Frame after = Step(0.1f);
    EXPECT_EQ(after.flags, CINEMATIC_CAMERA_ENDED);
    EXPECT_EQ(after.eye.x, 7.0f);
    EXPECT_EQ(after.fov, 9.0f);
}

// A long frame runs past several shots and to the end at once.
TEST_F(CinematicCamera, OneLongFrame) {
    const CinematicCliShot script[] = {CLOSE, WIDE, CLOSE};
    ASSERT_TRUE(CinematicCliSetCamera(3, script));
    const Frame f = Step(10);
    EXPECT_EQ(f.fov, CLOSE.fov);
    EXPECT_EQ(f.flags, CINEMATIC_CAMERA_BLEND | CINEMATIC_CAMERA_ENDED);
}

TEST_F(CinematicCamera, UnusableShotsAreRefused) {
    ASSERT_TRUE(CinematicCliSetCamera(1, &WIDE));
    CinematicCliShot bad[] = {CLOSE, CLOSE, CLOSE, CLOSE, CLOSE, CLOSE};
    bad[0].seconds = 0;
    bad[1].eye.y = NAN;
    bad[2].fov = 0;
    bad[3].target = bad[3].eye;
    bad[4].fov = INFINITY;
    bad[5].seconds = -INFINITY;
    for (const CinematicCliShot& shot : bad) {
        CLogCapture log;
        const CinematicCliShot script[] = {WIDE, shot};
        EXPECT_FALSE(CinematicCliSetCamera(2, script));
        EXPECT_TRUE(log.Saw(L"Cinematic: camera script refused, shot 1 of 2 is not usable"));
    }
    // The running script stays.
    EXPECT_EQ(Step(0).fov, WIDE.fov);
}
