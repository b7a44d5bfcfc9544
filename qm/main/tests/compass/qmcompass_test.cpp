// The compass in the program against the stand-ins: the player enters the
// world and the compass stands at the upper right of the game view, the
// map's picture from the content's world-map chunks under its face (the
// pattern past the map's east and south edges, which the player stands
// near), the deck just north of the middle, and the stand-in's three agents
// as green dots about its middle; a click on its disc pings there (red) and goes out
// as a one-knot stroke, which the stand-in game server passes back to the
// party. The picture is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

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

struct CompassVecPx {
    float x, y;  // from the disc's middle, y down
};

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
// The content's minimap pattern: two dark slate greys; the map's ground
// grass and sand, greener than blue; its deck brown; the friends' dots
// green; a ping red.
bool Pattern(uint32_t c) {
    return Near(c, 0x242C34) || Near(c, 0x1C222A);
}
bool Ground(uint32_t c) {
    return (c >> 8 & 255) > 90 && (c & 255) + 20 < (c >> 8 & 255);
}
bool Deck(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r > 120 && g > 60 && g < 115 && b < 70;
}
unsigned CountIn(const WindowShot& shot, const int box[4], bool (*kind)(uint32_t)) {
    unsigned count = 0;
    for (int y = box[1]; y < box[3]; ++y)
        for (int x = box[0]; x < box[2]; ++x)
            count += kind(shot.Pixel((unsigned)((int)DISC_CENTRE[0] + x), (unsigned)((int)DISC_CENTRE[1] + y)));
    return count;
}
bool Dot(uint32_t c) {
    return (c >> 8 & 255) > 180 && (c >> 16 & 255) < 90 && (c & 255) < 90;
}
bool Ping(uint32_t c) {
    return (c >> 16 & 255) > 180 && (c >> 8 & 255) < 90 && (c & 255) < 90;
}

// The face's gold north mark on the bezel: the middle of its pixels, or
// nothing when too few show.
std::optional<CompassVecPx> NorthMark(const WindowShot& shot) {
    unsigned count = 0;
    float x = 0, y = 0;
    for (unsigned py = DISC_CENTRE[1] - 85; py < DISC_CENTRE[1] + 85; ++py)
        for (unsigned px = DISC_CENTRE[0] - 85; px < DISC_CENTRE[0] + 85; ++px) {
            const int dx = (int)px - (int)DISC_CENTRE[0], dy = (int)py - (int)DISC_CENTRE[1];
            const uint32_t c = shot.Pixel(px, py);
            if (dx * dx + dy * dy > 60 * 60 && (c >> 16 & 255) > 200 && (c >> 8 & 255) > 160 && (c & 255) < 100) {
                ++count;
                x += (float)dx;
                y += (float)dy;
            }
        }
    if (count < 10)
        return std::nullopt;
    return CompassVecPx{x / (float)count, y / (float)count};
}

using QmCompass = QmProgramTest;

}  // namespace

TEST_F(QmCompass, TheAgentsOnTheMinimapAndAClickComesBackFromTheParty) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());

    // The compass: the map's ground and the pattern each fill a good part of
    // the disc, the dots stand about its middle.
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        if (!shot.width || CountInDisc(shot, Ground) < 4000 || CountInDisc(shot, Pattern) < 4000 ||
            CountInDisc(shot, Dot) < 20)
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
    // North is up: the map lies to the north-west, the pattern to the south-east.
    const int northWest[4] = {-60, -60, 0, 0}, southEast[4] = {15, 25, 60, 60}, aboveMiddle[4] = {-12, -20, 12, 0};
    EXPECT_GT(CountIn(world, northWest, Ground), 2500u);
    EXPECT_LT(CountIn(world, southEast, Ground), 300u);
    EXPECT_GT(CountIn(world, aboveMiddle, Deck), 10u) << "the deck";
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

    // The compass turns with the camera: facing north its mark stands at the
    // top; the player turning, the camera behind, it moves along the bezel.
    const std::optional<CompassVecPx> north = NorthMark(pinged);
    ASSERT_TRUE(north);
    EXPECT_LT(north->y, -45.0f);
    EXPECT_NEAR(north->x, 0.0f, 8.0f);
    // Off its place facing north (the picture is read slower than the camera
    // turns, so it may come to rest anywhere on the bezel but there).
    const auto offTop = [&](const WindowShot& shot) {
        const std::optional<CompassVecPx> mark = shot.width ? NorthMark(shot) : std::nullopt;
        return mark && std::hypot(mark->x - north->x, mark->y - north->y) > 20;
    };
    m_player->Hold('D', true);
    bool moved = false;
    for (const DWORD start = GetTickCount(); !moved && GetTickCount() - start < QM_STEP_MS;)
        moved = offTop(QmCapture(m_window));
    m_player->Hold('D', false);
    ASSERT_TRUE(moved) << m_run.Log();
    // At rest again, the mark stays off the top.
    const WindowShot turned = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<int> {
        const std::optional<CompassVecPx> mark = shot.width ? NorthMark(shot) : std::nullopt;
        return mark ? std::optional((int)mark->x * 1000 + (int)mark->y) : std::nullopt;
    });
    ASSERT_TRUE(turned.width) << m_run.Log();
    EXPECT_TRUE(offTop(turned));
    QmSave(turned, "qm/main/tests/compass/compass-3-turned.png", true);
}

