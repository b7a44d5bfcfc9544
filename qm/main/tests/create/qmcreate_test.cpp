// Character creation in the program against the stand-ins, as a player
// walks it: the select screen's Create opens the PvP or roleplay choice;
// the choice asks the services for a creation session, whose game server
// raises creation's pages: the campaign carousel, the profession and sex
// cards, the appearance pickers, the body and the colours of the starter
// items the game server equips, the name. A name the
// service holds as taken gets the error box; a free one creates the
// character, which enters the map as the road's characters do. Each step's
// picture is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"
#include "tools/standin/servers/sicreate.h"
#include "tools/standin/servers/siroadrun.h"

namespace {

const float ACCOUNT[2] = {640, 404};
const float PASSWORD[2] = {700, 480};
const float LOGIN[2] = {659, 642};
// The select screen's buttons along the bottom: Create beside Play.
const float CREATE[2] = {578, 989};
const float AWAY[2] = {640, 300};
// Creation's buttons: Next at the lower right.
const float NEXT[2] = {1204, 997};

// The name page's Create at the lower right, its name entry; the error
// box's OK and its message's black field, in the middle of the window.
const float CREATE_BUTTON[2] = {1080, 997};
const float NAME_ENTRY[2] = {627, 928};
const float BOX_OK[2] = {745, 557};
const unsigned BOX_TEXT[4] = {545, 458, 780, 524};
const unsigned BOX_TEXT_BLACK_MIN = 8000;
// The message's first line past where the service's text alone ends: the
// taken name in it carries the line on.
const unsigned BOX_LINE_PAST[4] = {660, 455, 780, 467};
const unsigned BOX_LINE_PAST_MIN = 20;
const wchar_t FREE_NAME[] = L"Tamsin Reed";
// The colours page: the head's row along the top of its pickers, and the
// torso's third and fourth colours (3 and 4) in the row below.
const unsigned HEAD_ROW[4] = {140, 222, 440, 258};
const unsigned HEAD_ROW_BLACK_MIN = 5000;
const float TORSO_COLOR_3[2] = {209, 282};
const float TORSO_COLOR_4[2] = {237, 282};

// The world under the new character: the ground (the content's greens and
// sands, more green than blue) in the lower quarter of the window, where the
// creation scene's dark floor and the loading screen never reach; the HUD
// over it left out.
bool GroundBelow(const WindowShot& shot) {
    unsigned ground = 0, samples = 0;
    for (unsigned y = shot.height * 3 / 4; y < shot.height; y += 16)
        for (unsigned x = 0; x < shot.width; x += 16) {
            if (QmInHud(x, y))
                continue;
            ++samples;
            const uint32_t c = shot.Pixel(x, y);
            const unsigned g = c >> 8 & 255, b = c & 255;
            ground += g > 40 && g * 10 > b * 13;
        }
    return ground * 10 > samples * 9;
}

// A button's face: blue while it takes clicks, grey while it does not.
bool Enabled(const WindowShot& shot, float x, float y) {
    const uint32_t c = shot.Pixel((unsigned)x, (unsigned)y);
    return (c & 255) > (c >> 16 & 255) + 24;
}

// The choice's two cards: the black pixels left and right of the middle,
// while each side holds a card's worth of them.
const unsigned CARD_PIXELS_MIN = 60000;
std::optional<std::pair<unsigned, unsigned>> Cards(const WindowShot& shot) {
    const unsigned left = ColorIn(shot, 0, 640, 200, 800, 0), right = ColorIn(shot, 640, 1280, 200, 800, 0);
    if (left < CARD_PIXELS_MIN || right < CARD_PIXELS_MIN)
        return std::nullopt;
    return std::pair(left, right);
}

// The campaign carousel's cards, each at the least; the appearance page's
// pickers together.
const unsigned CAMPAIGN_CARD_MIN = 15000;
const unsigned PICKERS_MIN = 4 * 60 * 60;

class QmCreate : public QmProgramTest {
protected:
    // The account with a free slot logs in; the select screen stands with
    // its Create button offered.
    void LogIn() {
        ASSERT_TRUE(m_run.WaitLog("Login: step", QM_STEP_MS)) << m_run.Log();
        m_player->Click(ACCOUNT[0], ACCOUNT[1]);
        m_player->Type(standin::ROAD_CREATE_ACCOUNT);
        m_player->Click(PASSWORD[0], PASSWORD[1]);
        m_player->Type(L"secret");
        m_player->Click(LOGIN[0], LOGIN[1]);
        ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 4 slots", QM_STEP_MS)) << m_run.Log();
        m_player->Move(AWAY[0], AWAY[1]);
        ASSERT_TRUE(Offered(CREATE)) << m_run.Log();
    }
    // Whether the button comes to take clicks within a step's time.
    bool Offered(const float button[2]) {
        return WaitForPicture(m_window, [button](const WindowShot& shot) {
                   return shot.width && Enabled(shot, button[0], button[1]) ? std::optional(true) : std::nullopt;
               }).width != 0;
    }
    // The page of a create state once the frame built it and its picture
    // came to rest; a page that never comes leaves the window's picture in build/.
    WindowShot Page(unsigned state, const char picture[]) {
        const std::string line = "CharCreate: state " + std::to_string(state);
        EXPECT_TRUE(m_run.WaitLog(line.c_str(), QM_STEP_MS)) << m_run.Log();
        const WindowShot shot = WaitForPicture(m_window, [](const WindowShot& shot) {
            return shot.width ? std::optional(ColorIn(shot, 0, 1280, 0, 1024, 0)) : std::nullopt;
        });
        if (!shot.width)
            QmSave(QmCapture(m_window), (std::string("build/failed-") + picture).c_str());
        return shot;
    }
    WindowShot Keep(const WindowShot& shot, const char picture[]) {
        QmSave(shot, (std::string("qm/main/tests/create/") + picture).c_str());
        return shot;
    }
};

}  // namespace

