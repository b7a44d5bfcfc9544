// The party window in the program against the stand-ins: the player enters
// the world, two allies, three heroes, two pets and a warden join the own
// party (after three parties the client must drop: a henchman twice, a hero
// agent of 0xFFFF, an eighth hero of one player; and two pets: one of the
// henchman, one of agent 0), and the party window at the upper left of the
// game view lists the players, each with the heroes it brought, the
// henchman, the pets (the player's and the first hero's) under their header
// and the warden under the allies' header. A click on the player's first hero opens its
// commander panel (the portrait, the health bar, the stance buttons, the
// command button over the skill bar), whose stance buttons and command button
// go out as the orders 0x17 and 0x18; the second hero carries a bundle, and
// its command has it let go (0x19). A click on the pet opens the pet's panel,
// whose standing stance withdraws its target and sets the stance, each
// stance button with its icon (the stance taken ringed), titled with the
// pet's number after the player's heroes; the hero's pet has the panel of
// its hero's slot. A lantern spirit, an ally shown elsewhere, is not listed,
// and no stance report is dropped by the game view. The pictures are kept
// beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"
#include "qm/main/tests/party/qmpartyrows.h"

namespace {

// The game view's form puts the party window 220 wide at (10, 60) from the
// upper left of the 1280 x 1024 window.
const unsigned WINDOW[4] = {10, 60, 230, 340};
// The lines of the roster are 20 high under the caption: the player's, then its heroes'.
const float HERO_LINE[2] = {60, 120}, SECOND_HERO_LINE[2] = {60, 140};
const float PET_LINE[2] = {40, 242}, HERO_PET_LINE[2] = {40, 262};
const float PETS_HEADER_CHECK[2] = {37, 220};
// The allies' header under the pets, the warden under it.
const unsigned ALLIES_HEADER[4] = {45, 274, 100, 292}, WARDEN_LINE[4] = {20, 296, 120, 312};
// Eleven lines; a header's check and its name count as two rows.
const unsigned ROWS = 13;
// The commander panels open at the lower left of the game view, 380 wide:
// the portrait at the left with the name and the health and energy bars
// beside it, the three stance buttons, the command button, the skill bar.
const unsigned PANEL[4] = {0, 850, 396, 1004};
const unsigned PORTRAIT[4] = {4, 852, 66, 918};
const unsigned HEALTH[4] = {90, 856, 396, 874};
const unsigned SKILLS[4] = {4, 956, 396, 1002};
const float AVOID_COMBAT[2] = {290, 914}, COMMAND[2] = {200, 942};
// The pet's panel opens under it, over the skill bar: the portrait and the
// health bar, then the stance buttons; it has no command button.
const float PET_AVOID_COMBAT[2] = {290, 991};
const unsigned PET_STANCE_ROW[4] = {160, 984, 265, 998};
const unsigned PET_AVOID_ROW[4] = {290, 984, 396, 998};
const unsigned PET_HEALTH[4] = {90, 932, 396, 950};
const float PET_CLOSE[2] = {381, 909};

// The pet panel's stance buttons, a third of the row each, with the
// stance's icon at its right end (about 134, 262 and 389 across): the light
// sign on every one, the gold ring on the stance taken only.
const unsigned PET_BUTTONS_TOP = 976, PET_BUTTONS_BOTTOM = 1004, PET_ICON_FIRST = 114, PET_ICON_STEP = 128;
bool RingGold(uint32_t c) {
    return Near(c, 0xFAC83C, 30);
}
bool SignLight(uint32_t c) {
    return Near(c, 0xF0ECDC, 20);
}
// The checked stance button's face.
bool Lit(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return b > 200 && r > 90 && r < 170 && g > 90 && g < 170;
}
bool PanelDark(uint32_t c) {
    return (c >> 16 & 255) < 60 && (c >> 8 & 255) < 60 && (c & 255) < 90;
}
bool HealthRed(uint32_t c) {
    return (c >> 16 & 255) > 170 && (c >> 8 & 255) < 80 && (c & 255) < 80;
}
// What the doll draws: anything but the panel's dark ground.
bool Figure(uint32_t c) {
    return !PanelDark(c);
}
// The skill slots' light frames.
bool SlotFrame(uint32_t c) {
    return (c >> 16 & 255) > 170 && (c >> 8 & 255) > 170 && (c & 255) > 120;
}
unsigned CountIn(const WindowShot& shot, const unsigned box[4], bool (*kind)(uint32_t)) {
    unsigned count = 0;
    for (unsigned y = box[1]; y < box[3]; ++y)
        for (unsigned x = box[0]; x < box[2]; ++x)
            count += kind(shot.Pixel(x, y));
    return count;
}

unsigned CountInThird(const WindowShot& shot, unsigned third, bool (*kind)(uint32_t)) {
    const unsigned left = PET_ICON_FIRST + third * PET_ICON_STEP;
    const unsigned box[4] = {left, PET_BUTTONS_TOP, left + 40, PET_BUTTONS_BOTTOM};
    return CountIn(shot, box, kind);
}

using QmParty = QmProgramTest;

}  // namespace

