// The world view in the program against the stand-ins: once the stand-in
// game server has given the player the explored field and the maps unlocked
// (the generated map's outpost and the harbour outpost), the world map key
// opens the world view over the whole game view, one world-map unit a pixel,
// with a label for each outpost, its tag at its place. A click on the harbour's tag
// opens its map info window with its name, description and district
// selector, which lists the districts the stand-in counts; Travel sends the
// travel request for the district chosen, the world view closes, and the
// player arrives in that district of the harbour outpost, whose world view
// is titled with it.
// The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The world view's point of a log line "... at (x, y)" after the text, in
// frame units (origin at the lower left).
bool PointAfter(const std::string& log, const std::string& text, float* x, float* y) {
    const size_t at = log.rfind(text);
    return at != std::string::npos && std::sscanf(log.c_str() + at + text.size(), " at (%f, %f)", x, y) == 2;
}

// A pixel the map does not draw: the map is black where nothing is
// explored, the tags and the info window's art and text are not.
bool Lit(uint32_t c) {
    return R(c) + G(c) + B(c) > 60;
}

unsigned LitIn(const WindowShot& s, int x0, int y0, int x1, int y1) {
    unsigned n = 0;
    for (int y = std::max(0, y0); y < std::min((int)s.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min((int)s.width, x1); ++x)
            n += Lit(s.Pixel((unsigned)x, (unsigned)y));
    return n;
}

using QmWorldView = QmProgramTest;

}  // namespace