TEST_F(QmCreate, CreateOpensTheChoice) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The choice: its two cards stand in the scene, one left and one right
    // of the middle (black: the test content has no art for them), and the
    // select screen's buttons are gone.
    m_player->Click(CREATE[0], CREATE[1]);
    const WindowShot choice = WaitForPicture(m_window, [](const WindowShot& shot) {
        return shot.width && !Enabled(shot, CREATE[0], CREATE[1]) ? Cards(shot) : std::nullopt;
    });
    if (!choice.width)
        QmSave(QmCapture(m_window), "build/failed-create-1-pvp.png");
    ASSERT_TRUE(choice.width) << m_run.Log();
    Keep(choice, "create-1-pvp.png");
    EXPECT_EQ(ColorIn(choice, 600, 680, 0, 1024, 0), 0u) << "nothing of a card in the middle";
}

TEST_F(QmCreate, ThroughThePages) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    m_player->Click(CREATE[0], CREATE[1]);
    ASSERT_TRUE(WaitForPicture(m_window, [](const WindowShot& shot) {
                    return shot.width && !Enabled(shot, CREATE[0], CREATE[1]) ? Cards(shot) : std::nullopt;
                }).width)
        << m_run.Log();
    // Next takes the roleplay card, selected at first: the game server's
    // creation session stands, and creation opens on the campaign carousel,
    // a card for each campaign (black: no art), one in the middle and one to
    // each side.
    m_player->Click(NEXT[0], NEXT[1]);
    ASSERT_TRUE(m_run.WaitLog("CharCli: creation session ready", QM_STEP_MS)) << m_run.Log();
    const WindowShot campaign = Page(0, "create-2-campaign.png");
    ASSERT_TRUE(campaign.width) << m_run.Log();
    Keep(campaign, "create-2-campaign.png");
    for (unsigned third = 0; third < 3; ++third)
        EXPECT_GT(ColorIn(campaign, third * 1280 / 3, (third + 1) * 1280 / 3, 300, 700, 0), CAMPAIGN_CARD_MIN) << third;
    // Next takes the campaign selected at first, the last; so do the
    // profession and the sex pages theirs. The appearance page: its pickers
    // at the left, the new character standing in the scene to the right,
    // nothing black there.
    m_player->Click(NEXT[0], NEXT[1]);
    ASSERT_TRUE(Page(1, "create-profession.png").width) << m_run.Log();
    // The campaign's profession went to the game server, which confirmed it.
    EXPECT_TRUE(WaitStep("creation: option 3 1"));
    m_player->Click(NEXT[0], NEXT[1]);
    ASSERT_TRUE(Page(2, "create-sex.png").width) << m_run.Log();
    m_player->Click(NEXT[0], NEXT[1]);
    const WindowShot appearance = Page(3, "create-3-appearance.png");
    ASSERT_TRUE(appearance.width) << m_run.Log();
    Keep(appearance, "create-3-appearance.png");
    EXPECT_GT(ColorIn(appearance, 0, 640, 100, 480, 0), PICKERS_MIN) << "the pickers";
    EXPECT_EQ(ColorIn(appearance, 640, 1280, 100, 900, 0), 0u);
    // On through the body and colours to the name page: the program stays up
    // as the pointer moves over the pages.
    m_player->Click(NEXT[0], NEXT[1]);
    // The colours page: a row of the eight creation colours for each armour
    // piece the game server equipped (the head's row, with its show-head
    // box, on black: no art). A colour chosen for the torso goes to the game
    // server, which answers with the torso's item in it: the answer ends the
    // request, and Create is offered on the name page.
    const WindowShot colours = Page(4, "create-colours.png");
    ASSERT_TRUE(colours.width) << m_run.Log();
    Keep(colours, "create-colours.png");
    EXPECT_GT(ColorIn(colours, HEAD_ROW[0], HEAD_ROW[2], HEAD_ROW[1], HEAD_ROW[3], 0), HEAD_ROW_BLACK_MIN);
    // Two colours, so that one of them differs from the colour it had.
    m_player->Click(TORSO_COLOR_3[0], TORSO_COLOR_3[1]);
    m_player->Click(TORSO_COLOR_4[0], TORSO_COLOR_4[1]);
    EXPECT_TRUE(WaitStep("creation: colour 2 4"));
    m_player->Click(NEXT[0], NEXT[1]);
    ASSERT_TRUE(Page(5, "create-5-name.png").width) << m_run.Log();
    // The name page: its entry has the focus. The name the service holds as
    // taken is refused: the creation frame's error box stands over the page
    // with the service's text for it and the name in it, its message on
    // black (the test content's) and its OK button.
    m_player->Type(standin::CREATE_TAKEN_NAME);
    ASSERT_TRUE(Offered(CREATE_BUTTON)) << m_run.Log();
    m_player->Click(CREATE_BUTTON[0], CREATE_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("CharCli: creation refused (43)", QM_STEP_MS)) << m_run.Log();
    const WindowShot taken = WaitForPicture(m_window, [](const WindowShot& shot) {
        return shot.width && Enabled(shot, BOX_OK[0], BOX_OK[1]) ? std::optional(ColorIn(shot, BOX_TEXT[0], BOX_TEXT[2],
                                                                                           BOX_TEXT[1], BOX_TEXT[3], 0))
                                                                 : std::nullopt;
    });
    if (!taken.width)
        QmSave(QmCapture(m_window), "build/failed-create-4-taken.png");
    ASSERT_TRUE(taken.width) << m_run.Log();
    Keep(taken, "create-4-taken.png");
    EXPECT_GT(ColorIn(taken, BOX_TEXT[0], BOX_TEXT[2], BOX_TEXT[1], BOX_TEXT[3], 0), BOX_TEXT_BLACK_MIN);
    const unsigned pastArea = (BOX_LINE_PAST[2] - BOX_LINE_PAST[0]) * (BOX_LINE_PAST[3] - BOX_LINE_PAST[1]);
    EXPECT_GT(pastArea - ColorIn(taken, BOX_LINE_PAST[0], BOX_LINE_PAST[2], BOX_LINE_PAST[1], BOX_LINE_PAST[3], 0),
              BOX_LINE_PAST_MIN)
        << "the taken name in the box's message";
    EXPECT_TRUE(WaitStep("creation: create refused: Taken Name"));
    // Creation stays usable: OK closes the box, a free name typed over the
    // taken one creates the character, and it plays: the road selects it and
    // the game server puts it on the map.
    m_player->Click(BOX_OK[0], BOX_OK[1]);
    ASSERT_TRUE(WaitForPicture(m_window, [](const WindowShot& shot) {
                    return shot.width && !ColorIn(shot, BOX_TEXT[0], BOX_TEXT[2], BOX_TEXT[1], BOX_TEXT[3], 0)
                               ? std::optional(true)
                               : std::nullopt;
                }).width)
        << m_run.Log();
    m_player->Click(NAME_ENTRY[0], NAME_ENTRY[1]);
    m_player->Key(VK_END);
    for (size_t i = 0; i < wcslen(standin::CREATE_TAKEN_NAME); ++i)
        m_player->Key(VK_BACK);
    m_player->Type(FREE_NAME);
    ASSERT_TRUE(Offered(CREATE_BUTTON)) << m_run.Log();
    m_player->Click(CREATE_BUTTON[0], CREATE_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("CharCli: character created", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Client: map of mission 0 loaded", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Client: the player's agent 1 is ready", QM_STEP_MS)) << m_run.Log();
    EXPECT_TRUE(WaitStep("creation: create Tamsin Reed"));
    EXPECT_TRUE(WaitStep("select Tamsin Reed"));
    const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) {
        return shot.width && GroundBelow(shot) ? std::optional(true) : std::nullopt;
    });
    if (!world.width)
        QmSave(QmCapture(m_window), "build/failed-create-5-world.png");
    ASSERT_TRUE(world.width) << m_run.Log();
    QmSave(world, "qm/main/tests/create/create-5-world.png", true);
}
