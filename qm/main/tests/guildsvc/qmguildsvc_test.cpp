// The guild master in the program against the stand-ins, one conversation
// each: a guild service bought for the guild (the service already owned
// marked, the gold taken; the detail's cost turns into the owned mark),
// faction points given to the alliance once the player's name is typed (an
// offer of a faction that is none dropped first; the confirmation goes once
// the points are below what may be given), and, for a player without a
// guild, a guild registered with its name and tag (OK lit once both are
// valid); then the tabard designed and bought, and the sword engraved
// with the player's name by the customiser (the named helm cannot be). The
// pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The pages at the lower left: the rows from the top of the page, the two
// buttons at its bottom right.
const float ROW_FIRST[2] = {100, 644}, ROW_STEP = 30;
const float ACTION_BUTTON[2] = {200, 995};
// The services page's detail above the buttons: its name line with the
// cost's coins at the right.
const unsigned DETAIL_COST[4] = {200, 900, 410, 935};
// The faction page's name edit and the area of its text.
const float NAME_EDIT[2] = {204, 743};
const unsigned NAME_TEXT[4] = {35, 735, 370, 752};
// The customiser's item rows.
const float ITEM_ROW_FIRST[2] = {100, 638}, ITEM_ROW_STEP = 50;
// The tabard designer's doll: the upper half of its figure.
const unsigned DOLL_UPPER[4] = {30, 700, 150, 800};
// The tabard designer's Accept and Random.
const float TABARD_ACCEPT[2] = {126, 995}, TABARD_RANDOM[2] = {232, 995};
// The registration page's name and tag fields, and its OK.
const float GUILD_NAME_EDIT[2] = {144, 633}, GUILD_TAG_EDIT[2] = {144, 917}, REGISTER_BUTTON[2] = {232, 995};

bool Coin(uint32_t p) {
    return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) > 140 && (p & 0xFF) < 100;
}
bool Lit(uint32_t p) {
    return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) > 150 && (p & 0xFF) > 150;
}
// An enabled button's face is blue, a disabled one's grey.
bool ButtonBlue(uint32_t p) {
    return (p & 0xFF) > 100 && (p & 0xFF) > (p >> 16 & 0xFF) + 40;
}
// A point of a button's face beside its text.
bool FaceBlue(const WindowShot& s, const float button[2]) {
    return ButtonBlue(s.Pixel((unsigned)button[0] - 40, (unsigned)button[1] + 3));
}
unsigned Count(const WindowShot& s, const unsigned area[4], bool (*pass)(uint32_t)) {
    return BoxOf(area, [&](unsigned x, unsigned y) { return pass(s.Pixel(x, y)); }).count;
}

// The world moves behind the pages: the first capture the look accepts,
// within a step's time (saved to failed when none).
template <class Look>
WindowShot Until(HWND window, const char failed[], Look look) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS; Sleep(100)) {
        const WindowShot shot = QmCapture(window);
        if (shot.width && look(shot))
            return shot;
    }
    QmSave(QmCapture(window), failed);
    return {};
}

using QmGuildSvc = QmProgramTest;

}  // namespace

