// The world map window in the program against the stand-ins: opened with its
// key once the stand-in game server has given the player an explored field
// and explored the cells around the player's place, it shows the world map
// around the player: black where nothing is explored, the chunk images (the
// generated map's picture on the grey of the chunk) inside the explored
// cells, faded at their edge. The wheel zooms (two notches double the map),
// a drag pans, and when the player walks the view follows again. The
// pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The parchment where nothing is explored: black.
bool Unexplored(uint32_t c) {
    return R(c) < 6 && G(c) < 6 && B(c) < 6;
}
// The explored chunk images: the grey around the map's picture (40, 40, 40)
// and the picture's ground, faded towards black at the explored edge.
bool Explored(uint32_t c) {
    return !Unexplored(c) && R(c) < 200 && G(c) < 200 && B(c) < 200;
}

// The map view: the box of the black parchment, the explored area inside it.
struct MapLook {
    QmBox view, explored;
};
MapLook Look(const WindowShot& shot) {
    const unsigned all[4] = {0, 0, shot.width, shot.height};
    MapLook look;
    look.view = BoxOf(all, [&](unsigned x, unsigned y) { return Unexplored(shot.Pixel(x, y)); });
    if (look.view.count < 20000)
        return look;
    // Only inside the view, and away from its border.
    const unsigned inner[4] = {look.view.x0 + 8, look.view.y0 + 8, look.view.x1 - 8, look.view.y1 - 8};
    look.explored = BoxOf(inner, [&](unsigned x, unsigned y) { return Explored(shot.Pixel(x, y)); });
    return look;
}
float Width(const QmBox& b) {
    return b.count ? (float)(b.x1 - b.x0) : 0;
}

using QmWorldMap = QmProgramTest;

}  // namespace

TEST_F(QmWorldMap, ShowsTheExploredWorldAroundThePlayerZoomsPansAndFollows) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->WorldMapWorld();
    ASSERT_TRUE(WaitStep("world map: field")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world map: cell 16 7")) << "the player's place" << m_run.Log();
    m_player->Key('U');
    ASSERT_TRUE(m_run.WaitLog("MapWindow: opened, world map, map (480, 200, 544, 264), zoom 1.0", QM_STEP_MS))
        << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("MapWindow: 2 chunks built", QM_STEP_MS)) << "the two chunks the map lies across"
                                                                          << m_run.Log();

    // The explored cells around the player: 3 x 3 cells of 32 units, faded
    // at their edge, in the middle of the view.
    MapLook around;
    const WindowShot open = Wait("build/worldmap-1-around-failed.png", [&](const WindowShot& s) {
        around = Look(s);
        return Width(around.explored) > 50 && Width(around.explored) < 120;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/worldmap/worldmap-1-around.png", true);
    EXPECT_NEAR(around.explored.MidX(), around.view.MidX(), 20) << "the view follows the player";
    EXPECT_NEAR(around.explored.MidY(), around.view.MidY(), 20);

    // Two notches of the wheel: zoom 2, the explored area twice as wide.
    m_player->Wheel(around.view.MidX(), around.view.MidY(), 2);
    ASSERT_TRUE(m_run.WaitLog("MapWindow: zoom 2.0", QM_STEP_MS)) << m_run.Log();
    MapLook zoomed;
    const WindowShot closer = Wait("build/worldmap-2-zoomed-failed.png", [&](const WindowShot& s) {
        zoomed = Look(s);
        const float ratio = Width(zoomed.explored) / Width(around.explored);
        return ratio > 1.7f && ratio < 2.3f;
    });
    ASSERT_TRUE(closer.width) << m_run.Log();
    QmSave(closer, "qm/main/tests/worldmap/worldmap-2-zoomed.png", true);

    // A drag to the left carries the map with the pointer.
    const float DRAG = 80;
    m_player->Drag(zoomed.view.MidX() + DRAG / 2, zoomed.view.MidY(), zoomed.view.MidX() - DRAG / 2,
                   zoomed.view.MidY());
    ASSERT_TRUE(m_run.WaitLog("MapWindow: dragged to", QM_STEP_MS)) << m_run.Log();
    MapLook panned;
    const WindowShot moved = Wait("build/worldmap-3-panned-failed.png", [&](const WindowShot& s) {
        panned = Look(s);
        return std::abs(panned.explored.MidX() - (zoomed.explored.MidX() - DRAG)) < 15;
    });
    ASSERT_TRUE(moved.width) << m_run.Log();
    QmSave(moved, "qm/main/tests/worldmap/worldmap-3-panned.png", true);

    // The player walks: the view takes the player back to its middle.
    m_player->Hold('W', true);
    ASSERT_TRUE(m_run.WaitLog("MapWindow: following the player", QM_STEP_MS)) << m_run.Log();
    m_player->Hold('W', false);
    MapLook followed;
    const WindowShot back = Wait("build/worldmap-4-followed-failed.png", [&](const WindowShot& s) {
        followed = Look(s);
        return std::abs(followed.explored.MidX() - followed.view.MidX()) < 25;
    });
    ASSERT_TRUE(back.width) << m_run.Log();
    QmSave(back, "qm/main/tests/worldmap/worldmap-4-followed.png", true);
}
