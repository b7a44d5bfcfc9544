// The deck builder in the program against the stand-ins: in the outpost a
// click on the HUD skill bar opens it, its skill list shows the skills the
// stand-in game server says the player owns, the elite one's name in gold.
// A skill dragged from the list onto the HUD bar is placed there, its
// request kept and answered by the stand-in. The pictures are kept beside
// this test.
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
// The list's row of the second copy of the skill owned twice (Stone Ward),
// its icon's middle, and the HUD slot it is dragged to.
const float WARD_ROW[2] = {55, 764};  // below the template entries
const unsigned DROP_SLOT = 3, SLOT = 50;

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

using QmDeckBuilder = QmProgramTest;

}  // namespace

TEST_F(QmDeckBuilder, ItOpensFromTheBarWithTheOwnedSkills) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot outpost = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && IconColour(shot.Pixel(BAR_LEFT + 12, BAR_TOP + 12), 0xC83C28) ? std::optional(true)
                                                                                       : std::nullopt;
    });
    ASSERT_TRUE(outpost.width) << m_run.Log();

    // A click on the bar in the outpost opens the deck builder.
    m_player->Click((float)BAR_LEFT + 25, (float)BAR_TOP + 25);
    const WindowShot open = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return EliteName(shot) ? std::optional(true) : std::nullopt;
    });
    if (!open.width)
        QmSave(QmCapture(m_window), "build/deckbuilder-1-open-failed.png");
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/deckbuilder/deckbuilder-1-open.png", true);

    // The skill owned twice, dragged onto the HUD bar's fourth slot: its
    // second copy goes there, and the stand-in answers with the bar it keeps.
    const float dropX = (float)(BAR_LEFT + DROP_SLOT * SLOT + SLOT / 2), dropY = (float)BAR_TOP + 25;
    m_player->Drag(WARD_ROW[0], WARD_ROW[1], dropX, dropY);
    ASSERT_TRUE(WaitStep("world: skill bar set")) << m_run.Log();
    const WindowShot placed = Wait("build/deckbuilder-2-placed-failed.png", [](const WindowShot& shot) {
        const unsigned ward = BAR_LEFT + SLOT + 12, drop = BAR_LEFT + DROP_SLOT * SLOT + 12;
        return Near(shot.Pixel(drop, BAR_TOP + 12), shot.Pixel(ward, BAR_TOP + 12), 8) &&
               !Near(shot.Pixel(drop, BAR_TOP + 12), shot.Pixel(drop + SLOT, BAR_TOP + 12), 8);
    });
    ASSERT_TRUE(placed.width) << m_run.Log();
    QmSave(placed, "qm/main/tests/deckbuilder/deckbuilder-2-placed.png", true);
}