TEST_F(QmParty, TheWindowFollowsTheOwnPartyAndItsPanelsOrderTheHeroes) {
    m_servers->ExploreWorld();  // the heroes take commands on explorable maps
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->PartyWorld();
    ASSERT_TRUE(WaitStep("world: party")) << m_run.Log();

    // The players (two), their heroes (two and one), the henchman, the pets'
    // header and the two pets, the allies' header and the warden: eleven
    // lines under the title.
    const WindowShot shown = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && PartyTextRows(shot, WINDOW) >= ROWS ? std::optional(true) : std::nullopt;
    });
    if (!shown.width)
        QmSave(QmCapture(m_window), "build/party-1-window-failed.png");
    ASSERT_TRUE(shown.width) << m_run.Log();
    QmSave(shown, "qm/main/tests/party/party-1-window.png", true);
    EXPECT_GT(CountIn(shown, WINDOW, PartyText), 150u);
    EXPECT_EQ(PartyTextRows(shown, WINDOW), ROWS);
    EXPECT_GT(CountIn(shown, ALLIES_HEADER, PartyText), 20u);
    EXPECT_GT(CountIn(shown, WARDEN_LINE, PartyText), 20u);
    // The three refused parties, each with its line.
    const std::string log = m_run.Log();
    EXPECT_NE(log.find("a henchman listed twice"), std::string::npos);
    EXPECT_NE(log.find("a hero id out of range"), std::string::npos);
    EXPECT_NE(log.find("more heroes of one player than it holds"), std::string::npos);
    EXPECT_NE(log.find("pet 17 of 5 dropped: its owner is no player's"), std::string::npos);
    EXPECT_NE(log.find("pet 0 of 1 dropped"), std::string::npos);
    // The pets' records came after the party: both moved from the allies.
    EXPECT_NE(log.find("agent 15 listed with the pets"), std::string::npos);
    EXPECT_NE(log.find("agent 16 listed with the pets"), std::string::npos);
    // The lantern spirit is an ally the party window leaves to another display.
    EXPECT_NE(log.find("team agent 30 not listed: shown elsewhere"), std::string::npos);

    // A click on the first hero's line opens its commander panel.
    m_player->Click(HERO_LINE[0], HERO_LINE[1]);
    const WindowShot panel = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && CountIn(shot, PANEL, PanelDark) > 3000 && CountIn(shot, HEALTH, HealthRed) > 2000 &&
                       CountIn(shot, PORTRAIT, Figure) > 500
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!panel.width)
        QmSave(QmCapture(m_window), "build/party-2-commander-failed.png");
    ASSERT_TRUE(panel.width) << m_run.Log();
    QmSave(panel, "qm/main/tests/party/party-2-commander.png", true);
    // The skill bar's eight slots along the bottom.
    EXPECT_GT(CountIn(panel, SKILLS, SlotFrame), 400u);
    // Its stance buttons and its command (the hero is after the standing
    // figure: the command calls it back) go out as the hero's orders.
    m_player->Click(AVOID_COMBAT[0], AVOID_COMBAT[1]);
    ASSERT_TRUE(WaitStep("world: stance 2 of 12")) << m_run.Log();
    m_player->Click(COMMAND[0], COMMAND[1]);
    ASSERT_TRUE(WaitStep("world: target 0 of 12")) << m_run.Log();

    // The second hero's panel takes the first's place (the same corner); its
    // hero carries a bundle, which the command has it let go.
    m_player->Click(SECOND_HERO_LINE[0], SECOND_HERO_LINE[1]);
    ASSERT_TRUE(m_run.WaitLog("Party: a commander panel shows agent 13", QM_STEP_MS)) << m_run.Log();
    const WindowShot bundle = Wait("build/party-4-bundle-failed.png", [&](const WindowShot& shot) {
        return CountIn(shot, HEALTH, HealthRed) > 2000;
    });
    ASSERT_TRUE(bundle.width) << m_run.Log();
    QmSave(bundle, "qm/main/tests/party/party-4-bundle.png", true);
    m_player->Click(COMMAND[0], COMMAND[1]);
    ASSERT_TRUE(WaitStep("world: cancel 13")) << m_run.Log();

    // The pet's line opens the pet's panel.
    m_player->Click(PET_LINE[0], PET_LINE[1]);
    // Its panel under the hero's, its stance (Guard) lit, its health shown.
    const WindowShot pet = Wait("build/party-3-pet-failed.png", [&](const WindowShot& shot) {
        return CountIn(shot, PET_STANCE_ROW, Lit) > 800 && CountIn(shot, PET_HEALTH, HealthRed) > 2000;
    });
    ASSERT_TRUE(pet.width) << m_run.Log();
    // Numbered on from the player's two heroes, as the party window's entry answers.
    EXPECT_TRUE(m_run.WaitLog("Party: the panel of pet 15 is titled number 3", QM_STEP_MS)) << m_run.Log();
    // A standing stance withdraws any target first.
    m_player->Click(PET_AVOID_COMBAT[0], PET_AVOID_COMBAT[1]);
    ASSERT_TRUE(WaitStep("world: target 0 of 15")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: stance 2 of 15")) << m_run.Log();
    // The reported stance lights its button.
    const WindowShot avoiding = Wait("build/party-3-pet-failed.png", [&](const WindowShot& shot) {
        return CountIn(shot, PET_AVOID_ROW, Lit) > 800;
    });
    ASSERT_TRUE(avoiding.width) << m_run.Log();
    QmSave(avoiding, "qm/main/tests/party/party-3-pet.png", true);
    for (unsigned third = 0; third < 3; ++third) {
        EXPECT_GT(CountInThird(avoiding, third, SignLight), 20u) << "the icon of stance " << third;
        if (third == 2)
            EXPECT_GT(CountInThird(avoiding, third, RingGold), 40u) << "the stance taken is ringed";
        else
            EXPECT_LT(CountInThird(avoiding, third, RingGold), 5u) << "stance " << third << " is not taken";
    }

    // The pets' header folds its list away and opens it again; the header stays.
    m_player->Click(PETS_HEADER_CHECK[0], PETS_HEADER_CHECK[1]);
    ASSERT_TRUE(m_run.WaitLog("Party roster: the pets folded", QM_STEP_MS)) << m_run.Log();
    const WindowShot folded = Wait("build/party-5-folded-failed.png", [&](const WindowShot& shot) {
        return PartyTextRows(shot, WINDOW) == ROWS - 3;  // the two pets, the check's mark
    });
    ASSERT_TRUE(folded.width) << m_run.Log();
    QmSave(folded, "qm/main/tests/party/party-5-folded.png", true);
    m_player->Click(PETS_HEADER_CHECK[0], PETS_HEADER_CHECK[1]);
    ASSERT_TRUE(m_run.WaitLog("Party roster: the pets shown", QM_STEP_MS)) << m_run.Log();
    EXPECT_TRUE(Wait("build/party-5-shown-failed.png",
                     [&](const WindowShot& shot) { return PartyTextRows(shot, WINDOW) >= ROWS; })
                    .width);

    // The player's pet's panel closes; the first hero's pet has the panel
    // of its hero's slot (the first), at the same place, in its stance (Guard).
    m_player->Click(PET_CLOSE[0], PET_CLOSE[1]);
    const WindowShot closed = Wait("build/party-6-hero-pet-failed.png", [&](const WindowShot& shot) {
        return CountIn(shot, PET_HEALTH, HealthRed) < 100;
    });
    ASSERT_TRUE(closed.width) << m_run.Log();
    m_player->Click(HERO_PET_LINE[0], HERO_PET_LINE[1]);
    ASSERT_TRUE(m_run.WaitLog("Party: the panel of pet 16 is dialog 31", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Party: a commander panel shows agent 16", QM_STEP_MS)) << m_run.Log();
    const WindowShot heroPet = Wait("build/party-6-hero-pet-failed.png", [&](const WindowShot& shot) {
        return CountIn(shot, PET_STANCE_ROW, Lit) > 800 && CountIn(shot, PET_HEALTH, HealthRed) > 2000 &&
               CountIn(shot, PET_AVOID_ROW, Lit) < 100;
    });
    ASSERT_TRUE(heroPet.width) << m_run.Log();
    EXPECT_TRUE(m_run.WaitLog("Party: the panel of pet 16 is titled number 4", QM_STEP_MS)) << m_run.Log();
    // The stance reports reach the game view whole: none is dropped.
    EXPECT_EQ(m_run.Log().find("notification 0x1000003a dropped"), std::string::npos) << m_run.Log();
    QmSave(heroPet, "qm/main/tests/party/party-6-hero-pet.png", true);
}