// On an explorable map with a hero the flag buttons stand in the strip below
// the disc: a quest's location shows its sign there, and a click on flag 0's
// button takes up the flag and a click on the disc drops it there, which
// orders every hero to that point (0x1f). The pictures of the buttons and of
// the quest are kept beside this test.
TEST_F(QmCompass, OnAnExplorableMapFlagZeroDroppedOnTheDiscOrdersTheHeroes) {
    m_servers->ExploreWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    // Flag 0's button: its sector of the ring about the square's middle, below the disc.
    const float FLAG_0[2] = {1157, 179};
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && CountInDisc(shot, Ground) >= 4000 ? std::optional(true) : std::nullopt;
    });
    if (!world.width)
        QmSave(QmCapture(m_window), "build/compass-2-flags-failed.png");
    ASSERT_TRUE(world.width) << m_run.Log();
    QmSave(world, "qm/main/tests/compass/compass-2-flags.png", true);

    // A quest 1500 units east: its gold sign stands right of the middle, 23 px off.
    const auto questSign = [](const WindowShot& shot) {
        unsigned count = 0;
        for (unsigned y = DISC_CENTRE[1] - 12; y < DISC_CENTRE[1] + 12; ++y)
            for (unsigned x = DISC_CENTRE[0] + 11; x < DISC_CENTRE[0] + 35; ++x) {
                const uint32_t c = shot.Pixel(x, y);
                count += (c >> 16 & 255) > 200 && (c >> 8 & 255) > 150 && (c & 255) < 110;
            }
        return count;
    };
    EXPECT_EQ(questSign(world), 0u);
    m_servers->QuestWorld();
    ASSERT_TRUE(WaitStep("world: quest")) << m_run.Log();
    const WindowShot quest = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && questSign(shot) > 10 ? std::optional(true) : std::nullopt;
    });
    if (!quest.width)
        QmSave(QmCapture(m_window), "build/compass-4-quest-failed.png");
    ASSERT_TRUE(quest.width) << m_run.Log();
    QmSave(quest, "qm/main/tests/compass/compass-4-quest.png", true);
    // The flag is taken up on the next frame after the click: the button's
    // picture at rest under the pointer, then taken up, before the click on
    // the disc.
    const auto buttonLook = [](const WindowShot& shot) -> std::optional<uint64_t> {
        if (!shot.width)
            return std::nullopt;
        uint64_t sum = 0;
        for (unsigned y = 165; y < 195; ++y)
            for (unsigned x = 1142; x < 1174; ++x)
                sum = sum * 31 + shot.Pixel(x, y);
        return sum;
    };
    // The pointer's hover reaches the compass: the button under it lights
    // (under load, a frame or more after the move).
    m_player->Move(FLAG_0[0], FLAG_0[1]);
    const WindowShot hovered = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<uint64_t> {
        const std::optional<uint64_t> look = buttonLook(shot);
        return look != buttonLook(quest) ? look : std::nullopt;
    });
    ASSERT_TRUE(hovered.width) << "the flag button did not light under the pointer\n" << m_run.Log();
    m_player->Click(FLAG_0[0], FLAG_0[1]);
    const WindowShot taken = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return buttonLook(shot) != buttonLook(hovered) ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(taken.width) << "the button shows the flag taken up" << m_run.Log();
    m_player->Click(CLICK[0], CLICK[1]);
    const bool ordered = WaitStep("world: heroes flag");
    const std::vector<std::string> steps = m_servers->Steps();
    std::string seen;
    for (const std::string& step : steps)
        seen += step + "; ";
    ASSERT_TRUE(ordered) << seen << m_run.Log();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "world: minimap stroke"), 0)
        << "the click dropped the flag, it drew nothing";
}
