// The map's name and a cinematic in the program against the stand-ins: the
// player enters the world and, 3 s after, the map's name fades in over the
// middle of the view; the stand-in game server then plays a cinematic (one
// resumed, so the world shows between the bars at once), the view gets black
// bars at its top and bottom and the skip button at the bottom bar's right
// end, and a click on the button goes out as the skip, which the server
// answers with the cinematic's end: the bars go. The pictures are kept
// beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The window is 1280 x 1024: each bar is (1024 - 1280 / 1.85) / 2 = 166 high.
const unsigned WIDTH = 1280, HEIGHT = 1024, BAR = 166;
// The title's line about the middle of the view, clear of the compass.
const unsigned TITLE[4] = {440, 840, 470, 540};  // x0, x1, y0, y1

bool Light(uint32_t c) {
    return (c >> 16 & 255) > 200 && (c >> 8 & 255) > 200 && (c & 255) > 160;
}
bool Black(uint32_t c) {
    return (c >> 16 & 255) < 8 && (c >> 8 & 255) < 8 && (c & 255) < 8;
}
unsigned Count(const WindowShot& shot, unsigned x0, unsigned x1, unsigned y0, unsigned y1, bool (*kind)(uint32_t)) {
    unsigned n = 0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
            n += kind(shot.Pixel(x, y));
    return n;
}
unsigned TitlePixels(const WindowShot& shot) {
    return Count(shot, TITLE[0], TITLE[1], TITLE[2], TITLE[3], Light);
}
// The share of black pixels of a band of rows, in hundredths.
unsigned BlackShare(const WindowShot& shot, unsigned y0, unsigned y1) {
    return Count(shot, 0, WIDTH, y0, y1, Black) * 100 / (WIDTH * (y1 - y0));
}
// Not black within the bottom bar's right part: the skip button.
bool NotBlack(uint32_t c) {
    return !Black(c);
}

using QmLabels = QmProgramTest;

}  // namespace

TEST_F(QmLabels, TheMapsNameAfterArrivalThenACinematicsBarsAndItsSkip) {
    // The title's time counts from the map's entering, not from the end of
    // the loading screen's fade.
    ASSERT_NO_FATAL_FAILURE(ReachWorld());
    ASSERT_TRUE(m_run.WaitLog("GmLabel: the map's name label of mission 0", QM_STEP_MS)) << m_run.Log();
    const DWORD made = GetTickCount();
    const WindowShot early = QmCapture(m_window);
    const DWORD earlyAt = GetTickCount();

    // The title fades in from 3 s after the view began, over 2 s.
    const WindowShot named = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && TitlePixels(shot) > 300 ? std::optional(true) : std::nullopt;
    });
    const DWORD seen = GetTickCount();
    if (!named.width)
        QmSave(QmCapture(m_window), "build/labels-1-name-failed.png");
    ASSERT_TRUE(named.width) << m_run.Log();
    QmSave(named, "qm/main/tests/labels/labels-1-name.png", true);
    if (earlyAt - made < 2500) {
        EXPECT_LT(TitlePixels(early), 50u) << "nothing of it before its 3 s";
    }
    EXPECT_GE(seen - made, 3000u) << "the title starts 3 s after the map is entered";

    // A resumed cinematic: the bars and the skip button over the world.
    m_servers->CinematicWorld(true, 1);
    ASSERT_TRUE(WaitStep("world: cinematic begun")) << m_run.Log();
    const WindowShot barred = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && BlackShare(shot, 4, BAR - 4) > 97 && BlackShare(shot, HEIGHT - BAR + 40, HEIGHT - BAR + 60) > 97 &&
                       BlackShare(shot, BAR + 10, HEIGHT - BAR - 10) < 50
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!barred.width)
        QmSave(QmCapture(m_window), "build/labels-2-cinematic-failed.png");
    ASSERT_TRUE(barred.width) << m_run.Log();
    QmSave(barred, "qm/main/tests/labels/labels-2-cinematic.png", true);
    // The skip button: the bottom bar's one thing, at its right end.
    unsigned sum[2] = {}, n = 0;
    for (unsigned y = HEIGHT - BAR; y < HEIGHT; ++y)
        for (unsigned x = 0; x < WIDTH; ++x)
            if (NotBlack(barred.Pixel(x, y))) {
                sum[0] += x;
                sum[1] += y;
                ++n;
            }
    ASSERT_GT(n, 200u) << "the skip button";
    const float button[2] = {(float)sum[0] / n, (float)sum[1] / n};
    EXPECT_GT(button[0], WIDTH * 0.85f) << "at the right end";
    EXPECT_GT(button[1], HEIGHT - BAR / 2.0f) << "down in the bottom bar";

    // The click goes out as the skip; the server's end takes the bars away
    // (the sky above may be black: the ground below the bottom bar's place shows).
    m_player->Click(button[0], button[1]);
    ASSERT_TRUE(WaitStep("world: cinematic skip")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: cinematic ended")) << m_run.Log();
    const WindowShot ended = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && BlackShare(shot, HEIGHT - BAR + 20, HEIGHT - 20) < 50 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(ended.width) << m_run.Log();
}