TEST_F(QmWorldView, ShowsTheOutpostsTagsAndTravelsFromTheInfoWindow) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->WorldMapWorld();
    ASSERT_TRUE(WaitStep("world: explored field")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: marker 3")) << m_run.Log();

    m_player->Key('M');
    ASSERT_TRUE(m_run.WaitLog("GmView: world view open", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("WorldView: tag of mission 3", QM_STEP_MS)) << m_run.Log();
    const std::string log = m_run.Log();
    EXPECT_NE(log.find("WorldView: world 0, detail, map (480, 200, 544, 264)"), std::string::npos) << log;
    EXPECT_NE(log.find("WorldView: tag of mission 0"), std::string::npos) << "the player's own outpost" << log;
    EXPECT_EQ(log.find("WorldView: tag of mission 1 "), std::string::npos) << "locked: no tag";
    float hx = 0, hy = 0, ox = 0, oy = 0;
    ASSERT_TRUE(PointAfter(log, "WorldView: tag of mission 3", &hx, &hy)) << log;
    ASSERT_TRUE(PointAfter(log, "WorldView: tag of mission 0", &ox, &oy)) << log;
    // One world-map unit a frame unit: the tags lie as far apart as the outposts' places.
    EXPECT_NEAR(hx - ox, 732 - 512, 1);
    EXPECT_NEAR(oy - hy, 292 - 232, 1);

    // Each label is the outpost's name above its tag, the tag on its place:
    // the harbour's pennant (a town's), the crossing's placeholder square
    // (its kind has no art).
    const auto pennant = [](uint32_t c) { return B(c) > 180 && R(c) < 140; };
    const auto square = [](uint32_t c) { return R(c) > 150 && B(c) > 150 && G(c) < 60; };
    const auto count = [](const WindowShot& s, int x0, int y0, int x1, int y1, auto is) {
        unsigned n = 0;
        for (int y = std::max(0, y0); y < std::min((int)s.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min((int)s.width, x1); ++x)
                n += is(s.Pixel((unsigned)x, (unsigned)y));
        return n;
    };
    // The player's gold arrow where the player stands (537, 250 on the world map).
    const auto gold = [](uint32_t c) { return R(c) > 200 && G(c) > 150 && B(c) < 100; };
    WindowShot tags = Wait("build/worldview-1-tags-failed.png", [&](const WindowShot& s) {
        const int H = (int)s.height;
        return count(s, (int)hx, H - (int)hy - 30, (int)hx + 24, H - (int)hy, pennant) > 100 &&
               count(s, (int)ox - 20, H - (int)oy - 20, (int)ox + 20, H - (int)oy + 20, square) > 1000 &&
               count(s, 537 - 16, 250 - 16, 537 + 16, 250 + 16, gold) > 30;
    });
    ASSERT_TRUE(tags.width) << m_run.Log();
    QmSave(tags, "qm/main/tests/worldview/worldview-1-tags.png", true);
    const int H = (int)tags.height;

    // Held down 0.2 s without moving on the map, the left button zooms out to
    // the whole world: the map's picture shrinks to a few pixels; a click
    // there zooms in again, to the detail look around it.
    const auto picture = [&](const WindowShot& s) { return LitIn(s, 480, 200, 544, 264); };
    const unsigned detailLit = picture(tags);
    ASSERT_GT(detailLit, 64u * 64 / 2) << "the generated map's picture";
    m_player->Press(900, 700, true);
    Sleep(600);
    m_player->Press(900, 700, false);
    ASSERT_TRUE(m_run.WaitLog("WorldView: zooming out", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("WorldView: whole world", QM_STEP_MS)) << m_run.Log();
    const WindowShot whole = Wait("build/worldview-2-whole-failed.png",
                                  [&](const WindowShot& s) { return picture(s) < detailLit / 8; });
    ASSERT_TRUE(whole.width) << m_run.Log();
    QmSave(whole, "qm/main/tests/worldview/worldview-2-whole.png", true);
    // World 0 (8192 x 9216 units) fits the view's height: 9 units a pixel,
    // centred. A click north-west of the outposts' tags (a click on one opens its info).
    const float unit = 9216.0f / (float)H, west = 4096 - (float)tags.width / 2 * unit;
    m_player->Click((100 - west) / unit, 100 / unit);
    ASSERT_TRUE(m_run.WaitLog("WorldView: zooming in at (640, 512)", QM_STEP_MS)) << "clamped to the world's edge"
                                                                                  << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("WorldView: detail", QM_STEP_MS)) << m_run.Log();
    tags = Wait("build/worldview-3-detail-failed.png", [&](const WindowShot& s) { return picture(s) > detailLit * 3 / 4; });
    ASSERT_TRUE(tags.width) << m_run.Log();

    // The harbour's tag opens its info window beside it.
    m_player->Click(hx, (float)H - hy);
    ASSERT_TRUE(m_run.WaitLog("MapInfo: mission 3", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("MapInfo: travel button at", QM_STEP_MS)) << m_run.Log();
    const std::string opened = m_run.Log();
    float ix = 0, iy = 0, bx = 0, by = 0;
    ASSERT_TRUE(PointAfter(opened, "WorldView: info of mission 3", &ix, &iy)) << opened;
    ASSERT_TRUE(PointAfter(opened, "MapInfo: travel button", &bx, &by)) << opened;
    float iw = 0, ih = 0;
    {
        const size_t at = opened.rfind("WorldView: info of mission 3");
        ASSERT_EQ(std::sscanf(opened.c_str() + at, "WorldView: info of mission 3 at (%*f, %*f) size (%f, %f)", &iw, &ih), 2);
    }
    // Left of and below the tag, as the tag lies right of the middle and above it.
    EXPECT_NEAR(ix + iw, hx - 28, 1);
    EXPECT_NEAR(iy + ih, hy - 28, 1);
    const int top = H - (int)(iy + ih), left = (int)ix;
    WindowShot info = Wait("build/worldview-3-info-failed.png", [&](const WindowShot& s) {
        return LitIn(s, left + 10, top + 10, left + (int)iw - 10, top + (int)ih - 10) > iw * ih / 3;
    });
    ASSERT_TRUE(info.width) << m_run.Log();
    QmSave(info, "qm/main/tests/worldview/worldview-3-info.png", true);
    EXPECT_LT(LitIn(tags, left + 10, top + 10, left + (int)iw - 10, top + (int)ih - 10), iw * ih / 10)
        << "the map there was dark before";

    // The district selector shows the preferred district, any of its
    // numbered ones; opened, it waits for the stand-in's counts (three
    // English districts) and lists them under it: the rows of white text,
    // the preferred one first. A click on the third row chooses district 2.
    float dx = 0, dy = 0;
    ASSERT_TRUE(PointAfter(opened, "), district", &dx, &dy)) << opened;
    const int bar = H - (int)(iy + dy);
    EXPECT_GT(LitIn(info, left + 12, bar - 6, left + 200, bar + 6), 60u) << "its caption";
    m_player->Click(ix + dx, (float)bar);
    ASSERT_TRUE(m_run.WaitLog("UiDistrict: counts of mission 3, territory 2 asked", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("UiDistrict: list of mission 3 opened, 3 districts", QM_STEP_MS)) << m_run.Log();
    const auto white = [](uint32_t c) { return R(c) > 200 && G(c) > 200 && B(c) > 200; };
    const auto rows = [&](const WindowShot& s) {
        std::vector<int> mids;
        int start = -1;
        for (int y = bar + 7; y < bar + 120; ++y) {
            unsigned n = 0;
            for (int x = left + 12; x < left + 200; ++x)
                n += white(s.Pixel((unsigned)x, (unsigned)y));
            if (n >= 3 && start < 0)
                start = y;
            else if (n < 3 && start >= 0)
                mids.push_back((start + y) / 2), start = -1;
        }
        return mids;
    };
    const WindowShot listed = Wait("build/worldview-5-districts-failed.png", [&](const WindowShot& s) {
        return rows(s).size() >= 4;
    });
    ASSERT_TRUE(listed.width) << m_run.Log();
    QmSave(listed, "qm/main/tests/worldview/worldview-5-districts.png", true);
    m_player->Click(ix + dx, (float)rows(listed)[2]);
    ASSERT_TRUE(m_run.WaitLog("MapInfo: district 2, territory 2, language 0", QM_STEP_MS)) << m_run.Log();

    // Travel: the request for the harbour's second district, and the player
    // in it (the world view goes with the map it was opened in).
    m_player->Click(ix + bx, (float)H - (iy + by));
    ASSERT_TRUE(m_run.WaitLog("WorldView: travel to mission 3, district 2", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartyCli: travel to mission 3", QM_STEP_MS)) << m_run.Log();
    bool asked = false;
    for (const DWORD start = GetTickCount(); !asked && GetTickCount() - start < QM_STEP_MS; Sleep(50))
        for (const std::string& seen : m_servers->Steps())
            asked = asked || seen.rfind("world: travel 3 ", 0) == 0;
    ASSERT_TRUE(asked) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: travelled 3")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: entered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: map entered (mission 3, kind 0, district 2, player 7)", QM_STEP_MS))
        << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Client: map of mission 3 loaded", QM_STEP_MS)) << m_run.Log();
    const WindowShot arrived = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        if (!shot.width)
            return std::nullopt;
        for (unsigned x = 200; x < 1080; x += 8)
            if (Tunic(shot.Pixel(x, 32)))
                return std::nullopt;
        return true;
    });
    ASSERT_TRUE(arrived.width) << m_run.Log();

    // The harbour's world view: its map rectangle, the player beside its tag.
    m_player->Key('M');
    ASSERT_TRUE(m_run.WaitLog("WorldView: world 0, detail, map (700, 260, 764, 324)", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GmView: world view opening", QM_STEP_MS)) << m_run.Log();
    const size_t second = m_run.Log().rfind("WorldView: world 0, detail, map (700");
    ASSERT_TRUE(m_run.WaitLog("GmView: world view open", QM_STEP_MS)) << m_run.Log();
    const std::string again = m_run.Log().substr(second);
    ASSERT_TRUE(PointAfter(again, "WorldView: tag of mission 3", &hx, &hy)) << again;
    const WindowShot harbour = Wait("build/worldview-4-harbour-failed.png", [&](const WindowShot& s) {
        return count(s, (int)hx, H - (int)hy - 30, (int)hx + 24, H - (int)hy, pennant) > 100;
    });
    ASSERT_TRUE(harbour.width) << m_run.Log();
    QmSave(harbour, "qm/main/tests/worldview/worldview-4-harbour.png", true);
}
