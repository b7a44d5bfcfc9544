// The party search window in the program against the stand-ins: opened
// with its key in the outpost, it fills as the district's parties list
// themselves, in their categories' groups (Mira's, of a category no group
// holds, in the first group), Brannoc's, which asks to merge, first in its
// group. The leader lists the own party with a description typed in,
// requests to merge with Odo's party and withdraws it, accepts Brannoc's
// request (his party merges into ours and its listing goes) and takes the
// own listing back (the table then renewed); Odo's leader is reported for a reason picked in the report
// dialog (the project's own 0x2b4). The pictures of the filled window and of
// the dialog are kept beside this test. A listing's leader is whispered from
// its action menu (clicked, and dragged onto the action); the heroes' and
// henchmen's pages add and remove the account's heroes and the outpost's
// henchmen (their pictures, and the open action menu's, beside it too).
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

using QmSearch = QmProgramTest;

// The window at the view's lower left: its toggle and description row, the
// language box, then the parties' rows over the buttons.
const float LANGUAGES_X = 33, LANGUAGES_Y = 685, EDIT_X = 512, EDIT_Y = 652;
const float ROW_X = 125, ODO_Y = 781, OWN_Y = 805, BRANNOC_Y = 940, VIEW_TOP = 770, VIEW_BOTTOM = 945;
// The report dialog in the middle: its reasons' bars, its report button.
const float REASON_X = 481, REASON_BAR_X = 700, LANGUAGE_REASON_Y = 418, SPAM_REASON_Y = 482, VOTE_REPORT_X = 800,
            VOTE_REPORT_Y = 646;
const float REPORT_X = 204, LIST_OWN_X = 33, BUTTON_Y = 987, ACCEPT_X = 340, SECOND_X = 463, WHISPER_X = 80;
// The heroes' and henchmen's tabs, their add and remove buttons.
// A listing's action menu at its end, the action in the menu below it.
const unsigned MENU_PAST_WINDOW = 672;
const float ACTIONS_X = 634, ACTION_X = 670, ACTION_BELOW = 18, YSOLDE_Y = 826, BRANNOC_ALONE_Y = 871;
bool Menu(const WindowShot& s, float y) {
    // Its panel where it hangs past the window's edge, over the world.
    unsigned panel = 0;
    for (unsigned row = (unsigned)y - 4; row < (unsigned)y + 4; ++row)
        for (unsigned x = MENU_PAST_WINDOW; x < MENU_PAST_WINDOW + 24; ++x)
            panel += Near(s.Pixel(x, row), 0x182038, 10);
    return panel > 60;
}
const float HEROES_TAB_X = 108, HENCHMEN_TAB_X = 170, TAB_Y = 717, ADD_X = 341, REMOVE_X = 464;
const unsigned WINDOW_RIGHT = 630, SIZE_LEFT = 283, SIZE_RIGHT = 305, FACE_Y = 979;  // above the captions

// A live game button's blue (a dead button grey).
bool ButtonFace(uint32_t c) {
    const unsigned r = c >> 16 & 255, b = c & 255;
    return b > r + 35 && r > 58;
}
// A checked reason's bar.
bool Lit(uint32_t c) {
    const unsigned r = c >> 16 & 255, b = c & 255;
    return b > 200 && r > 100 && r < 160;
}
bool Button(const WindowShot& s, float x) {
    return ButtonFace(s.Pixel((unsigned)x, FACE_Y));
}
template <class Kind>
unsigned Count(const WindowShot& s, float y, Kind kind) {
    unsigned count = 0;
    for (unsigned row = (unsigned)y - 6; row < (unsigned)y + 6; ++row)
        for (unsigned x = (unsigned)ROW_X - 40; x < WINDOW_RIGHT; ++x)
            count += kind(s.Pixel(x, row));
    return count;
}
// Lettering is white or grey; a selected row's frame is gold. The listings'
// lines in the view: runs of rows with lettering in the size column.
bool Lettering(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return g > 90 && r - b < 80;
}
unsigned Lines(const WindowShot& s) {
    unsigned lines = 0, last = 0;
    for (unsigned y = (unsigned)VIEW_TOP; y < (unsigned)VIEW_BOTTOM; ++y) {
        bool lettered = false;
        for (unsigned x = SIZE_LEFT; x < SIZE_RIGHT && !lettered; ++x)
            lettered = Lettering(s.Pixel(x, y));
        if (!lettered)
            continue;
        if (!last || y > last + 3)
            ++lines;
        last = y;
    }
    return lines;
}

}  // namespace

