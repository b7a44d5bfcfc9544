// Forming a party in an outpost in the program against the stand-ins: the
// party window lists the player with its hero, Mira Vale, the henchman and
// the invitation to Brannoc Hale's party still unanswered (after an
// invitation without a name and a notice without text, both dropped), with
// the kick and leave buttons at its bottom. Selecting the invitation and
// kicking withdraws it (0xa4), the henchman and Mira are kicked (0xaf,
// 0xb0), and leaving (0xa9) also dismisses the player's heroes (0x24).
// Alone, the player brings the account's hero back from the add-hero list
// under his line (0x23), and the henchman selected in the world with the
// invite button (0xa6), then Mira's character the same way (0xa7). The
// pictures of the formed party, of the party with the hero back, with the
// henchman and with Mira too are kept beside this test.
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
// upper left of the 1280 x 1024 window; its lines are 20 high under the
// caption and the buttons (kick at the left half, leave at the right): the
// player's, its hero's, Mira's, the henchman's, the invitation's.
const unsigned WINDOW[4] = {10, 60, 230, 300};
const float BUTTON_Y = 86, KICK_X = 85, LEAVE_X = 185;
const float LINE_X = 60, PLAYER_Y = 100, MIRA_Y = 140, HENCHMAN_Y = 160, INVITE_Y = 180;
// The add-hero list under the player's line once he is alone.
const float ADD_X = 100, ADD_Y = 118;
// Its prompt's row, and the roster under it (where Mira's line was); rows
// are found from 22 below a region's top.
const unsigned ADD_ROW[4] = {60, 94, 200, 124}, BELOW_ADD[4] = {10, 108, 230, 160};
// Opened, its second row: Talia; the closed list's line under its prompt.
const float TALIA_X = 120, TALIA_Y = 152;
const unsigned TALIA_ROW[4] = {90, 116, 200, 150}, LIST_LINE[2] = {80, 128};
// Back in the party: her line a line under the player's.
const unsigned HERO_ROW[4] = {30, 104, 200, 134};
// Gunnar's tunic standing in the world at the left, the invite button right
// of the name box, and the henchman's line under Talia's.
const float GUNNAR_X = 110, GUNNAR_Y = 545, INVITE_X = 198, INVITE_BUTTON_Y = 195, LINE = 20;
const unsigned HENCHMAN_ROW[4] = {30, 124, 200, 154};
// Mira's tunic in the world, right of Talia and left of the player's own,
// and the roster's fourth line.
const uint32_t TUNIC = 0x234263;
const unsigned MIRA_LEFT = 420, MIRA_RIGHT = 590, TUNIC_PIXELS = 150;
const unsigned FOURTH_ROW[4] = {30, 144, 200, 174};


using QmPartyForm = QmProgramTest;

// A live game button's blue (a dead button is grey).
bool LiveButton(uint32_t c) {
    const unsigned r = c >> 16 & 255, b = c & 255;
    return b > r + 35 && r > 58;
}

}  // namespace