TEST_F(QmGuildSvc, ServicesAreBoughtAndPointsGiven) {
    m_servers->GuildWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(WaitStep("world: guild")) << m_run.Log();
    m_servers->GuildMasterWorld(1);
    ASSERT_TRUE(WaitStep("world: guild services offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: guild services page with 4 services", QM_STEP_MS)) << m_run.Log();
    // Service 3, the second row: its detail with its cost in coins.
    m_player->Click(ROW_FIRST[0], ROW_FIRST[1] + ROW_STEP);
    const WindowShot chosen = Until(m_window, "build/guildsvc-1-chosen-failed.png",
                                    [](const WindowShot& s) { return Count(s, DETAIL_COST, Coin) > 20; });
    ASSERT_TRUE(chosen.width) << m_run.Log();
    QmSave(chosen, "build/guildsvc-1-chosen.png");
    EXPECT_TRUE(FaceBlue(chosen, ACTION_BUTTON));
    m_player->Click(ACTION_BUTTON[0], ACTION_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("Vendor: guild service 3 asked for 50000", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: guild service 3 for 50000")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: guild service 3 bought", QM_STEP_MS)) << m_run.Log();
    // Owned now: the coins give way to the mark, Buy goes grey.
    const WindowShot bought = Until(m_window, "build/guildsvc-1-bought-failed.png", [](const WindowShot& s) {
        return Count(s, DETAIL_COST, Coin) == 0 && !FaceBlue(s, ACTION_BUTTON);
    });
    ASSERT_TRUE(bought.width) << m_run.Log();
    QmSave(bought, "qm/main/tests/guildsvc/guildsvc-1-services.png", true);

    m_servers->GuildMasterWorld(2);
    ASSERT_TRUE(WaitStep("world: guild faction offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: service offer 6 dropped: a faction other than 0 and 1", QM_STEP_MS))
        << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: faction page for faction 1", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Until(m_window, "build/guildsvc-2-open-failed.png",
                                  [](const WindowShot& s) { return Count(s, NAME_TEXT, Lit) > 0; });
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "build/guildsvc-2-open.png");
    m_player->Click(NAME_EDIT[0], NAME_EDIT[1]);
    m_player->Type(L"Wren Ashdown");
    // Typed exactly, the name lights Give Points.
    const WindowShot typed = Until(m_window, "build/guildsvc-2-typed-failed.png", [](const WindowShot& s) {
        return FaceBlue(s, ACTION_BUTTON);
    });
    ASSERT_TRUE(typed.width) << m_run.Log();
    QmSave(typed, "qm/main/tests/guildsvc/guildsvc-2-faction.png", true);
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(m_run.WaitLog("Vendor: faction 1 points asked", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: guild faction 1 5000")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: faction 1 points given", QM_STEP_MS)) << m_run.Log();
    // 200 points left: the confirmation is gone.
    const WindowShot given = Until(m_window, "build/guildsvc-2-given-failed.png",
                                   [](const WindowShot& s) { return Count(s, NAME_TEXT, Lit) == 0; });
    ASSERT_TRUE(given.width) << m_run.Log();
    QmSave(given, "build/guildsvc-2-given.png");

    m_servers->GuildMasterWorld(4);
    ASSERT_TRUE(WaitStep("world: guild tabard offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: guild tabard page for 5000", QM_STEP_MS)) << m_run.Log();
    // The guild's own cape on the doll: nothing to buy yet.
    const WindowShot cape = Until(m_window, "build/guildsvc-4-open-failed.png", [](const WindowShot& s) {
        return !FaceBlue(s, TABARD_ACCEPT) && FaceBlue(s, TABARD_RANDOM);
    });
    ASSERT_TRUE(cape.width) << m_run.Log();
    QmSave(cape, "build/guildsvc-4-open.png");
    m_player->Click(TABARD_RANDOM[0], TABARD_RANDOM[1]);
    const WindowShot designed = Until(m_window, "build/guildsvc-4-designed-failed.png",
                                      [](const WindowShot& s) { return FaceBlue(s, TABARD_ACCEPT); });
    ASSERT_TRUE(designed.width) << m_run.Log();
    // The doll dressed anew takes a moment; its camera settles on the whole
    // figure (it once went on to the legs alone): the tunic in its upper half.
    Sleep(1500);
    const WindowShot dressed = QmCapture(m_window);
    QmSave(dressed, "qm/main/tests/guildsvc/guildsvc-4-tabard.png", true);
    EXPECT_GT(Count(dressed, DOLL_UPPER, Tunic), 200u);
    m_player->Click(TABARD_ACCEPT[0], TABARD_ACCEPT[1]);
    ASSERT_TRUE(m_run.WaitLog("Vendor: guild tabard asked for 5000", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: guild tabard bought", QM_STEP_MS)) << m_run.Log();
    bool tabard = false;
    for (const std::string& seen : m_servers->Steps())
        tabard = tabard || seen.rfind("world: guild tabard for 5000:", 0) == 0;
    EXPECT_TRUE(tabard);

    // The customiser lists the sword and the helm (already named), not the stack of 20.
    m_servers->GuildMasterWorld(5);
    ASSERT_TRUE(WaitStep("world: customizer offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: customizer page with 2 items for 250", QM_STEP_MS)) << m_run.Log();
    m_player->Click(ITEM_ROW_FIRST[0], ITEM_ROW_FIRST[1] + ITEM_ROW_STEP);
    const WindowShot named = Until(m_window, "build/guildsvc-5-named-failed.png",
                                   [](const WindowShot& s) { return !FaceBlue(s, ACTION_BUTTON); });
    ASSERT_TRUE(named.width) << m_run.Log();
    m_player->Click(ITEM_ROW_FIRST[0], ITEM_ROW_FIRST[1]);
    const WindowShot sword = Until(m_window, "build/guildsvc-5-sword-failed.png",
                                   [](const WindowShot& s) { return FaceBlue(s, ACTION_BUTTON); });
    ASSERT_TRUE(sword.width) << m_run.Log();
    QmSave(sword, "qm/main/tests/guildsvc/guildsvc-5-customize.png", true);
    m_player->Click(ACTION_BUTTON[0], ACTION_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("Vendor: customize item 28673 for 250", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: customize 28673 for 250")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: item 28673 customized", QM_STEP_MS)) << m_run.Log();
    // Named now, the sword cannot be customised again.
    const WindowShot done = Until(m_window, "build/guildsvc-5-done-failed.png",
                                  [](const WindowShot& s) { return !FaceBlue(s, ACTION_BUTTON); });
    ASSERT_TRUE(done.width) << m_run.Log();
    QmSave(done, "build/guildsvc-5-done.png");
}

TEST_F(QmGuildSvc, AGuildIsRegistered) {
    m_servers->UnguildedWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(WaitStep("world: guild unguilded")) << m_run.Log();
    m_servers->GuildMasterWorld(3);
    ASSERT_TRUE(WaitStep("world: guild register offered")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: guild registration page for 20000", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Until(m_window, "build/guildsvc-3-open-failed.png", [](const WindowShot& s) {
        const float exit[2] = {REGISTER_BUTTON[0] + 100, REGISTER_BUTTON[1]};
        return !FaceBlue(s, REGISTER_BUTTON) && FaceBlue(s, exit);
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    m_player->Click(GUILD_NAME_EDIT[0], GUILD_NAME_EDIT[1]);
    m_player->Type(L"Harbour Lanterns");
    m_player->Click(GUILD_TAG_EDIT[0], GUILD_TAG_EDIT[1]);
    m_player->Type(L"HL");
    const WindowShot typed = Until(m_window, "build/guildsvc-3-typed-failed.png", [](const WindowShot& s) {
        return FaceBlue(s, REGISTER_BUTTON);
    });
    ASSERT_TRUE(typed.width) << m_run.Log();
    QmSave(typed, "qm/main/tests/guildsvc/guildsvc-3-register.png", true);
    m_player->Click(REGISTER_BUTTON[0], REGISTER_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("Vendor: guild registration asked for 20000", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: guild register Harbour Lanterns [HL] for 20000")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Vendor: guild registered", QM_STEP_MS)) << m_run.Log();
}