namespace {

// The game view's form puts the start menu's button 84 x 21 at 10 from the
// lower right of the window; the list, once open, covers its upper 15 rows.
const float MENU_BUTTON[2] = {1280 - 10 - 42, 1024 - 10 - 4};
// A square within the compass's disc at the upper right, where the minimap's
// pattern (two dark slate greys) shows once the game view is up.
const unsigned COMPASS[4] = {1140, 1230, 50, 140};
bool Pattern(uint32_t c) {
    return Near(c, 0x242C34) || Near(c, 0x1C222A);
}
// Above the button, right-aligned to it: where its list stands.
const unsigned LIST[4] = {1100, 1265, 700, 985};
// The usable items' labels (on the list's black).
bool Label(uint32_t c) {
    return (c >> 16 & 255) > 200 && (c >> 8 & 255) > 190 && (c & 255) > 130 && (c & 255) < 215;
}

}  // namespace

TEST_F(QmLabels, TheStartMenuOpensUpwardFromTheLowerRight) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Count(shot, COMPASS[0], COMPASS[1], COMPASS[2], COMPASS[3], Pattern) > 4000
                   ? std::optional(true)
                   : std::nullopt;
    });
    ASSERT_TRUE(world.width) << m_run.Log();
    m_player->Click(MENU_BUTTON[0], MENU_BUTTON[1]);
    const WindowShot open = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Count(shot, LIST[0], LIST[1], LIST[2], LIST[3], Black) > 30000 &&
                       Count(shot, LIST[0], LIST[1], LIST[2], LIST[3], Label) > 300
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!open.width)
        QmSave(QmCapture(m_window), "build/labels-3-menu-failed.png");
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/labels/labels-3-menu.png", true);
    // Nothing of it left of the button's column nor below the button.
    EXPECT_LT(Count(open, 700, 1000, LIST[2], LIST[3], Black), 20000u) << "the world left of the list";
    // A second click on the button below the list closes it: the list's place is
    // as dark as before it opened (the HUD has dark panels of its own there).
    m_player->Click(MENU_BUTTON[0], MENU_BUTTON[1]);
    const unsigned darkBefore = Count(world, LIST[0], LIST[1], LIST[2], LIST[3], Black);
    const WindowShot closed = WaitForPicture(m_window, [darkBefore](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Count(shot, LIST[0], LIST[1], LIST[2], LIST[3], Black) < darkBefore + 3000
                   ? std::optional(true)
                   : std::nullopt;
    });
    ASSERT_TRUE(closed.width) << m_run.Log();
}

namespace {

// The start menu's Help item, the lowest but two of its list.
const float HELP_ITEM[2] = {1130, 944};
// The guide at its natural size in the window preference's default place, the
// view's lower left: the general pages' links at its upper left (blue link
// captions), the search button at its lower right.
const unsigned GENERAL_LINKS[4] = {12, 200, 560, 660};
const unsigned SEARCH_BUTTON[4] = {200, 310, 984, 996}, SEARCH_BOX[4] = {40, 160, 986, 994};
// The search box's dark face.
bool BoxDark(uint32_t c) {
    return R(c) < 40 && G(c) < 40 && B(c) < 60;
}
bool ButtonBlue(uint32_t c) {
    return B(c) > 110 && B(c) > R(c) + 40 && G(c) > 50;
}
bool LinkBlue(uint32_t c) {
    return (c & 255) > 170 && (c >> 16 & 255) < 190;
}

}  // namespace

