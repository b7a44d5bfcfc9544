// Gathering a party in an outpost in the program against the stand-ins: the
// player leads a party of one, invited by Odo's party and Ysolde's. In the
// join panel under the roster, Ysolde's invitation is declined (0xa5) and
// Odo's accepted (0xa3): his party's players join the roster, the panel
// goes. The mode switch asks for the other mode (0xa2), the ready switch
// readies (0xb6), and the start button, the party short of the mission's
// eight, asks first in the short-party dialog, whose confirmation sends the
// start (0xac with 1); a name typed in the invite row is invited (0xa8).
// The stand-in refuses the start and offers a redirect instead: the redirect
// panel's button takes the party there (0xae), after which the server names
// the missions to choose from (0x3e0), which open the mission selection:
// the ford's row chosen and confirmed sends its travel (0xad), which the
// stand-in refuses, and the start button is free again. Odo calls the
// standing figure as the party's target (0x3e1): the assist button on his
// line selects it and the invite button invites it (0xa6). The party
// search button under the start button opens the party search. The invitations show their parties'
// sizes, a party of one none. The pictures of the invitations, the formed
// party, of the dialog, of the redirect panel, of the mission selection and
// of Odo's assist button are kept beside this test.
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
// upper left of the 1280 x 1024 window: the kick button under the caption,
// the roster (its lines 20 high from y 90), then the forming panel: the
// invite row, the mode buttons, the ready and start buttons, and the join
// panel's invitations (Odo's, Ysolde's) over its accept and decline buttons.
// Each player more in the roster moves the panel a line down.
const unsigned ROSTER[4] = {10, 68, 230, 155};
const float EDIT_X = 100, EDIT_Y = 176;
const float NORMAL_X = 70, HARD_X = 136, MODE_Y = 202, READY_X = 70, START_X = 170, START_Y = 228, SEARCH_Y = 254;
const float LINE_X = 70, YSOLDE_Y = 298, ACCEPT_X = 85, DECLINE_X = 182, ANSWER_Y = 320, ANSWER_AFTER_Y = 300;
// The invitations' sizes at the right of their rows: Odo's party of two,
// Ysolde's of one (none shown).
// Odo's line, the second of the roster, with his assist button at its
// right end; the invite button right of the name box.
const float ASSIST_X = 206, ODO_LINE_Y = 128, INVITE_X = 198;
const unsigned COUNT_X0 = 190, COUNT_X1 = 224, ODO_ROW_Y = 270, YSOLDE_ROW_Y = 290;
const float JOINED = 2 * 20;
// The dialog's buttons and the empty foot of its text.
const float YES_X = 600, NO_X = 720, DIALOG_BUTTON_Y = 557;
const unsigned DIALOG_TEXT_X = 560, DIALOG_TEXT_Y = 515;
// The redirect panel in the middle of the window under the HUD's top: the
// leader's button under its text.
const float REDIRECT_X = 605, REDIRECT_Y = 432;  // left of the caption
const unsigned REDIRECT_TEXT[4] = {530, 380, 750, 420};  // rows are found from 22 below the top

// The mission selection at the lower left under the party window: the rows
// of the two missions under the random one (100 high from y 452), their
// pictures at the left; the forces' panel's mission name under the list, whose end only "Random Mission"
// reaches; the OK button at the foot.
const unsigned PICTURE_X = 60, MISSION_ROW_Y[2] = {630, 730};
const float ROW_X = 300, OK_X = 320, OK_Y = 990;
const unsigned FOE_NAME_END[4] = {85, 828, 104, 846};

using QmPartyForm2 = QmProgramTest;

// A live game button's blue (the window's own is darker, a dead button grey).
bool ButtonFace(uint32_t c) {
    const unsigned r = c >> 16 & 255, b = c & 255;
    return b > r + 35 && r > 58;
}
// The assist button's amber face.
bool Amber(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r > 150 && g > 90 && g < 190 && b < 80;
}
// A picture the archive lacks.
bool Magenta(uint32_t c) {
    return (c & 0xffffff) == 0xff00ff;
}
bool Black(uint32_t c) {
    return (c & 0xffffff) == 0;
}

void Probe(HWND window, const char name[]) {
    QmSave(QmCapture(window), (std::string("build/partyform2-") + name + ".png").c_str());
}

}  // namespace

