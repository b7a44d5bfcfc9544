// The skill monitor and the warm-up display in the program against the
// stand-ins: the stand-in game server has the standing figure begin
// activating skill 1 and the player a long warm-up of skill 2. The warm-up
// bar shows over the skill bar at once; the monitor under the target frame
// stays empty until the player clicks the figure, when the figure's
// activation fades in: the skill's icon at the monitor's left, its bar
// right of it. The picture is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The game view's form in the 1280 x 1024 window: the monitor 200 x 40 in
// the middle, 210 from the top; the warm-up bar 300 x 24 in the middle, 76
// from the bottom. The monitor's widget: a 40-pixel icon, the bar right of it.
const unsigned MONITOR[4] = {540, 210, 740, 250};  // x0, y0, x1, y1
const unsigned ICON_RIGHT = 580;
const unsigned WARMUP[4] = {490, 924, 790, 948};
// The standing figure's blue tunic, left of the player.
const unsigned FIGURE_AREA[4] = {300, 430, 470, 600};
// The content's colour of skill 1's icon.
const uint32_t SKILL_1_ICON = 0xC83C28;

int Channel(uint32_t c, unsigned shift) {
    return (int)(c >> shift & 255);
}
bool Differs(uint32_t a, uint32_t b) {
    int d = 0;
    for (unsigned shift : {0u, 8u, 16u})
        d += std::abs(Channel(a, shift) - Channel(b, shift));
    return d > 60;
}
// The pixels of a rectangle that differ from the picture before.
unsigned Changed(const WindowShot& shot, const WindowShot& before, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    unsigned n = 0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
            n += Differs(shot.Pixel(x, y), before.Pixel(x, y));
    return n;
}
// The icon's colour, drawn somewhat darker.
unsigned IconPixels(const WindowShot& shot) {
    unsigned n = 0;
    for (unsigned y = MONITOR[1]; y < MONITOR[3]; ++y)
        for (unsigned x = MONITOR[0]; x < ICON_RIGHT; ++x) {
            bool close = true;
            for (unsigned shift : {0u, 8u, 16u}) {
                const int want = Channel(SKILL_1_ICON, shift), got = Channel(shot.Pixel(x, y), shift);
                close = close && got >= want * 6 / 10 - 20 && got <= want + 20;
            }
            n += close;
        }
    return n;
}
// The middle of the tunic's pixels; false without enough of them.
bool Tunic(const WindowShot& shot, float* x, float* y) {
    unsigned n = 0;
    float sx = 0, sy = 0;
    for (unsigned py = FIGURE_AREA[1]; py < FIGURE_AREA[3]; ++py)
        for (unsigned px = FIGURE_AREA[0]; px < FIGURE_AREA[2]; ++px) {
            const uint32_t c = shot.Pixel(px, py);
            if (Channel(c, 0) > Channel(c, 16) + 40 && Channel(c, 0) > Channel(c, 8)) {
                ++n;
                sx += (float)px;
                sy += (float)py;
            }
        }
    if (n < 400)
        return false;
    *x = sx / (float)n;
    *y = sy / (float)n;
    return true;
}

using QmSkillMon = QmProgramTest;

}  // namespace

TEST_F(QmSkillMon, TheWarmupShowsAtOnceAndTheFiguresActivationOnceItIsSelected) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    float figureX = 0, figureY = 0;
    const WindowShot before = Wait("build/skillmon-0-world-failed.png", [&](const WindowShot& shot) {
        return Tunic(shot, &figureX, &figureY);
    });
    ASSERT_TRUE(before.width) << m_run.Log();

    m_servers->SkillMonWorld();
    ASSERT_TRUE(WaitStep("world: activations")) << m_run.Log();
    const unsigned warmupArea = (WARMUP[2] - WARMUP[0]) * (WARMUP[3] - WARMUP[1]);
    const WindowShot warming = Wait("build/skillmon-1-warmup-failed.png", [&](const WindowShot& shot) {
        return Changed(shot, before, WARMUP[0], WARMUP[1], WARMUP[2], WARMUP[3]) > warmupArea / 3;
    });
    ASSERT_TRUE(warming.width) << m_run.Log();
    // The figure is not selected: its sub-monitor is made, but unseen (the
    // icon's colour, which the trees behind lack; the world itself may have
    // moved a little since the first picture).
    EXPECT_LT(IconPixels(warming), 50u);

    m_player->Click(figureX, figureY);
    const WindowShot shown = Wait("build/skillmon-1-monitor-failed.png", [&](const WindowShot& shot) {
        return IconPixels(shot) > 600 &&
               Changed(shot, before, ICON_RIGHT + 4, MONITOR[1], MONITOR[2], MONITOR[3]) > 1000;
    });
    ASSERT_TRUE(shown.width) << m_run.Log();
    QmSave(shown, "qm/main/tests/skillmon/skillmon-1-activations.png", true);
    // The warm-up bar stays, left and right of the middle alike.
    EXPECT_GT(Changed(shown, before, WARMUP[0], WARMUP[1], 640, WARMUP[3]), warmupArea / 8);
    EXPECT_GT(Changed(shown, before, 640, WARMUP[1], WARMUP[2], WARMUP[3]), warmupArea / 8);
}
