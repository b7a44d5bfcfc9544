// The attributes window's attribute list in the program against the
// stand-ins: the stand-in game server gives the player five attributes and 6
// points; the list's page shows a row each with its buttons, and a click on
// an increase button raises the attribute at once, asks the server, whose
// answer keeps it. The titles page lists the four titles the server gives
// in their order, and a toggle asks the server to show a title, whose answer
// checks the rows of its tier. The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The page control's tabs along the bottom: the attribute list's, after the account's.
const float POINTS_TAB[2] = {232, 815};
// The rows' buttons, clear of their captions: the decrease buttons' column and the increase buttons',
// and the first row's upper part and the third's (attribute 1, at rank 0: no decrease button).
const unsigned DEC_X = 30, INC_X = 112, FIRST_ROW_Y = 851, THIRD_ROW_Y = 919;

// A button's flat grey face.
bool Face(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r == g && g == b && r >= 0x30 && r <= 0x90;
}

using QmAttribList = QmProgramTest;

}  // namespace

TEST_F(QmAttribList, TheListRaisesAnAttributeAtOnceAndTheServerAgrees) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->BuffWorld();
    ASSERT_TRUE(WaitStep("world: attributes")) << m_run.Log();
    m_player->Key('H');
    ASSERT_TRUE(m_run.WaitLog("Attributes: opened", QM_STEP_MS)) << m_run.Log();
    m_player->Click(POINTS_TAB[0], POINTS_TAB[1]);
    ASSERT_TRUE(m_run.WaitLog("Attributes: 5 attributes listed", QM_STEP_MS)) << m_run.Log();
    const WindowShot listed = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        if (!shot.width || !Face(shot.Pixel(DEC_X, FIRST_ROW_Y)) || !Face(shot.Pixel(INC_X, THIRD_ROW_Y)))
            return std::nullopt;
        return Face(shot.Pixel(DEC_X, THIRD_ROW_Y)) ? std::optional(false) : std::optional(true);
    });
    if (!listed.width)
        QmSave(QmCapture(m_window), "build/attributes-3-points-failed.png");
    ASSERT_TRUE(listed.width) << m_run.Log();

    // Rank 1 of attribute 1 costs 1 of the 6 points: the row has a decrease button at once.
    m_player->Click((float)INC_X, (float)THIRD_ROW_Y);
    ASSERT_TRUE(WaitStep("world: raise 1")) << m_run.Log();
    m_player->Move(640, 300);
    const WindowShot raised = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Face(shot.Pixel(DEC_X, THIRD_ROW_Y)) ? std::optional(true) : std::nullopt;
    });
    if (!raised.width)
        QmSave(QmCapture(m_window), "build/attributes-3-points-failed.png");
    ASSERT_TRUE(raised.width) << m_run.Log();
    QmSave(raised, "qm/main/tests/buffs/attributes-3-points.png", true);
}

namespace {

// The titles' tab, between the factions' and the account's, and the rows'
// toggles: the titles at their tier 3 (at the top tier first, then by rank),
// then the two alike at tier 2, the one that arrived first first.
const float TITLES_TAB[2] = {110, 815};
const unsigned TOGGLE_X = 33, TOGGLE_Y[] = {857, 893, 929, 965};

// A checked toggle's face.
bool Checked(uint32_t c) {
    return (c & 255) > 200 && (c >> 16 & 255) > 100 && (c >> 16 & 255) < 200;
}
bool Shows(const WindowShot& shot, bool tier3) {
    for (unsigned i = 0; i < 4; ++i)
        if (Checked(shot.Pixel(TOGGLE_X, TOGGLE_Y[i])) != (tier3 == (i < 2)))
            return false;
    return true;
}

}  // namespace

TEST_F(QmAttribList, TheTitlesPageListsTheTitlesAndAToggleAsksToShowOne) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->BuffWorld();
    ASSERT_TRUE(WaitStep("world: titles")) << m_run.Log();
    m_player->Key('H');
    ASSERT_TRUE(m_run.WaitLog("Attributes: opened", QM_STEP_MS)) << m_run.Log();
    m_player->Click(TITLES_TAB[0], TITLES_TAB[1]);
    ASSERT_TRUE(m_run.WaitLog("Titles: 4 titles listed", QM_STEP_MS)) << m_run.Log();
    EXPECT_TRUE(m_run.WaitLog("tier 4 of title 12 has no name", QM_STEP_MS)) << m_run.Log();
    // The player shows tier 2: the two titles at it are checked.
    const WindowShot listed = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Shows(shot, false) ? std::optional(true) : std::nullopt;
    });
    if (!listed.width)
        QmSave(QmCapture(m_window), "build/attributes-4-titles-failed.png");
    ASSERT_TRUE(listed.width) << m_run.Log();
    QmSave(listed, "qm/main/tests/buffs/attributes-4-titles.png", true);

    // The top title's toggle asks to show it; the server's answer (tier 3) checks the rows at tier 3.
    m_player->Click((float)TOGGLE_X, (float)TOGGLE_Y[0]);
    ASSERT_TRUE(WaitStep("world: display title 20")) << m_run.Log();
    m_player->Move(640, 300);
    const WindowShot shown = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Shows(shot, true) ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(shown.width) << m_run.Log();
}