TEST_F(QmPartyForm2, TheLeaderAcceptsSwitchesReadiesAndStarts) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->GatheringWorld();
    ASSERT_TRUE(WaitStep("world: gathering")) << m_run.Log();
    const WindowShot invited = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && ButtonFace(shot.Pixel((unsigned)ACCEPT_X, (unsigned)ANSWER_Y)) ? std::optional(true)
                                                                                              : std::nullopt;
    });
    if (!invited.width)
        Probe(m_window, "0-failed");
    ASSERT_TRUE(invited.width) << m_run.Log();
    EXPECT_NE(m_run.Log().find("notice (kind 1) without text"), std::string::npos);
    const auto lit = [&](unsigned y0) {
        unsigned n = 0;
        // The count's thin strokes are dimmer than a name's.
        for (unsigned y = y0; y < y0 + 16; ++y)
            for (unsigned x = COUNT_X0; x < COUNT_X1; ++x) {
                const uint32_t c = invited.Pixel(x, y);
                n += (c >> 16 & 255) + (c >> 8 & 255) + (c & 255) > 300;
            }
        return n;
    };
    EXPECT_GT(lit(ODO_ROW_Y), 8u);
    EXPECT_LT(lit(YSOLDE_ROW_Y), 3u);
    QmSave(invited, "qm/main/tests/partyform2/partyform2-4-invitations.png", true);

    m_player->Click(HARD_X, MODE_Y);
    ASSERT_TRUE(WaitStep("world: mode 1")) << m_run.Log();
    m_player->Click(READY_X, START_Y);
    ASSERT_TRUE(WaitStep("world: ready 1")) << m_run.Log();
    m_player->Click(LINE_X, YSOLDE_Y);
    m_player->Click(DECLINE_X, ANSWER_Y);
    ASSERT_TRUE(WaitStep("world: decline 44")) << m_run.Log();
    // Odo's invitation alone, selected: the buttons one line higher.
    const WindowShot one = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && ButtonFace(shot.Pixel((unsigned)ACCEPT_X, (unsigned)ANSWER_AFTER_Y)) ? std::optional(true)
                                                                                                  : std::nullopt;
    });
    ASSERT_TRUE(one.width) << m_run.Log();
    m_player->Click(ACCEPT_X, ANSWER_AFTER_Y);
    ASSERT_TRUE(WaitStep("world: accept 41")) << m_run.Log();

    // Three players in the roster, the party in the other mode (its button
    // the one not live), the join panel gone under the ready and start row.
    const auto at = [](const WindowShot& shot, float x, float y) { return ButtonFace(shot.Pixel((unsigned)x, (unsigned)y)); };
    const WindowShot formed = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && PartyTextRows(shot, ROSTER) >= 3 && at(shot, NORMAL_X - 20, MODE_Y + JOINED) &&
                       !at(shot, HARD_X - 20, MODE_Y + JOINED) && at(shot, START_X - 30, START_Y + JOINED) &&
                       !Black(shot.Pixel((unsigned)(ACCEPT_X - 30), (unsigned)(START_Y + JOINED + 24)))
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!formed.width)
        Probe(m_window, "1-failed");
    ASSERT_TRUE(formed.width) << m_run.Log();
    QmSave(formed, "qm/main/tests/partyform2/partyform2-1-formed.png", true);

    m_player->Click(START_X, START_Y + JOINED);
    // The short-party dialog in the middle of the window, its text above its
    // two buttons: sent nothing yet.
    const WindowShot asked = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && at(shot, YES_X, DIALOG_BUTTON_Y) && at(shot, NO_X, DIALOG_BUTTON_Y) &&
                       Black(shot.Pixel(DIALOG_TEXT_X, DIALOG_TEXT_Y))
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!asked.width)
        Probe(m_window, "2-failed");
    ASSERT_TRUE(asked.width) << m_run.Log();
    QmSave(asked, "qm/main/tests/partyform2/partyform2-2-asked.png", true);
    EXPECT_EQ(m_run.Log().find("start 1"), std::string::npos);

    // Confirmed: the start goes out; the stand-in refuses it, and the start
    // button is live again.
    m_player->Click(YES_X, DIALOG_BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: start 1")) << m_run.Log();
    const WindowShot again = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && !at(shot, YES_X, DIALOG_BUTTON_Y) && at(shot, START_X - 30, START_Y + JOINED)
                   ? std::optional(true)
                   : std::nullopt;
    });
    ASSERT_TRUE(again.width) << m_run.Log();

    // The redirect offered with the refusal: the panel's text over its button.
    const WindowShot offered = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && at(shot, REDIRECT_X, REDIRECT_Y) && PartyTextRows(shot, REDIRECT_TEXT) >= 1
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!offered.width)
        Probe(m_window, "3-failed");
    ASSERT_TRUE(offered.width) << m_run.Log();
    QmSave(offered, "qm/main/tests/partyform2/partyform2-3-redirect.png", true);
    m_player->Click(REDIRECT_X, REDIRECT_Y);
    ASSERT_TRUE(WaitStep("world: redirect")) << m_run.Log();
    // The missions named next open the mission selection: the random row
    // over the two missions' rows, each with its picture (none in the
    // archive: the stand-in colour), over the forces' panel and the buttons;
    // the start button waits meanwhile.
    ASSERT_TRUE(m_run.WaitLog("SelectMission: 2 missions offered", QM_STEP_MS)) << m_run.Log();
    const WindowShot select = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Magenta(shot.Pixel(PICTURE_X, MISSION_ROW_Y[0])) &&
                       Magenta(shot.Pixel(PICTURE_X, MISSION_ROW_Y[1])) && !at(shot, START_X - 30, START_Y + JOINED)
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!select.width)
        Probe(m_window, "6-failed");
    ASSERT_TRUE(select.width) << m_run.Log();
    // The random row starts selected; with the ford's row chosen the
    // forces' panel names the ford in place of the random pick. OK sends
    // its travel with the one option's value.
    m_player->Click(ROW_X, (float)MISSION_ROW_Y[1]);
    const auto nameEnd = [](const WindowShot& shot) {
        unsigned n = 0;
        for (unsigned y = FOE_NAME_END[1]; y < FOE_NAME_END[3]; ++y)
            for (unsigned x = FOE_NAME_END[0]; x < FOE_NAME_END[2]; ++x) {
                const uint32_t c = shot.Pixel(x, y);
                n += (c >> 16 & 255) + (c >> 8 & 255) + (c & 255) > 300;
            }
        return n;
    };
    EXPECT_GT(nameEnd(select), 3u);
    const WindowShot chosen = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && nameEnd(shot) == 0 && Magenta(shot.Pixel(PICTURE_X, MISSION_ROW_Y[1]))
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!chosen.width)
        Probe(m_window, "6-failed");
    ASSERT_TRUE(chosen.width) << m_run.Log();
    QmSave(chosen, "qm/main/tests/partyform2/partyform2-6-select.png", true);
    // The chosen row stands in the selection's gold frame, the row above it
    // not (the names' lettering is gold too, in both rows alike).
    const auto gold = [&](unsigned y0, unsigned y1) {
        unsigned n = 0;
        for (unsigned y = y0; y < y1; ++y)
            for (unsigned x = 20; x < 460; ++x)
                n += R(chosen.Pixel(x, y)) > 150 && R(chosen.Pixel(x, y)) > B(chosen.Pixel(x, y)) + 100;
        return n;
    };
    EXPECT_GT(gold(MISSION_ROW_Y[1] - 85, MISSION_ROW_Y[1] + 28), 800u) << "the chosen mission has no frame";
    EXPECT_LT(gold(MISSION_ROW_Y[0] - 70, MISSION_ROW_Y[0] + 10), 400u);
    m_player->Click(OK_X, OK_Y);
    ASSERT_TRUE(WaitStep("world: travel 4 7")) << m_run.Log();
    // Refused: the dialog gone, the start button is live again.
    const WindowShot free = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && at(shot, START_X - 30, START_Y + JOINED) &&
                       !Magenta(shot.Pixel(PICTURE_X, MISSION_ROW_Y[0]))
                   ? std::optional(true)
                   : std::nullopt;
    });
    ASSERT_TRUE(free.width) << m_run.Log();

    // Odo called the standing figure as the party's target: the assist
    // button on his line selects it, and the invite row invites it (0xa6).
    const WindowShot called = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Amber(shot.Pixel((unsigned)ASSIST_X, (unsigned)ODO_LINE_Y)) &&
                       !Amber(shot.Pixel((unsigned)ASSIST_X, (unsigned)(ODO_LINE_Y + 20)))
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!called.width)
        Probe(m_window, "5-failed");
    ASSERT_TRUE(called.width) << m_run.Log();
    QmSave(called, "qm/main/tests/partyform2/partyform2-5-assist.png", true);
    m_player->Click(ASSIST_X, ODO_LINE_Y);
    const WindowShot targeted = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && at(shot, INVITE_X, EDIT_Y + JOINED) ? std::optional(true) : std::nullopt;
    });
    if (!targeted.width)
        Probe(m_window, "6-failed");
    ASSERT_TRUE(targeted.width) << m_run.Log();
    m_player->Click(INVITE_X, EDIT_Y + JOINED);
    ASSERT_TRUE(WaitStep("world: invite agent 2")) << m_run.Log();

    // A name typed in the invite row goes out with Enter; Mira accepts. The
    // invite row sends once a second at most.
    Sleep(1100);
    m_player->Click(EDIT_X, EDIT_Y + JOINED);
    m_player->Type(L"Mira Vale");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: invite Mira Vale")) << m_run.Log();

    // The party search button under the start button, a line lower with
    // Mira in the roster, opens the search.
    m_player->Click(START_X, SEARCH_Y + JOINED + 20);
    ASSERT_TRUE(m_run.WaitLog("PartySearch: open on page 0", QM_STEP_MS)) << m_run.Log();
}
