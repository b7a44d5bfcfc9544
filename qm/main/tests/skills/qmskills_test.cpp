// The HUD skill bar in the program against the stand-ins: in the outpost the
// player's eight skills stand along the bottom of the game view, each icon in
// its type's frame cell with its key's label; on a game map the hot keys 1..8
// use the skills, the stand-in game server answers each with its recharge and
// the icons' clocks sweep round, and the adrenaline skill's fill rises with
// the uses; the mouse over a slot opens the skill's tip. The third skill
// needs a hammer the player does not hold: its icon has the red warning ring
// and the hammer's badge at its lower left, and no ready glow. On the game
// map a click on a slot uses its skill as its hot key does. Last, the
// stand-in holds its answer to the eighth skill and makes its hot key the
// active one: the slot shows the pending animation round its border and the
// active mark at its upper right.
// The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The game view's form puts the bar 400 x 50 at 20 above the bottom of the
// 1280 x 1024 window, over the level bar, in the middle: eight slots of 50.
const unsigned BAR_LEFT = 440, BAR_TOP = 954, SLOT = 50, SLOTS = 8;
// The content's icons: each skill's colour, shaded toward its rim; the bar's
// frame cells the plain ones (the fifth skill elite: gold).
const uint32_t ICONS[SLOTS] = {0xC83C28, 0x3C78D2, 0xDCBE32, 0x46AA50, 0x9646BE, 0xE68228, 0x28AAAA, 0xBEBEBE};
const uint32_t CELLS[SLOTS] = {0xC3C1BB, 0xC3C1BB, 0xC3C1BB, 0xC3C1BB, 0xFFD700, 0xC3C1BB, 0xC3C1BB, 0xC3C1BB};

