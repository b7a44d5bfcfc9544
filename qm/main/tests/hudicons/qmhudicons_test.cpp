// The start menu's HUD icons in the program against the stand-ins: the
// player opens the start menu at the lower right, drags its Help item out
// onto the world (its icon at the pointer, the cursor telling whether what
// lies beneath takes it), and the item's icon stands where it
// was dropped; the
// stand-in game server then sends the player to the map again, and the HUD
// built anew has the icon back at its place, where a click opens the item
// and a drop on the start menu's button takes it off. The pictures are kept
// beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The start menu's button 84 x 21 at 10 from the window's lower right; the
// Help item is the lowest but two of its list.
const float MENU_BUTTON[2] = {1280 - 10 - 42, 1024 - 10 - 4};
const float HELP_ITEM[2] = {1130, 944};
// Where the item is dropped: the icon's 24 x 24 frame is centred on it, its
// art (27 wide, drawn 3 below the frame) centred 2 right and 3 below.
const float DROP[2] = {560, 400};
const float ICON_MIDDLE[2] = {DROP[0] + 2, DROP[1] + 3};
const unsigned AROUND[4] = {520, 360, 600, 440};  // x0, y0, x1, y1
// Above the button, right-aligned to it: where its list stands.
const unsigned LIST[4] = {1100, 700, 1265, 985};
// The compass's disc at the upper right, the minimap's pattern in it once the game view is up.
const unsigned COMPASS[4] = {1140, 50, 1230, 140};

// The Help item's icon group: a crimson rose (its normal state, or lighter
// under the mouse).
bool Rose(uint32_t c) {
    return R(c) > 170 && G(c) < 70 && B(c) > 60 && B(c) < 140;
}
bool Pattern(uint32_t c) {
    return Near(c, 0x242C34) || Near(c, 0x1C222A);
}
// The usable items' labels on the list's black.
bool Label(uint32_t c) {
    return R(c) > 200 && G(c) > 190 && B(c) > 130 && B(c) < 215;
}
bool Black(uint32_t c) {
    return R(c) < 8 && G(c) < 8 && B(c) < 8;
}
template <class Pass>
unsigned Count(const WindowShot& shot, const unsigned area[4], Pass pass) {
    return BoxOf(area, [&](unsigned x, unsigned y) { return pass(shot.Pixel(x, y)); }).count;
}
QmBox RoseBox(const WindowShot& shot) {
    return BoxOf(AROUND, [&](unsigned x, unsigned y) { return Rose(shot.Pixel(x, y)); });
}
// The icon's art: a square of 20 or so rose pixels each way, about the drop.
bool IconAtDrop(const WindowShot& shot) {
    const QmBox box = RoseBox(shot);
    return box.count > 200 && box.x1 - box.x0 < 32 && box.y1 - box.y0 < 28 &&
           std::abs(box.MidX() - ICON_MIDDLE[0]) <= 4 && std::abs(box.MidY() - ICON_MIDDLE[1]) <= 4;
}

using QmHudIcons = QmProgramTest;

}  // namespace