TEST_F(QmPartyForm, TheLeaderKicksWithdrawsAndLeaves) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->FormingWorld();
    ASSERT_TRUE(WaitStep("world: forming")) << m_run.Log();

    // Five lines of the roster and the buttons' captions.
    const WindowShot formed = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && PartyTextRows(shot, WINDOW) >= 6 ? std::optional(true) : std::nullopt;
    });
    if (!formed.width)
        QmSave(QmCapture(m_window), "build/partyform-1-failed.png");
    ASSERT_TRUE(formed.width) << m_run.Log();
    QmSave(formed, "qm/main/tests/partyform/partyform-1-formed.png", true);
    const std::string log = m_run.Log();
    EXPECT_NE(log.find("invitation of party 41"), std::string::npos);
    EXPECT_NE(log.find("notice (kind 1) without text"), std::string::npos);

    m_player->Click(LINE_X, INVITE_Y);
    m_player->Click(KICK_X, BUTTON_Y);
    const bool cancelled = WaitStep("world: cancel 43");
    if (!cancelled)
        QmSave(QmCapture(m_window), "build/partyform-2-failed.png");
    ASSERT_TRUE(cancelled) << m_run.Log();
    m_player->Click(LINE_X, HENCHMAN_Y);
    m_player->Click(KICK_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: kick henchman 5")) << m_run.Log();
    m_player->Click(LINE_X, MIRA_Y);
    m_player->Click(KICK_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: kick player 8")) << m_run.Log();
    // The leader selecting himself: kicking sends nothing; leaving goes out
    // with the heroes' dismissal.
    m_player->Click(LINE_X, PLAYER_Y);
    m_player->Click(KICK_X, BUTTON_Y);
    m_player->Click(LEAVE_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: leave")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: kick hero 38")) << m_run.Log();
    EXPECT_EQ(m_run.Log().find("kick player 7"), std::string::npos);

    // Alone, the player brings the account's hero back from the list under
    // his line: its prompt, then Talia among the heroes.
    const WindowShot alone = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && PartyTextRows(shot, ADD_ROW) >= 1 && PartyTextRows(shot, BELOW_ADD) == 0
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!alone.width)
        QmSave(QmCapture(m_window), "build/partyform-3-failed.png");
    ASSERT_TRUE(alone.width) << m_run.Log();
    m_player->Click(ADD_X, ADD_Y);
    const WindowShot open = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && PartyTextRows(shot, TALIA_ROW) >= 1 ? std::optional(true) : std::nullopt;
    });
    if (!open.width)
        QmSave(QmCapture(m_window), "build/partyform-4-failed.png");
    ASSERT_TRUE(open.width) << m_run.Log();
    m_player->Click(TALIA_X, TALIA_Y);
    ASSERT_TRUE(WaitStep("world: add hero 1")) << m_run.Log();
    // Talia's line under the player's, the list closed and gone: the pool's
    // one hero is in the party.
    const WindowShot back = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && PartyTextRows(shot, HERO_ROW) >= 1 && PartyTextRows(shot, ADD_ROW) == 0 &&
                       PartyTextRows(shot, TALIA_ROW) == 0 &&
                       !PartyText(shot.Pixel(LIST_LINE[0], LIST_LINE[1])) &&
                       !PartyText(shot.Pixel(LIST_LINE[0] + 6, LIST_LINE[1]))
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!back.width)
        QmSave(QmCapture(m_window), "build/partyform-5-failed.png");
    ASSERT_TRUE(back.width) << m_run.Log();
    QmSave(back, "qm/main/tests/partyform/partyform-2-hero.png", true);

    // Gunnar selected in the world is the invite row's target: inviting him
    // brings the henchman back, his line under Talia's.
    m_player->Click(GUNNAR_X, GUNNAR_Y);
    // The invite button, dead without a target, comes alive with him.
    ASSERT_TRUE(WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && LiveButton(shot.Pixel((unsigned)INVITE_X - 20, (unsigned)INVITE_BUTTON_Y))
                   ? std::optional(true)
                   : std::nullopt;
    }).width) << m_run.Log();
    m_player->Click(INVITE_X, INVITE_BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: invite agent 5")) << m_run.Log();
    const WindowShot henchman = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && PartyTextRows(shot, HENCHMAN_ROW) >= 1 ? std::optional(true) : std::nullopt;
    });
    if (!henchman.width)
        QmSave(QmCapture(m_window), "build/partyform-6-failed.png");
    ASSERT_TRUE(henchman.width) << m_run.Log();
    QmSave(henchman, "qm/main/tests/partyform/partyform-3-henchman.png", true);

    // Mira's character selected in the world: inviting the player (0xa7)
    // brings her back, her line between Talia's and the henchman's.
    const WindowShot mira = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && QmFindColour(shot, TUNIC, MIRA_LEFT, MIRA_RIGHT).count > TUNIC_PIXELS ? std::optional(true)
                                                                                                  : std::nullopt;
    });
    ASSERT_TRUE(mira.width) << m_run.Log();
    const QmSpot tunic = QmFindColour(mira, TUNIC, MIRA_LEFT, MIRA_RIGHT);
    m_player->Click(tunic.x, tunic.y);
    // Another player selected: the view offers the trade with her.
    ASSERT_TRUE(m_run.WaitLog("GmView: the trade button for agent 4", QM_STEP_MS)) << m_run.Log();
    // The henchman's line moved the panel down; the button, dead while its
    // target joined, comes alive with hers.
    ASSERT_TRUE(WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && LiveButton(shot.Pixel((unsigned)INVITE_X - 20, (unsigned)(INVITE_BUTTON_Y + LINE)))
                   ? std::optional(true)
                   : std::nullopt;
    }).width) << m_run.Log();
    m_player->Click(INVITE_X, INVITE_BUTTON_Y + LINE);
    const bool invited = WaitStep("world: invite player 8");
    if (!invited)
        QmSave(QmCapture(m_window), "build/partyform-6-failed.png");
    ASSERT_TRUE(invited) << tunic.x << ", " << tunic.y << "\n" << m_run.Log();
    const WindowShot joined = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        // A member now, she is nobody to invite: the button is dead again.
        return shot.width && PartyTextRows(shot, FOURTH_ROW) >= 1 &&
                       !LiveButton(shot.Pixel((unsigned)INVITE_X - 20, (unsigned)(INVITE_BUTTON_Y + 2 * LINE)))
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!joined.width)
        QmSave(QmCapture(m_window), "build/partyform-7-failed.png");
    ASSERT_TRUE(joined.width) << m_run.Log();
    QmSave(joined, "qm/main/tests/partyform/partyform-4-player.png", true);
}