unsigned Left(unsigned slot) {
    return BAR_LEFT + slot * SLOT;
}
// The upper left and upper right of a slot's icon: the clock uncovers the
// upper right first and the upper left last.
uint32_t UpperLeft(const WindowShot& shot, unsigned slot) {
    return shot.Pixel(Left(slot) + 12, BAR_TOP + 12);
}
uint32_t UpperRight(const WindowShot& shot, unsigned slot) {
    return shot.Pixel(Left(slot) + 38, BAR_TOP + 12);
}
// The adrenaline skill's slot on a game map: the dark veil over the part of
// the icon its fill has not reached, which rises with each use as a red glow
// over the icon's lower part.
const unsigned ADRENALINE_SLOT = 6;
bool Veiled(const WindowShot& shot) {
    return (UpperLeft(shot, ADRENALINE_SLOT) >> 8 & 255) < (uint32_t)((ICONS[ADRENALINE_SLOT] >> 8 & 255) * 0.6f);
}
bool Filled(const WindowShot& shot) {
    const uint32_t low = shot.Pixel(Left(ADRENALINE_SLOT) + 12, BAR_TOP + 40);
    return (low >> 16 & 255) > (low >> 8 & 255) + 40;
}
bool White(uint32_t c) {
    return (c >> 16 & 255) > 220 && (c >> 8 & 255) > 220 && (c & 255) > 220;
}
// The key label's digit in the lower right 24 x 24 of a slot.
unsigned LabelPixels(const WindowShot& shot, unsigned slot) {
    unsigned n = 0;
    for (unsigned y = BAR_TOP + SLOT - 24; y < BAR_TOP + SLOT; ++y)
        for (unsigned x = Left(slot) + SLOT - 24; x < Left(slot) + SLOT; ++x)
            n += White(shot.Pixel(x, y));
    return n;
}
// The third skill's unmet requirement: the warning ring over its frame cell,
// the hammer's badge (a dark plate with a light head) at its lower left.
const unsigned WARN_SLOT = 2;
bool WarnRed(uint32_t c) {
    return (c >> 16 & 255) > 200 && (c >> 8 & 255) < 80 && (c & 255) < 80;
}
// The last slot waiting for its answer: the pending animation's bright band
// along its border, and the active mark's green dot at its upper right.
const unsigned HELD_SLOT = SLOTS - 1;
unsigned PendingPixels(const WindowShot& shot) {
    unsigned n = 0;
    for (unsigned y = BAR_TOP; y < BAR_TOP + SLOT; ++y)
        for (unsigned x = Left(HELD_SLOT); x < Left(HELD_SLOT) + SLOT; ++x) {
            const unsigned edge = std::min(std::min(x - Left(HELD_SLOT), y - BAR_TOP),
                                           std::min(Left(HELD_SLOT) + SLOT - 1 - x, BAR_TOP + SLOT - 1 - y));
            const uint32_t c = shot.Pixel(x, y);
            n += edge < 3 && (c >> 16 & 255) > 200 && (c >> 8 & 255) > 190 && (c & 255) > 90 && (c & 255) < 220;
        }
    return n;
}
unsigned ActivePixels(const WindowShot& shot) {
    unsigned n = 0;
    for (unsigned y = BAR_TOP + 2; y < BAR_TOP + 18; ++y)
        for (unsigned x = Left(HELD_SLOT) + 32; x < Left(HELD_SLOT) + 48; ++x)
            n += Near(shot.Pixel(x, y), 0x3CE63C, 40);
    return n;
}
bool HammerBadge(const WindowShot& shot) {
    unsigned plate = 0, head = 0;
    for (unsigned y = BAR_TOP + 30; y < BAR_TOP + SLOT + 8; ++y)
        for (unsigned x = Left(WARN_SLOT) + 2; x < Left(WARN_SLOT) + 18; ++x) {
            const uint32_t c = shot.Pixel(x, y);
            plate += (c >> 16 & 255) < 50 && (c >> 8 & 255) < 50 && (c & 255) < 50;
            head += (c >> 16 & 255) > 230 && (c >> 8 & 255) > 200 && (c & 255) > 140 && (c & 255) < 200;
        }
    return plate > 40 && head > 20;
}
// On a game map the ready glow, a pale green ring, lies over the frame cells.
bool Ready(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return g > r + 5 && g > b + 20;
}
// Every icon uncovered with its key's digit; in the outpost each in its frame
// cell, on a game map each ready but the adrenaline skill's, veiled (and,
// once the skills were used, filling).
bool BarShown(const WindowShot& shot, bool gameMap, bool used = false) {
    if (!shot.width)
        return false;
    for (unsigned i = 0; i < SLOTS; ++i) {
        if (gameMap && i == ADRENALINE_SLOT) {
            if (!Veiled(shot) || Filled(shot) != used || LabelPixels(shot, i) < 10)
                return false;
            continue;
        }
        const uint32_t edge = shot.Pixel(Left(i) + 1, BAR_TOP + 25);
        const bool framed = i == WARN_SLOT ? WarnRed(edge) && HammerBadge(shot)
                                           : gameMap ? Ready(edge) : Near(edge, CELLS[i], 30);
        if (!IconColour(UpperLeft(shot, i), ICONS[i]) || !framed || LabelPixels(shot, i) < 10)
            return false;
    }
    return true;
}

using QmSkills = QmProgramTest;

}  // namespace