// The start menu's Help opens the help guide: its general pages and the
// groups about what the player does now, with the search row at its bottom.
TEST_F(QmLabels, TheStartMenuOpensTheHelpGuide) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Count(shot, COMPASS[0], COMPASS[1], COMPASS[2], COMPASS[3], Pattern) > 4000
                   ? std::optional(true)
                   : std::nullopt;
    });
    ASSERT_TRUE(world.width) << m_run.Log();
    m_player->Click(MENU_BUTTON[0], MENU_BUTTON[1]);
    const WindowShot open = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Count(shot, LIST[0], LIST[1], LIST[2], LIST[3], Label) > 300 ? std::optional(true)
                                                                                            : std::nullopt;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    m_player->Click(HELP_ITEM[0], HELP_ITEM[1]);
    ASSERT_TRUE(m_run.WaitLog("HelpGuide: opened", QM_STEP_MS)) << m_run.Log();
    const WindowShot guide = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Count(shot, GENERAL_LINKS[0], GENERAL_LINKS[1], GENERAL_LINKS[2], GENERAL_LINKS[3],
                                   LinkBlue) > 150
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!guide.width)
        QmSave(QmCapture(m_window), "build/labels-4-help-failed.png");
    ASSERT_TRUE(guide.width) << m_run.Log();
    QmSave(guide, "qm/main/tests/labels/labels-4-help.png", true);
    EXPECT_GT(Count(guide, SEARCH_BUTTON[0], SEARCH_BUTTON[1], SEARCH_BUTTON[2], SEARCH_BUTTON[3], ButtonBlue), 300u)
        << "the search button at the guide's lower right";
    EXPECT_GT(Count(guide, SEARCH_BOX[0], SEARCH_BOX[1], SEARCH_BOX[2], SEARCH_BOX[3], BoxDark), 600u)
        << "the search box left of it";
}

namespace {

// The completion's banner about the middle of the view: its crimson cloth.
const unsigned BANNER[4] = {440, 840, 300, 720};
bool Crimson(uint32_t c) {
    return R(c) > 100 && G(c) < 80 && B(c) < 80 && R(c) > 2 * G(c);
}
// The notes 70 below the place of the cinematic's top bar, the rewards 60
// above its bottom bar's: a line of text each about the middle.
const unsigned NOTES[4] = {540, 740, 232, 252}, REWARDS[4] = {540, 740, 782, 802};
// The pixels of the area the picture has drawn over the world's.
unsigned DrawnIn(const WindowShot& shot, const WindowShot& world, const unsigned area[4]) {
    unsigned n = 0;
    for (unsigned y = area[2]; y < area[3]; ++y)
        for (unsigned x = area[0]; x < area[1]; ++x)
            n += Drawn(shot.Pixel(x, y), world.Pixel(x, y));
    return n;
}

}  // namespace

// The stand-in's quest completion: the celebration's banner plays its
// sequence over the middle of the view, the notes fade in near the top and
// the rewards near the bottom; once the banner's sequence and the texts'
// 7 s are over, the window goes.
TEST_F(QmLabels, AQuestCompletionShowsItsBannerAndTexts) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Count(shot, COMPASS[0], COMPASS[1], COMPASS[2], COMPASS[3], Pattern) > 4000
                   ? std::optional(true)
                   : std::nullopt;
    });
    ASSERT_TRUE(world.width) << m_run.Log();
    m_servers->QuestDoneWorld();
    ASSERT_TRUE(WaitStep("world: quest completed")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GmQuestComplete: model 0x1049d32, sequence 0x35e6ae29", QM_STEP_MS)) << m_run.Log();
    const WindowShot done = Wait("build/labels-5-done-failed.png", [&](const WindowShot& shot) {
        return Count(shot, BANNER[0], BANNER[1], BANNER[2], BANNER[3], Crimson) > 8000 &&
               DrawnIn(shot, world, NOTES) > 60 && DrawnIn(shot, world, REWARDS) > 60;
    });
    ASSERT_TRUE(done.width) << m_run.Log();
    QmSave(done, "qm/main/tests/labels/labels-5-done.png", true);
    EXPECT_LT(Count(done, 0, 300, BANNER[2], BANNER[3], Crimson), 200u) << "the banner stands in the middle";
    // All of it goes: the banner after its 4 s, the texts after their 7 s and the fade.
    const WindowShot after = Wait("build/labels-5-after-failed.png", [&](const WindowShot& shot) {
        return Count(shot, BANNER[0], BANNER[1], BANNER[2], BANNER[3], Crimson) < 200 &&
               DrawnIn(shot, world, NOTES) < 10 && DrawnIn(shot, world, REWARDS) < 10;
    });
    ASSERT_TRUE(after.width) << m_run.Log();
}

namespace {

// The unlock blurb's name, in its own pale gold, over the view's upper middle.
const uint32_t BLURB_NAME = 0xFFEAB8;
const unsigned BLURB_AREA[4] = {300, 980, 60, 600};  // x0, x1, y0, y1
unsigned BlurbNamePixels(const WindowShot& shot) {
    unsigned n = 0;
    for (unsigned y = BLURB_AREA[2]; y < BLURB_AREA[3]; ++y)
        for (unsigned x = BLURB_AREA[0]; x < BLURB_AREA[1]; ++x)
            n += Near(shot.Pixel(x, y), BLURB_NAME, 24);
    return n;
}

}  // namespace

