// The world map window in the program against the stand-ins: opened with its
// key once the stand-in game server has given the player an explored field
// and explored the cells around the player's place, it shows the world map
// around the player: black where nothing is explored, the chunk images (the
// generated map's picture on the grey of the chunk) inside the explored
// cells, faded at their edge, with the stand-in's map markers where they
// are explored or shown regardless; the pointer over one shows its tip.
// The wheel zooms (two notches double the map),
// a drag pans, and when the player walks the view follows again. The
// pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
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
// The generated map's picture on the chunk images: its ground and deck,
// not the chunk's grey around it nor the player's gold arrow.
bool Picture(uint32_t c) {
    return G(c) > 50 && R(c) < 225;
}

// Where the player stands on the world map, and the middle of the map's picture.
const float PLAYER[2] = {537.1f, 249.7f}, PICTURE[2] = {512, 232};
// The stand-in's inn and beacon markers (world-map units), their icons'
// red roof and orange flame. The beacon stands level with the map's picture,
// so that its filtered edge leaves the picture's height alone.
const float INN[2] = {520, 250}, BEACON[2] = {600, 232};
bool InnRoof(uint32_t c) {
    return R(c) > 170 && G(c) < 90 && B(c) < 90;
}
bool Flame(uint32_t c) {
    return R(c) > 200 && G(c) > 100 && G(c) < 180 && B(c) < 80;
}

// The map view: the frame's client area, the black parchment's rows that
// run 300 pixels and more below the world's black sky; and the map's picture
// inside it (the player's arrow may lie over its east edge, so its west edge
// and its height are read).
struct MapLook {
    QmBox view, picture;
};
// The view is found in the first picture, where little of it is explored,
// and kept: the window does not move.
MapLook Look(const WindowShot& shot, const QmBox* view = nullptr) {
    const unsigned SKY = 300, RUN = 300;
    MapLook look;
    if (view)
        look.view = *view;
    for (unsigned y = SKY; !view && y < shot.height; ++y) {
        unsigned run = 0, best = 0, start = 0;
        for (unsigned x = 0; x < shot.width; ++x) {
            run = Unexplored(shot.Pixel(x, y)) ? run + 1 : 0;
            if (run > best)
                best = run, start = x + 1 - run;
        }
        if (best >= RUN) {
            look.view.Add(start, y);
            look.view.Add(start + best - 1, y);
        }
    }
    if (!look.view.count)
        return look;
    const unsigned inner[4] = {look.view.x0 + 4, look.view.y0 + 4, look.view.x1 - 4, look.view.y1 - 4};
    look.picture = BoxOf(inner, [&](unsigned x, unsigned y) { return Picture(shot.Pixel(x, y)); });
    return look;
}
float Height(const QmBox& b) {
    return b.count ? (float)(b.y1 - b.y0 + 1) : 0;
}
float Left(const QmBox& b) {
    return (float)b.x0;
}

using QmWorldMap = QmProgramTest;

}  // namespace

