// The compass in the program against the stand-ins: the player enters the
// world and the compass stands at the upper right of the game view, the
// minimap's pattern under its face and the stand-in's three agents as green
// dots about its middle; a click on its disc pings there (red) and goes out
// as a one-knot stroke, which the stand-in game server passes back to the
// party. The picture is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The game view's form puts the compass 170 x 187 at 10 from the upper right
// of the 1280 x 1024 window: its square the upper 170 x 170, the disc of
// radius 0.40625 of that in its middle.
const unsigned DISC_CENTRE[2] = {1185, 95};
const unsigned DISC_RADIUS = 69;
// A point of the disc east of the middle, away from the dots.
const float CLICK[2] = {1185 + 40, 95};

bool InDisc(unsigned x, unsigned y, unsigned radius = DISC_RADIUS - 4) {
    const int dx = (int)x - (int)DISC_CENTRE[0], dy = (int)y - (int)DISC_CENTRE[1];
    return dx * dx + dy * dy < (int)(radius * radius);
}
template <class Kind>
unsigned CountInDisc(const WindowShot& shot, Kind kind) {
    unsigned count = 0;
    for (unsigned y = DISC_CENTRE[1] - DISC_RADIUS; y < DISC_CENTRE[1] + DISC_RADIUS; ++y)
        for (unsigned x = DISC_CENTRE[0] - DISC_RADIUS; x < DISC_CENTRE[0] + DISC_RADIUS; ++x)
            count += InDisc(x, y) && kind(shot.Pixel(x, y));
    return count;
}
// The content's minimap pattern: two dark slate greys; the friends' dots green; a ping red.
bool Pattern(uint32_t c) {
    return Near(c, 0x242C34) || Near(c, 0x1C222A);
}
bool Dot(uint32_t c) {
    return (c >> 8 & 255) > 180 && (c >> 16 & 255) < 90 && (c & 255) < 90;
}
bool Ping(uint32_t c) {
    return (c >> 16 & 255) > 180 && (c >> 8 & 255) < 90 && (c & 255) < 90;
}

using QmCompass = QmProgramTest;

}  // namespace

TEST_F(QmCompass, TheAgentsOnTheMinimapAndAClickComesBackFromTheParty) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());

    // The compass: the pattern fills most of the disc, the dots stand about its middle.
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        if (!shot.width || CountInDisc(shot, Pattern) < 8000 || CountInDisc(shot, Dot) < 20)
            return std::nullopt;
        return true;
    });
    if (!world.width)
        QmSave(QmCapture(m_window), "build/compass-1-world-failed.png");
    ASSERT_TRUE(world.width) << m_run.Log();
    QmSave(world, "qm/main/tests/compass/compass-1-world.png", true);
    unsigned nearMiddle = 0;
    for (unsigned y = DISC_CENTRE[1] - 12; y < DISC_CENTRE[1] + 12; ++y)
        for (unsigned x = DISC_CENTRE[0] - 12; x < DISC_CENTRE[0] + 12; ++x)
            nearMiddle += Dot(world.Pixel(x, y));
    EXPECT_GT(nearMiddle, 20u) << "the player's dot and the two by it";
    EXPECT_EQ(CountInDisc(world, Ping), 0u);

    // A click on the disc: a red ping there, the stroke to the services and back.
    m_player->Click(CLICK[0], CLICK[1]);
    ASSERT_TRUE(WaitStep("world: minimap stroke")) << m_run.Log();
    const WindowShot pinged = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && CountInDisc(shot, Ping) > 20 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(pinged.width) << m_run.Log();
    unsigned atClick = 0;
    for (unsigned y = (unsigned)CLICK[1] - 14; y < (unsigned)CLICK[1] + 14; ++y)
        for (unsigned x = (unsigned)CLICK[0] - 14; x < (unsigned)CLICK[0] + 14; ++x)
            atClick += Ping(pinged.Pixel(x, y));
    EXPECT_GT(atClick, 20u) << "the ping's marker where the disc was clicked";
}