TEST_F(QmSkills, TheBarShowsTheSkillsAndItsHotKeysUseThem) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());

    // The outpost: eight icons in their frame cells, each with its key's digit.
    const WindowShot outpost = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return BarShown(shot, false) ? std::optional(true) : std::nullopt;
    });
    if (!outpost.width)
        QmSave(QmCapture(m_window), "build/skills-1-outpost-failed.png");
    ASSERT_TRUE(outpost.width) << m_run.Log();
    QmSave(outpost, "qm/main/tests/skills/skills-1-outpost.png", true);

    // A skill's tip over its slot: its name and description open above the
    // slot, light text where the ground showed.
    m_player->Move((float)Left(3) + 25, (float)BAR_TOP + 25);
    const WindowShot tip = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        if (!shot.width)
            return std::nullopt;
        unsigned text = 0;
        for (unsigned y = BAR_TOP - 60; y < BAR_TOP - 18; ++y)
            for (unsigned x = Left(3); x < Left(3) + 140; ++x)
                text += (shot.Pixel(x, y) & 255) > 200 && (outpost.Pixel(x, y) & 255) < 190;
        return text > 60 ? std::optional(true) : std::nullopt;
    });
    if (!tip.width)
        QmSave(QmCapture(m_window), "build/skills-2-tip-failed.png");
    ASSERT_TRUE(tip.width) << m_run.Log();
    QmSave(tip, "qm/main/tests/skills/skills-2-tip.png", true);
    m_player->Move(640, 500);

    // On a game map the hot keys use the skills: each answered with its recharge.
    m_servers->GameMapWorld();
    ASSERT_TRUE(WaitStep("world: redirected")) << m_run.Log();
    const WindowShot map = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return BarShown(shot, true) ? std::optional(true) : std::nullopt;
    });
    if (!map.width)
        QmSave(QmCapture(m_window), "build/skills-3-map-failed.png");
    ASSERT_TRUE(map.width) << m_run.Log();
    // The first by a click on its slot, the others by their hot keys.
    m_player->Click((float)Left(0) + 25, (float)BAR_TOP + 25);
    ASSERT_TRUE(WaitStep("world: skill 1")) << m_run.Log();
    for (unsigned i = 1; i < SLOTS; ++i) {
        m_player->Key('1' + i);
        ASSERT_TRUE(WaitStep("world: skill " + std::to_string(i + 1))) << m_run.Log();
    }
    // The clocks: each icon covered but for the part of its turn gone by.
    const WindowShot sweeping = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        if (!shot.width)
            return std::nullopt;
        // Covered by a clock: each icon at about a third of its brightness.
        for (unsigned i = 0; i < SLOTS; ++i)
            if (i != ADRENALINE_SLOT && !Shaded(UpperLeft(shot, i), ICONS[i], 0.8f * 0.37f, 20))
                return std::nullopt;
        return IconColour(UpperRight(shot, 0), ICONS[0]) ? std::optional(true) : std::nullopt;
    });
    if (!sweeping.width)
        QmSave(QmCapture(m_window), "build/skills-3-recharge-failed.png");
    ASSERT_TRUE(sweeping.width) << m_run.Log();
    QmSave(sweeping, "qm/main/tests/skills/skills-3-recharge.png", true);

    // Run out, the clocks go and the icons stand uncovered again; the
    // adrenaline skill's fill stands at what the uses gained.
    const WindowShot recharged = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return BarShown(shot, true, true) ? std::optional(true) : std::nullopt;
    });
    if (!recharged.width)
        QmSave(QmCapture(m_window), "build/skills-4-adrenaline-failed.png");
    ASSERT_TRUE(recharged.width) << m_run.Log();
    QmSave(recharged, "qm/main/tests/skills/skills-4-adrenaline.png", true);

    // The eighth skill's answer held: pending, and its hot key the active one.
    m_servers->SkillHoldWorld();
    ASSERT_TRUE(WaitStep("world: skills held")) << m_run.Log();
    m_player->Key('8');
    ASSERT_TRUE(WaitStep("world: skill 8 held")) << m_run.Log();
    const WindowShot held = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && PendingPixels(shot) > 20 && ActivePixels(shot) > 5 ? std::optional(true) : std::nullopt;
    });
    if (!held.width)
        QmSave(QmCapture(m_window), "build/skills-5-pending-failed.png");
    ASSERT_TRUE(held.width) << m_run.Log();
    QmSave(held, "qm/main/tests/skills/skills-5-pending.png", true);
    EXPECT_TRUE(IconColour(UpperLeft(held, HELD_SLOT), ICONS[HELD_SLOT])) << "no clock over it: no answer came";
}