TEST_F(QmWorldMap, ShowsTheExploredWorldAroundThePlayerZoomsPansAndFollows) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->WorldMapWorld();
    ASSERT_TRUE(WaitStep("world: explored field")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: explored cell 16 7")) << "the player's place" << m_run.Log();
    ASSERT_TRUE(WaitStep("world: marker 3")) << m_run.Log();
    m_player->Key('U');
    ASSERT_TRUE(m_run.WaitLog("MapWindow: opened, world map, map (480, 200, 544, 264), zoom 1.0", QM_STEP_MS))
        << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("MapWindow: 2 chunks built", QM_STEP_MS)) << "the two chunks the map lies across"
                                                                          << m_run.Log();
    // The stand-in's three markers share a page: the inn explored, the stone
    // in a cell not explored, the beacon shown without exploration.
    ASSERT_TRUE(m_run.WaitLog("MapWindow: 1 marker pages", QM_STEP_MS)) << m_run.Log();
    const std::string log = m_run.Log();
    EXPECT_NE(log.find("MapWindow: marker 1 in slot 0, shown"), std::string::npos) << log;
    EXPECT_NE(log.find("MapWindow: marker 2 in slot 1, hidden"), std::string::npos);
    EXPECT_NE(log.find("MapWindow: marker 3 in slot 2, shown"), std::string::npos);

    // The view centred on the player, one world-map unit a pixel: the map's
    // picture (64 units a side) north-west of the player, and the explored
    // cells' edge: the chunk's grey shows one cell east of the player's
    // cell, black two cells further.
    MapLook around;
    const auto atIn = [](const MapLook& look, const WindowShot& s, float x, float y) {
        return s.Pixel((unsigned)(look.view.MidX() + x - PLAYER[0]), (unsigned)(look.view.MidY() + y - PLAYER[1]));
    };
    const WindowShot open = Wait("build/worldmap-1-around-failed.png", [&](const WindowShot& s) {
        around = Look(s);
        return Height(around.picture) > 58 && Height(around.picture) < 70 && around.view.count &&
               InnRoof(atIn(around, s, INN[0], INN[1] - 6)) && Flame(atIn(around, s, BEACON[0], BEACON[1] - 4));
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/worldmap/worldmap-1-around.png", true);
    EXPECT_NEAR(Left(around.picture), around.view.MidX() + PICTURE[0] - 32 - PLAYER[0], 6) << "the view follows the player";
    EXPECT_NEAR(around.picture.MidY(), around.view.MidY() + PICTURE[1] - PLAYER[1], 6);
    const auto at = [&](const WindowShot& s, float x, float y) {
        return s.Pixel((unsigned)(around.view.MidX() + x - PLAYER[0]), (unsigned)(around.view.MidY() + y - PLAYER[1]));
    };
    EXPECT_FALSE(Unexplored(at(open, 17.5f * 32, 7.5f * 32))) << "an explored cell";
    EXPECT_TRUE(Unexplored(at(open, 19.5f * 32, 7.5f * 32))) << "past the explored cells' fade, the stone unseen";

    // The pointer over the inn finds it and gives the window its tip.
    const float innX = around.view.MidX() + INN[0] - PLAYER[0], innY = around.view.MidY() + INN[1] - PLAYER[1];
    m_player->Move(innX, innY);
    ASSERT_TRUE(m_run.WaitLog("MapWindow: marker 1 tip", QM_STEP_MS)) << m_run.Log();
    // The tip's text below and right of the pointer (the window's top less
    // the tip's 32 units), light over the dark map there.
    const auto light = [](uint32_t c) { return R(c) > 150 && G(c) > 150 && B(c) > 150; };
    const auto tipLit = [&](const WindowShot& s) {
        unsigned lit = 0;
        for (unsigned y = (unsigned)innY + 2; y < (unsigned)innY + 40; ++y)
            for (unsigned x = (unsigned)innX + 16; x < (unsigned)innX + 120; ++x)
                lit += light(s.Pixel(x, y)) && !light(open.Pixel(x, y));
        return lit;
    };
    const WindowShot tip = Wait("build/worldmap-tip-failed.png", [&](const WindowShot& s) { return tipLit(s) > 40; });
    ASSERT_TRUE(tip.width) << m_run.Log();
    QmSave(tip, "qm/main/tests/worldmap/worldmap-6-tip.png", true);
    m_player->Move(around.view.MidX() - 100, around.view.MidY() + 100);
    EXPECT_TRUE(Unexplored(at(open, 16.5f * 32, 10.5f * 32)));

    // Two notches of the wheel: zoom 2, the picture twice as wide.
    m_player->Wheel(around.view.MidX(), around.view.MidY(), 2);
    ASSERT_TRUE(m_run.WaitLog("MapWindow: zoom 2.0", QM_STEP_MS)) << m_run.Log();
    MapLook zoomed;
    const WindowShot closer = Wait("build/worldmap-2-zoomed-failed.png", [&](const WindowShot& s) {
        zoomed = Look(s, &around.view);
        const float ratio = Height(zoomed.picture) / Height(around.picture);
        return ratio > 1.8f && ratio < 2.2f;
    });
    ASSERT_TRUE(closer.width) << m_run.Log();
    QmSave(closer, "qm/main/tests/worldmap/worldmap-2-zoomed.png", true);
    EXPECT_NEAR(Left(zoomed.picture), zoomed.view.MidX() + 2 * (PICTURE[0] - 32 - PLAYER[0]), 8) << "still on the player";

    // A drag to the left carries the map with the pointer.
    const float DRAG = 80;
    m_player->Drag(zoomed.view.MidX() + DRAG / 2, zoomed.view.MidY(), zoomed.view.MidX() - DRAG / 2,
                   zoomed.view.MidY());
    ASSERT_TRUE(m_run.WaitLog("MapWindow: dragged to", QM_STEP_MS)) << m_run.Log();
    MapLook panned;
    const WindowShot moved = Wait("build/worldmap-3-panned-failed.png", [&](const WindowShot& s) {
        panned = Look(s, &around.view);
        return std::abs(Left(panned.picture) - (Left(zoomed.picture) - DRAG)) < 8;
    });
    ASSERT_TRUE(moved.width) << m_run.Log();
    QmSave(moved, "qm/main/tests/worldmap/worldmap-3-panned.png", true);

    // The player walks: the view takes the player back to its middle.
    m_player->Hold('W', true);
    ASSERT_TRUE(m_run.WaitLog("MapWindow: following the player", QM_STEP_MS)) << m_run.Log();
    m_player->Hold('W', false);
    MapLook followed;
    const WindowShot back = Wait("build/worldmap-4-followed-failed.png", [&](const WindowShot& s) {
        followed = Look(s, &around.view);
        return Left(followed.picture) - Left(panned.picture) > DRAG / 2;
    });
    ASSERT_TRUE(back.width) << m_run.Log();
    QmSave(back, "qm/main/tests/worldmap/worldmap-4-followed.png", true);

    // The server lets this player walk by the map: Ctrl+Shift and a click
    // west of the player sends the character there, and drags nothing.
    const auto drags = [&] { return QmLogLinesWith(m_run.Log(), "MapWindow: dragged to"); };
    const std::string dragsBefore = drags();
    m_player->Hold(VK_CONTROL, true);
    m_player->Hold(VK_SHIFT, true);
    m_player->Click(followed.view.MidX() - 40, followed.view.MidY());
    m_player->Hold(VK_SHIFT, false);
    m_player->Hold(VK_CONTROL, false);
    ASSERT_TRUE(m_run.WaitLog("MapWindow: walk to", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: map point")) << m_run.Log();
    EXPECT_EQ(drags(), dragsBefore) << "the click walked, it did not drag";
}

// A mission of its own full-map picture, played outside an outpost: the
// window shows the picture whole at zoom 2.5 (64 texels, one a world-map
// unit, 160 pixels a side), in the middle of the view as the bounds are
// smaller than the view, its edge faded by the edge mask. (The pointer ends
// over the skill bar here: the program ends with the bar destroyed under it.)
TEST_F(QmWorldMap, AMissionsOwnPictureShowsWhole) {
    m_servers->WholeMapWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_player->Key('U');
    ASSERT_TRUE(m_run.WaitLog("MapWindow: opened, whole map, map (0, 0, 64, 64), zoom 2.5", QM_STEP_MS)) << m_run.Log();
    MapLook whole;
    const WindowShot shot = Wait("build/worldmap-5-whole-failed.png", [&](const WindowShot& s) {
        whole = Look(s);
        return Height(whole.picture) > 80 && Height(whole.picture) <= 162;
    });
    ASSERT_TRUE(shot.width) << m_run.Log();
    QmSave(shot, "qm/main/tests/worldmap/worldmap-5-whole.png", true);
    EXPECT_NEAR(whole.picture.MidY(), whole.view.MidY(), 8) << "the picture in the middle";
    EXPECT_NEAR((float)(whole.picture.x0 + whole.picture.x1) / 2, whole.view.MidX(), 16);
}

// On an explorable map with a hero the window draws the hero flags: flag 0
// dropped on the compass's disc orders every hero there (0x1f), the stand-in
// confirms the flag (0x2a9), and the open window shows the flag sheet's
// blue flag 0 at that point, 32 pixels a side at zoom 1, east of the
// player as the click was east of the disc's middle.
TEST_F(QmWorldMap, ShowsTheHeroFlagTheServerConfirmed) {
    m_servers->ExploreWorld();
    m_servers->WorldMapWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(WaitStep("world: marker 3")) << m_run.Log();
    m_player->Key('U');
    ASSERT_TRUE(m_run.WaitLog("MapWindow: hero flags shown", QM_STEP_MS)) << m_run.Log();
    MapLook around;
    const WindowShot open = Wait("build/worldmap-flag-open-failed.png", [&](const WindowShot& s) {
        around = Look(s);
        return Height(around.picture) > 58 && Height(around.picture) < 70 && around.view.count;
    });
    ASSERT_TRUE(open.width) << m_run.Log();

    // The compass's flag 0 button, taken up once the pointer lit it, and dropped east on the disc.
    const float FLAG_0[2] = {1157, 179}, DISC[2] = {1185 + 40, 95};
    const auto button = [](const WindowShot& shot) {
        uint64_t sum = 0;
        for (unsigned y = 165; y < 195; ++y)
            for (unsigned x = 1142; x < 1174; ++x)
                sum = sum * 31 + shot.Pixel(x, y);
        return sum;
    };
    m_player->Move(FLAG_0[0], FLAG_0[1]);
    const WindowShot lit = Wait("build/worldmap-flag-lit-failed.png", [&](const WindowShot& s) { return button(s) != button(open); });
    ASSERT_TRUE(lit.width) << m_run.Log();
    m_player->Click(FLAG_0[0], FLAG_0[1]);
    const WindowShot taken = Wait("build/worldmap-flag-taken-failed.png", [&](const WindowShot& s) { return button(s) != button(lit); });
    ASSERT_TRUE(taken.width) << m_run.Log();
    m_player->Click(DISC[0], DISC[1]);
    ASSERT_TRUE(WaitStep("world: heroes flag")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("MapWindow: flag 0 at (", QM_STEP_MS)) << m_run.Log();
    float gx = 0, gy = 0;
    const std::string line = QmLogLinesWith(m_run.Log(), "MapWindow: flag 0 at (");
    const size_t at = line.find("flag 0 at (");
    ASSERT_EQ(sscanf(line.c_str() + at, "flag 0 at (%f, %f)", &gx, &gy), 2) << line;
    EXPECT_GT(gx, 2400) << "the flag east of the player";

    // Flag 0's blue on the map, where there was none before.
    const auto blue = [](uint32_t c) { return B(c) > 200 && G(c) > 130 && G(c) < 190 && R(c) < 100; };
    const unsigned inner[4] = {around.view.x0 + 4, around.view.y0 + 4, around.view.x1 - 4, around.view.y1 - 4};
    QmBox flag;
    const WindowShot shown = Wait("build/worldmap-7-flag-failed.png", [&](const WindowShot& s) {
        flag = BoxOf(inner, [&](unsigned x, unsigned y) { return blue(s.Pixel(x, y)) && !blue(open.Pixel(x, y)); });
        return flag.count > 100;
    });
    ASSERT_TRUE(shown.width) << m_run.Log();
    QmSave(shown, "qm/main/tests/worldmap/worldmap-7-flag.png", true);
    EXPECT_LE(flag.x1 - flag.x0 + 1, 33u) << "32 pixels a side at zoom 1";
    EXPECT_LE(flag.y1 - flag.y0 + 1, 33u);
    // One world-map unit a pixel, 96 game units a world-map unit, the view on the player.
    EXPECT_NEAR(flag.MidX(), around.view.MidX() + (gx - 2400) / 96, 8);
    EXPECT_NEAR(flag.MidY(), around.view.MidY() - (gy + 1700) / 96, 8);
}