TEST_F(QmSearch, ListingsArePostedFilteredMergedAndWithdrawn) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_player->Key('P');
    ASSERT_TRUE(m_run.WaitLog("PartySearch: open on page 0", QM_STEP_MS)) << m_run.Log();
    m_servers->SearchWorld();
    ASSERT_TRUE(WaitStep("world: search listed")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: listing 204 added to category 4", QM_STEP_MS)) << m_run.Log();
    EXPECT_NE(m_run.Log().find("listing 203 of category 7 is held as category 0"), std::string::npos) << m_run.Log();
    // Mira's listing, of another language, waits hidden with its group until all languages are asked for.
    const WindowShot three = Wait("build/search-1-failed.png", [](const WindowShot& s) { return Lines(s) == 3; });
    ASSERT_TRUE(three.width) << m_run.Log();
    m_player->Click(LANGUAGES_X, LANGUAGES_Y);
    ASSERT_TRUE(m_run.WaitLog("PartySearch: all languages 1", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/search-2-failed.png", [](const WindowShot& s) { return Lines(s) == 4; }).width);

    // The leader lists the party with a description.
    m_player->Click(EDIT_X, EDIT_Y);
    m_player->Type(L"Need two more");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: search post 1 Need two more")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: listing 300 added to category 1", QM_STEP_MS)) << m_run.Log();

    // A request to Odo's party; Brannoc's asked ours: accept and decline for it.
    m_player->Click(ROW_X, ODO_Y);
    ASSERT_TRUE(m_run.WaitLog("PartySearch: page 0 selects 201", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/search-3-failed.png", [](const WindowShot& s) { return Button(s, SECOND_X); }).width);
    m_player->Click(SECOND_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: search request 201")) << m_run.Log();
    m_player->Click(ROW_X, BRANNOC_Y);
    ASSERT_TRUE(m_run.WaitLog("PartySearch: page 0 selects 204", QM_STEP_MS)) << m_run.Log();
    const WindowShot asked = Wait("build/search-4-failed.png", [](const WindowShot& s) {
        return Button(s, ACCEPT_X) && Button(s, SECOND_X) && Button(s, WHISPER_X) && Lines(s) == 5;
    });
    ASSERT_TRUE(asked.width) << m_run.Log();
    QmSave(asked, "qm/main/tests/search/search-1-parties.png", true);
    // The selected listing, Brannoc's, in its gold frame; Odo's row no longer.
    const auto gold = [](uint32_t c) { return R(c) > 150 && R(c) > B(c) + 100; };
    const auto framed = [&](float y) {
        unsigned count = 0;
        for (unsigned row = (unsigned)y - 14; row < (unsigned)y + 14; ++row)
            for (unsigned x = (unsigned)ROW_X - 40; x < WINDOW_RIGHT - 40; ++x)
                count += gold(asked.Pixel(x, row));
        return count;
    };
    EXPECT_GT(framed(BRANNOC_Y), 400u) << "the selected row has no frame";
    EXPECT_LT(framed(ODO_Y), 40u);
    // The own listing in grey, the others in white.
    const auto white = [](uint32_t c) { return (c >> 8 & 255) > 200; };
    const auto grey = [](uint32_t c) { return (c >> 8 & 255) > 130 && (c >> 8 & 255) < 170; };
    EXPECT_EQ(Count(asked, OWN_Y, white), 0u);
    EXPECT_GT(Count(asked, OWN_Y, grey), 20u);
    EXPECT_GT(Count(asked, ODO_Y, white), 20u);

    // Accepting merges Brannoc's party into ours: its listing goes.
    m_player->Click(ACCEPT_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: search merge 204")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: listing 204 withdrawn", QM_STEP_MS)) << m_run.Log();
    // Odo's request withdrawn, then the own listing.
    m_player->Click(ROW_X, ODO_Y);
    ASSERT_TRUE(m_run.WaitLog("PartySearch: page 0 selects 201", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/search-5-failed.png", [](const WindowShot& s) {
                    return Button(s, SECOND_X) && Button(s, REPORT_X) && !Button(s, ACCEPT_X);
                }).width);
    m_player->Click(SECOND_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: search cancel 201")) << m_run.Log();
    // Odo's leader reported: the report dialog sends the reason shown.
    m_player->Click(REPORT_X, BUTTON_Y);
    ASSERT_TRUE(m_run.WaitLog("Vote: open on reason", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/search-6-failed.png", [](const WindowShot& s) {
                    return Lit(s.Pixel((unsigned)REASON_BAR_X, (unsigned)SPAM_REASON_Y));
                }).width);
    // A reason picked: its bar lit, its description shown; the report goes with it.
    m_player->Click(REASON_X, LANGUAGE_REASON_Y);
    const WindowShot report = Wait("build/search-7-failed.png", [](const WindowShot& s) {
        return Lit(s.Pixel((unsigned)REASON_BAR_X, (unsigned)LANGUAGE_REASON_Y)) &&
               !Lit(s.Pixel((unsigned)REASON_BAR_X, (unsigned)SPAM_REASON_Y));
    });
    ASSERT_TRUE(report.width) << m_run.Log();
    QmSave(report, "qm/main/tests/search/search-2-report.png", true);
    m_player->Click(VOTE_REPORT_X, VOTE_REPORT_Y);
    ASSERT_TRUE(WaitStep("world: vote 1 Odo <Fenn>")) << m_run.Log();
    m_player->Click(LIST_OWN_X, EDIT_Y);
    ASSERT_TRUE(WaitStep("world: search withdraw")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: listing 300 withdrawn", QM_STEP_MS)) << m_run.Log();
    // The stand-in then renews the table: Ysolde's listing alone, nothing selected.
    ASSERT_TRUE(m_run.WaitLog("PartySearch: listing 202 added to category 2", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/search-8-failed.png", [](const WindowShot& s) {
                    return Lines(s) == 1 && !Button(s, REPORT_X) && !Button(s, SECOND_X);
                }).width)
        << m_run.Log();
}

// The heroes' and henchmen's pages: their rows from the top of the page (24
// high), the names at the left, the in-party marker at the right.
const unsigned MEMBER_FIRST_Y = 742, MEMBER_ROW = 24, NAME_LEFT = 34, NAME_RIGHT = 200, MARKER_LEFT = 520,
               MARKER_RIGHT = 652;
template <class Kind>
unsigned Member(const WindowShot& s, unsigned row, unsigned left, unsigned right, Kind kind) {
    unsigned count = 0;
    const unsigned y = MEMBER_FIRST_Y + row * MEMBER_ROW;
    for (unsigned yy = y - 6; yy < y + 6; ++yy)
        for (unsigned x = left; x < right; ++x)
            count += kind(s.Pixel(x, yy));
    return count;
}
bool White(uint32_t c) {
    return (c >> 8 & 255) > 200;
}
bool Grey(uint32_t c) {
    return (c >> 8 & 255) > 130 && (c >> 8 & 255) < 190 && (c & 255) > 130;
}
bool Marked(const WindowShot& s, unsigned row) {
    return Member(s, row, MARKER_LEFT, MARKER_RIGHT, Lettering) > 20;
}
bool Named(const WindowShot& s, unsigned row) {
    return Member(s, row, NAME_LEFT, NAME_RIGHT, Lettering) > 20;
}

TEST_F(QmSearch, HeroesAndHenchmenAreAddedAndRemoved) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    // The account's heroes and the outpost's henchmen come before the window opens.
    m_servers->SearchWorld();
    ASSERT_TRUE(WaitStep("world: search listed")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: the offer of henchman 31 refused", QM_STEP_MS)) << m_run.Log();
    EXPECT_NE(m_run.Log().find("CharCli: hero data of hero 40 refused"), std::string::npos) << m_run.Log();
    m_player->Key('P');
    ASSERT_TRUE(m_run.WaitLog("PartySearch: open on page 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/heroes-0-failed.png", [](const WindowShot& s) { return Lines(s) == 3; }).width);
    // Odo's leader whispered from the action menu at his listing's end: a click opens it, one on the action picks it.
    m_player->Click(ACTIONS_X, ODO_Y);
    ASSERT_TRUE(m_run.WaitLog("CharAction: the menu of 1 actions opened", QM_STEP_MS)) << m_run.Log();
    const WindowShot menu = Wait("build/heroes-0-failed.png", [](const WindowShot& s) {
        return ButtonFace(s.Pixel((unsigned)ACTIONS_X, (unsigned)ODO_Y - 6)) && Menu(s, ODO_Y + ACTION_BELOW);
    });
    ASSERT_TRUE(menu.width) << m_run.Log();
    QmSave(menu, "qm/main/tests/search/search-5-actions.png", true);
    m_player->Click(ACTION_X, ODO_Y + ACTION_BELOW);
    ASSERT_TRUE(m_run.WaitLog("CharAction: action 0 picked", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: whisper to the leader of 201", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/heroes-0-failed.png", [](const WindowShot& s) { return !Menu(s, ODO_Y + ACTION_BELOW); }).width);
    // Pressed twice, the menu closes without a pick; dragged from the button onto the action, it picks it.
    m_player->Click(ACTIONS_X, BRANNOC_ALONE_Y);
    ASSERT_TRUE(m_run.WaitLog("CharAction: the menu of 1 actions opened", QM_STEP_MS)) << m_run.Log();
    m_player->Click(ACTIONS_X, BRANNOC_ALONE_Y);
    ASSERT_TRUE(Wait("build/heroes-0-failed.png", [](const WindowShot& s) { return !Menu(s, BRANNOC_ALONE_Y + ACTION_BELOW); }).width);
    m_player->Drag(ACTIONS_X, YSOLDE_Y, ACTION_X, YSOLDE_Y + ACTION_BELOW);
    ASSERT_TRUE(m_run.WaitLog("PartySearch: whisper to the leader of 202", QM_STEP_MS)) << m_run.Log();
    EXPECT_EQ(m_run.Log().find("whisper to the leader of 204"), std::string::npos) << m_run.Log();

    // The heroes by profession: Korven (swordfighter), Wren (archer), Talia
    // (healer), whatever order they came in; the first selected.
    m_player->Click(HEROES_TAB_X, TAB_Y);
    ASSERT_TRUE(m_run.WaitLog("PartySearch: page 1 shown", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/heroes-1-failed.png", [](const WindowShot& s) {
                    return Named(s, 0) && Named(s, 2) && !Named(s, 3) && Button(s, ADD_X) && !Button(s, REMOVE_X);
                }).width)
        << m_run.Log();
    EXPECT_NE(m_run.Log().find("PartySearch: page 1 selects 2"), std::string::npos) << m_run.Log();
    // Lark, of no profession, has no row: his being in the party is skipped.
    EXPECT_NE(m_run.Log().find("PartySearch: no row for hero 6, its change skipped"), std::string::npos) << m_run.Log();
    // Korven added: marked in the party; Odran, given to the account then, comes last, out of his profession's group.
    m_player->Click(ADD_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: add hero 2")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: hero 2 in the party", QM_STEP_MS)) << m_run.Log();
    const WindowShot added = Wait("build/heroes-2-failed.png", [](const WindowShot& s) {
        return Marked(s, 0) && !Marked(s, 1) && Named(s, 3) && !Button(s, ADD_X) && Button(s, REMOVE_X);
    });
    ASSERT_TRUE(added.width) << m_run.Log();
    QmSave(added, "qm/main/tests/search/search-3-heroes.png", true);
    // The selected hero in the party in grey, the others in white.
    EXPECT_EQ(Member(added, 0, NAME_LEFT, NAME_RIGHT, White), 0u);
    EXPECT_GT(Member(added, 0, NAME_LEFT, NAME_RIGHT, Grey), 20u);
    EXPECT_GT(Member(added, 1, NAME_LEFT, NAME_RIGHT, White), 20u);
    m_player->Click(REMOVE_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: kick hero 2")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: hero 2 out of the party", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/heroes-3-failed.png", [](const WindowShot& s) {
                    return !Marked(s, 0) && Button(s, ADD_X) && !Button(s, REMOVE_X);
                }).width)
        << m_run.Log();

    // The henchmen in the order offered: Sela, Gunnar, Bram. Sela hired: marked;
    // Bram's offer ends then and his row goes.
    m_player->Click(HENCHMEN_TAB_X, TAB_Y);
    ASSERT_TRUE(m_run.WaitLog("PartySearch: page 2 shown", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/heroes-4-failed.png", [](const WindowShot& s) {
                    return Named(s, 2) && !Named(s, 3) && Button(s, ADD_X);
                }).width)
        << m_run.Log();
    m_player->Click(ADD_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: hire henchman 31")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: henchman 31 in the party", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: henchman 32 withdrawn", QM_STEP_MS)) << m_run.Log();
    const WindowShot hired = Wait("build/heroes-5-failed.png", [](const WindowShot& s) {
        return Marked(s, 0) && !Marked(s, 1) && !Named(s, 2) && Button(s, REMOVE_X) && !Button(s, ADD_X);
    });
    ASSERT_TRUE(hired.width) << m_run.Log();
    QmSave(hired, "qm/main/tests/search/search-4-henchmen.png", true);
    // Gunnar chosen with a double click is hired at once.
    m_player->DoubleClick(ROW_X, MEMBER_FIRST_Y + MEMBER_ROW);
    ASSERT_TRUE(WaitStep("world: hire henchman 30")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: henchman 30 in the party", QM_STEP_MS)) << m_run.Log();
    m_player->Click(REMOVE_X, BUTTON_Y);
    ASSERT_TRUE(WaitStep("world: kick henchman 30")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartySearch: henchman 30 out of the party", QM_STEP_MS)) << m_run.Log();
}
