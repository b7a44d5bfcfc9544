// The deck builder in the program against the stand-ins: with the player's
// heroes in the party (Brom's record, with one profession twice, refused
// with a log line), in the outpost a click on the HUD skill bar opens it for
// the character, the template menu and the secondary profession list along
// its top; its skill list shows the skills the stand-in game server says
// the player owns, the elite one's name in gold, and no skill the player
// lacks. A skill dragged from the list onto the HUD bar is placed there,
// its request kept and answered by the stand-in; a skill of the deck
// builder's own bar dragged onto another of its slots changes places with
// it, on the HUD bar too. A click on a hero's tile
// in the roster then shows the hero, its bar and its secondary profession.
// The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The HUD bar as the skills test knows it: eight slots of 50 at the bottom.
const unsigned BAR_LEFT = 440, BAR_TOP = 954;
// The elite skill's name in the list.
const uint32_t ELITE_NAME = 0xE6B932;
const unsigned DROP_SLOT = 3, SLOT = 50;
// The deck builder at the lower left of the window: its list's icons' column.
const unsigned ICON_COLUMN[4] = {36, 560, 80, 900};
const uint32_t STONE_WARD = 0x3C78D2, IRON_WILL = 0xBEBEBE, EMBER_STRIKE = 0xC83C28;
// The deck builder's own bar under its list, left of the HUD bar.
const unsigned DECK_BAR[4] = {30, 940, 436, 1000};  // x0, y0, x1, y1
// The second tile of the deck builder's roster: the first hero.
const unsigned HERO_TILE[2] = {100, 612};
// The deck builder's secondary profession list.
const unsigned PROFESSIONS[2] = {251, 682};

// The leftmost gold pixel of the list's elite name above the HUD: where it is.
std::optional<POINT> EliteName(const WindowShot& shot) {
    if (!shot.width)
        return std::nullopt;
    for (unsigned x = 0; x < shot.width; ++x)
        for (unsigned y = 100; y + 100 < BAR_TOP; ++y)
            if (Near(shot.Pixel(x, y), ELITE_NAME, 30))
                return POINT{(LONG)x, (LONG)y};
    return std::nullopt;
}

// An icon's pixels in the list's column.
QmBox Icons(const WindowShot& shot, uint32_t rgb) {
    return BoxOf(ICON_COLUMN, [&](unsigned x, unsigned y) { return IconColour(shot.Pixel(x, y), rgb); });
}


using QmDeckBuilder = QmProgramTest;

}  // namespace