// The stand-in's skill unlock: the blurb fades in with the skill's picture,
// title, name and description, stays its display time (at least 6 s) and
// fades out.
TEST_F(QmLabels, ASkillUnlockShowsItsBlurbForItsDisplayTime) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Count(shot, COMPASS[0], COMPASS[1], COMPASS[2], COMPASS[3], Pattern) > 4000
                   ? std::optional(true)
                   : std::nullopt;
    });
    ASSERT_TRUE(world.width) << m_run.Log();
    const unsigned before = BlurbNamePixels(world);
    m_servers->SkillUnlockWorld();
    ASSERT_TRUE(WaitStep("world: skill unlocked")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GmUnlockBlurb: shown for", QM_STEP_MS)) << m_run.Log();
    const DWORD shownAt = GetTickCount();
    const WindowShot blurb = Wait("build/labels-6-unlock-failed.png", [&](const WindowShot& shot) {
        return BlurbNamePixels(shot) > before + 40;
    });
    ASSERT_TRUE(blurb.width) << m_run.Log();
    QmSave(blurb, "qm/main/tests/labels/labels-6-unlock.png", true);
    const WindowShot gone = Wait("build/labels-6-gone-failed.png", [&](const WindowShot& shot) {
        return BlurbNamePixels(shot) < before + 10;
    });
    ASSERT_TRUE(gone.width) << m_run.Log();
    EXPECT_GE(GetTickCount() - shownAt, 6000u) << "at least its 6 s";
}

namespace {

// The upgrade's picture (a book page's teal) and the hero doll's white
// background, left of the blurb's name, over the view's middle left.
const unsigned PICTURE_AREA[4] = {200, 700, 60, 700};  // x0, x1, y0, y1
bool Teal(uint32_t c) {
    return Near(c, 0x288c96, 24);
}
bool White(uint32_t c) {
    return R(c) > 235 && G(c) > 235 && B(c) > 235;
}

}  // namespace

// The stand-in's hero and account upgrade unlocks: the blurbs show one
// after the other, the hero's with its doll on its white ground, the
// upgrade's with its picture (the file the server names), each with its
// title, name and description.
TEST_F(QmLabels, AHeroAndAnUpgradeUnlockShowTheirBlurbsInTurn) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && Count(shot, COMPASS[0], COMPASS[1], COMPASS[2], COMPASS[3], Pattern) > 4000
                   ? std::optional(true)
                   : std::nullopt;
    });
    ASSERT_TRUE(world.width) << m_run.Log();
    const auto in = [](const WindowShot& s, bool (*kind)(uint32_t)) {
        return Count(s, PICTURE_AREA[0], PICTURE_AREA[1], PICTURE_AREA[2], PICTURE_AREA[3], kind);
    };
    const unsigned whiteBefore = in(world, White), tealBefore = in(world, Teal);
    m_servers->HeroAndUpgradeUnlockWorld();
    ASSERT_TRUE(WaitStep("world: hero and upgrade unlocked")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GmUnlockBlurb: unlock of type 0 queued", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GmUnlockBlurb: unlock of type 1 queued", QM_STEP_MS)) << m_run.Log();
    const WindowShot hero = Wait("build/labels-7-hero-failed.png", [&](const WindowShot& shot) {
        return in(shot, White) > whiteBefore + 300;
    });
    if (!hero.width) {
        const WindowShot now = QmCapture(m_window);
        ADD_FAILURE() << "white " << in(now, White) << " of " << whiteBefore;
    }
    ASSERT_TRUE(hero.width) << m_run.Log();
    QmSave(hero, "qm/main/tests/labels/labels-7-hero.png", true);
    EXPECT_LT(in(hero, Teal), tealBefore + 100) << "one blurb at a time";
    const WindowShot upgrade = Wait("build/labels-8-upgrade-failed.png", [&](const WindowShot& shot) {
        return in(shot, Teal) > tealBefore + 500 && in(shot, White) < whiteBefore + 200;
    });
    if (!upgrade.width) {
        const WindowShot now = QmCapture(m_window);
        ADD_FAILURE() << "teal " << in(now, Teal) << " of " << tealBefore << ", white " << in(now, White);
    }
    ASSERT_TRUE(upgrade.width) << m_run.Log();
    QmSave(upgrade, "qm/main/tests/labels/labels-8-upgrade.png", true);
    const std::string log = m_run.Log();
    EXPECT_NE(log.find("GmUnlockBlurb: shown for 6.00 s"), std::string::npos) << log;
}
