// A screen effect in the program against the stand-ins: the player enters
// the world, the stand-in game server sends a screen effect on the player's
// view (kind 0, a wave with a tint toward blue, 00 5C FF at three quarters)
// and the world's picture turns blue; the effect's end brings the picture
// back. The picture with the effect is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The middle of the world's picture, clear of the compass and the bars.
const unsigned AREA[4] = {200, 1080, 250, 750};  // x0, x1, y0, y1
const uint32_t KIND_BLUE_TINT = 0;
// A square within the compass's disc at the upper right, where the minimap's
// pattern (two dark slate greys) shows once the game view is up.
const unsigned COMPASS[4] = {1140, 1230, 50, 140};

struct Mean {
    float r = 0, g = 0, b = 0;
};
Mean MeanOf(const WindowShot& shot) {
    Mean m;
    double sum[3] = {};
    for (unsigned y = AREA[2]; y < AREA[3]; ++y)
        for (unsigned x = AREA[0]; x < AREA[1]; ++x) {
            const uint32_t c = shot.Pixel(x, y);
            sum[0] += c >> 16 & 255;
            sum[1] += c >> 8 & 255;
            sum[2] += c & 255;
        }
    const double n = (double)(AREA[1] - AREA[0]) * (AREA[3] - AREA[2]);
    m.r = (float)(sum[0] / n);
    m.g = (float)(sum[1] / n);
    m.b = (float)(sum[2] / n);
    return m;
}
bool InWorld(const WindowShot& shot) {
    unsigned pattern = 0;
    for (unsigned y = COMPASS[2]; y < COMPASS[3]; ++y)
        for (unsigned x = COMPASS[0]; x < COMPASS[1]; ++x)
            pattern += Near(shot.Pixel(x, y), 0x242C34) || Near(shot.Pixel(x, y), 0x1C222A);
    return pattern > 4000;
}
// How far the mean went toward blue: blue up, red down.
float Bluer(const Mean& from, const Mean& to) {
    return (to.b - from.b) + (from.r - to.r);
}

using QmEffects = QmProgramTest;

}  // namespace

TEST_F(QmEffects, AScreenEffectTintsTheWorldAndItsEndClearsIt) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());

    // The world at rest: the game view up, the world's mean colour, coarsely, no longer changing.
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<int> {
        if (!shot.width || !InWorld(shot))
            return std::nullopt;
        const Mean m = MeanOf(shot);
        return (int)m.r / 8 << 16 | (int)m.g / 8 << 8 | (int)m.b / 8;
    });
    ASSERT_TRUE(world.width) << m_run.Log();
    const Mean before = MeanOf(world);

    m_servers->EffectWorld(KIND_BLUE_TINT, 1);
    ASSERT_TRUE(WaitStep("world: screen effect")) << m_run.Log();
    const WindowShot tinted = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Bluer(before, MeanOf(shot)) > 60 ? std::optional(true) : std::nullopt;
    });
    if (!tinted.width)
        QmSave(QmCapture(m_window), "build/effects-1-tinted-failed.png");
    ASSERT_TRUE(tinted.width) << m_run.Log();
    QmSave(tinted, "qm/main/tests/effects/effects-1-tinted.png", true);
    const Mean during = MeanOf(tinted);
    EXPECT_GT(during.b, before.b + 30) << "blue up";
    EXPECT_LT(during.r, before.r - 15) << "red down";

    // Strength 0 ends the effect: the picture goes back to the world's colours.
    m_servers->EffectWorld(KIND_BLUE_TINT, 0);
    const WindowShot cleared = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Bluer(before, MeanOf(shot)) < 10 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(cleared.width) << m_run.Log();
}