TEST_F(QmDeckBuilder, ItOpensFromTheBarForTheCharacter) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->PartyRecordsWorld();
    ASSERT_TRUE(WaitStep("world: party records")) << m_run.Log();
    // Brom's record, with one profession twice: refused.
    ASSERT_TRUE(m_run.WaitLog("CharCli: hero data of hero 2 refused", QM_STEP_MS)) << m_run.Log();
    const WindowShot outpost = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && IconColour(shot.Pixel(BAR_LEFT + 12, BAR_TOP + 12), 0xC83C28) ? std::optional(true)
                                                                                       : std::nullopt;
    });
    ASSERT_TRUE(outpost.width) << m_run.Log();

    // A click on the bar in the outpost opens the deck builder for the character.
    m_player->Click((float)BAR_LEFT + 25, (float)BAR_TOP + 25);
    ASSERT_TRUE(m_run.WaitLog("DeckBuilder: agent 1 shown", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return EliteName(shot) && Icons(shot, STONE_WARD).count > 200 ? std::optional(true) : std::nullopt;
    });
    if (!open.width)
        QmSave(QmCapture(m_window), "build/deckbuilder-1-open-failed.png");
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/deckbuilder/deckbuilder-1-open.png", true);
    // The character owns no Iron Will (the list's frame has a little of its grey).
    EXPECT_LT(Icons(open, IRON_WILL).count, 100u);

    // The skill owned twice (its lower row), dragged onto the HUD bar's
    // fourth slot: its second copy goes there, and the stand-in answers with
    // the bar it keeps.
    const QmBox ward = Icons(open, STONE_WARD);
    const float dropX = (float)(BAR_LEFT + DROP_SLOT * SLOT + SLOT / 2), dropY = (float)BAR_TOP + 25;
    m_player->Drag(ward.MidX(), (float)ward.y1 - 8, dropX, dropY);
    ASSERT_TRUE(WaitStep("world: skill bar set")) << m_run.Log();
    const WindowShot placed = Wait("build/deckbuilder-2-placed-failed.png", [](const WindowShot& shot) {
        const unsigned wardSlot = BAR_LEFT + SLOT + 12, drop = BAR_LEFT + DROP_SLOT * SLOT + 12;
        return Near(shot.Pixel(drop, BAR_TOP + 12), shot.Pixel(wardSlot, BAR_TOP + 12), 8) &&
               !Near(shot.Pixel(drop, BAR_TOP + 12), shot.Pixel(drop + SLOT, BAR_TOP + 12), 8);
    });
    ASSERT_TRUE(placed.width) << m_run.Log();
    QmSave(placed, "qm/main/tests/deckbuilder/deckbuilder-2-placed.png", true);

    // The deck builder's own bar, under its list: its first skill dragged
    // onto its second changes places with it (0x64, kept by the stand-in),
    // on the HUD bar too. Its first slot is looked for at its left, apart
    // from the third's red warning ring.
    const unsigned firstSlot[4] = {DECK_BAR[0], DECK_BAR[1], DECK_BAR[0] + 70, DECK_BAR[3]};
    const QmBox first = BoxOf(firstSlot, [&](unsigned x, unsigned y) { return IconColour(placed.Pixel(x, y), EMBER_STRIKE); });
    const unsigned secondSlot[4] = {first.x1 + 1, DECK_BAR[1], first.x1 + 60, DECK_BAR[3]};
    const QmBox second = BoxOf(secondSlot, [&](unsigned x, unsigned y) { return IconColour(placed.Pixel(x, y), STONE_WARD); });
    ASSERT_GT(first.count, 200u);
    ASSERT_GT(second.count, 200u);
    m_player->Drag(first.MidX(), first.MidY(), second.MidX(), second.MidY());
    ASSERT_TRUE(WaitStep("world: skill bar swap")) << m_run.Log();
    const WindowShot swapped = Wait("build/deckbuilder-4-swapped-failed.png", [](const WindowShot& shot) {
        return IconColour(shot.Pixel(BAR_LEFT + 12, BAR_TOP + 12), STONE_WARD) &&
               IconColour(shot.Pixel(BAR_LEFT + SLOT + 12, BAR_TOP + 12), EMBER_STRIKE);
    });
    ASSERT_TRUE(swapped.width) << m_run.Log();
    QmSave(swapped, "qm/main/tests/deckbuilder/deckbuilder-4-swapped.png", true);
    const QmBox movedFirst = BoxOf(secondSlot, [&](unsigned x, unsigned y) { return IconColour(swapped.Pixel(x, y), EMBER_STRIKE); });
    EXPECT_GT(movedFirst.count, 200u) << "the deck builder's bar shows the swap as well";

    // A hero's tile in the roster along the top: the deck builder shows the
    // hero, its bar and its secondary profession list.
    m_player->Click((float)HERO_TILE[0], (float)HERO_TILE[1]);
    ASSERT_TRUE(m_run.WaitLog("DeckBuilder: agent 12 shown", QM_STEP_MS)) << m_run.Log();
    const WindowShot hero = Wait("build/deckbuilder-3-hero-failed.png", [&](const WindowShot& shot) {
        return !Near(shot.Pixel(HERO_TILE[0] - 20, HERO_TILE[1] - 60), placed.Pixel(HERO_TILE[0] - 20, HERO_TILE[1] - 60), 30);
    });
    ASSERT_TRUE(hero.width) << m_run.Log();
    QmSave(hero, "qm/main/tests/deckbuilder/deckbuilder-3-hero.png", true);

    // Her secondary profession picked in the list (its third entry, the
    // archer's) in the outpost: the request reaches the stand-in.
    // The entry is clicked once the list has dropped its entries over the
    // skill list (a click before it lands on the group's header).
    m_player->Click((float)PROFESSIONS[0], (float)PROFESSIONS[1]);
    const WindowShot dropped = Wait("build/deckbuilder-4-dropped-failed.png", [&](const WindowShot& shot) {
        unsigned changed = 0;
        for (unsigned y = PROFESSIONS[1] + 8; y < PROFESSIONS[1] + 80; ++y)
            for (unsigned x = PROFESSIONS[0] - 160; x < PROFESSIONS[0] + 100; ++x)
                changed += !Near(shot.Pixel(x, y), hero.Pixel(x, y), 24);
        return changed > 200;
    });
    ASSERT_TRUE(dropped.width) << m_run.Log();
    m_player->Click((float)PROFESSIONS[0] - 118, (float)PROFESSIONS[1] + 43);
    ASSERT_TRUE(m_run.WaitLog("DeckBuilder: agent 12 asks for secondary profession 2", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: hero 12 secondary 2")) << m_run.Log();
}