TEST_F(QmHudIcons, AnIconDraggedToTheHudIsThereAfterTheMapIsEnteredAgain) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot world = Wait("build/hudicons-0-world-failed.png", [](const WindowShot& s) {
        return Count(s, COMPASS, Pattern) > 4000;
    });
    ASSERT_TRUE(world.width) << m_run.Log();
    EXPECT_LT(RoseBox(world).count, 20u) << "nothing of the icon's colour there before";

    m_player->Click(MENU_BUTTON[0], MENU_BUTTON[1]);
    const WindowShot open = Wait("build/hudicons-1-menu-failed.png", [](const WindowShot& s) {
        return Count(s, LIST, Black) > 30000 && Count(s, LIST, Label) > 300;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    // Taken out of the list, the item's icon follows the pointer, its middle
    // on the pointer; the cursor is the plain pointer over the
    // list, which takes no drop, and the drop cursor over the world.
    m_player->Press(HELP_ITEM[0], HELP_ITEM[1], true);
    const unsigned STEPS = 8;
    for (unsigned i = 1; i <= STEPS; ++i) {
        const float t = (float)i / STEPS;
        m_player->Move(HELP_ITEM[0] + (DROP[0] - HELP_ITEM[0]) * t, HELP_ITEM[1] + (DROP[1] - HELP_ITEM[1]) * t);
        Sleep(100);
    }
    ASSERT_TRUE(m_run.WaitLog("StartMenu: drag cursor 0x1002472", QM_STEP_MS)) << m_run.Log();
    const WindowShot dragging = Wait("build/hudicons-0-dragging-failed.png", [&](const WindowShot& s) {
        const QmBox box = RoseBox(s);
        return box.count > 200 && std::abs(box.MidX() - DROP[0]) <= 6 && std::abs(box.MidY() - DROP[1]) <= 6;
    });
    ASSERT_TRUE(dragging.width) << "the icon at the pointer\n" << m_run.Log();
    QmSave(dragging, "qm/main/tests/hudicons/hudicons-0-dragging.png", true);
    m_player->Press(DROP[0], DROP[1], false);
    ASSERT_TRUE(m_run.WaitLog("StartMenu: icon of item 6 placed", QM_STEP_MS)) << m_run.Log();
    {
        const std::string cursors = QmLogLinesWith(m_run.Log(), "StartMenu: drag cursor");
        ASSERT_NE(cursors.find("0x10023FC"), std::string::npos) << cursors;
        EXPECT_LT(cursors.find("0x10023FC"), cursors.find("0x1002472")) << "the pointer over the list first" << cursors;
    }
    m_player->Move(640, 200);  // off the icon: its normal state
    const WindowShot placed = Wait("build/hudicons-1-placed-failed.png", [](const WindowShot& s) {
        return IconAtDrop(s) && Count(s, LIST, Black) < 20000;
    });
    ASSERT_TRUE(placed.width) << "the icon where it was dropped, the list closed\n" << m_run.Log();
    QmSave(placed, "qm/main/tests/hudicons/hudicons-1-placed.png", true);
    EXPECT_EQ(QmLogLinesWith(m_run.Log(), "GmView: start menu item 6 chosen"), "") << "the drop chose nothing";

    // Sent to the map again: the game view and its HUD are made anew.
    m_servers->RedirectWorld();
    ASSERT_TRUE(m_run.WaitLog("Client: map left for the next one", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Game: map left (game view none)", QM_STEP_MS)) << m_run.Log();
    const auto readyCount = [&] {
        const std::string lines = QmLogLinesWith(m_run.Log(), "Client: the player's agent 1 is ready");
        return (unsigned)std::count(lines.begin(), lines.end(), '\n');
    };
    for (const DWORD start = GetTickCount(); readyCount() < 2 && GetTickCount() - start < QM_STEP_MS;)
        Sleep(50);
    ASSERT_EQ(readyCount(), 2u) << m_run.Log();
    const WindowShot again = Wait("build/hudicons-2-again-failed.png", [](const WindowShot& s) {
        return Count(s, COMPASS, Pattern) > 4000 && IconAtDrop(s);
    });
    ASSERT_TRUE(again.width) << "the icon back at its place\n" << m_run.Log();
    QmSave(again, "qm/main/tests/hudicons/hudicons-2-again.png", true);

    // A click on the icon opens its item; dropped on the start menu's button,
    // the icon goes and its place is forgotten.
    m_player->Click(DROP[0], DROP[1]);
    ASSERT_TRUE(m_run.WaitLog("HelpGuide: opened", QM_STEP_MS)) << m_run.Log();
    m_player->Drag(DROP[0], DROP[1], MENU_BUTTON[0], MENU_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("StartMenu: icon of item 6 removed", QM_STEP_MS)) << m_run.Log();
    m_player->Move(640, 200);
    const WindowShot gone = Wait("build/hudicons-3-gone-failed.png", [](const WindowShot& s) {
        return RoseBox(s).count < 20;
    });
    ASSERT_TRUE(gone.width) << "the icon gone\n" << m_run.Log();
    const std::string placedLines = QmLogLinesWith(m_run.Log(), "StartMenu: icon of item 6 placed");
    EXPECT_EQ(std::count(placedLines.begin(), placedLines.end(), '\n'), 1) << "not placed again by the drop on the button";
}
