// The product's main road under Wine: Qm.exe with the stand-in servers and
// the generated archive draws the login screen; its options dialog opens at
// its place and closes by its close box and by Escape; a wrong password
// shows an error box in its frame; a login typed into its fields as a player
// types it fades to the character select screen listing the stand-in's
// characters in name order, each card a portrait of its character, and on
// Play asks the services for the character and reaches the loading screen,
// which covers the select screen and names the mission; the game server
// then puts the player on the generated map, which loads from the archive,
// and the game view shows the world with the player's agent and two more
// among trees and rocks; a click on the standing figure selects it, and its
// name shows at it; the server's redirect to the outpost leaves the map,
// unloading it and its agents' views, and enters the outpost's map anew.
// One run for the whole road; each step's picture is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"
#include "tools/hostrun/hostfolder.h"
#include "tools/standin/servers/siroadrun.h"

namespace {

const DWORD START_MS = 120000;  // a cold Wine and a busy machine
const DWORD EXIT_MS = 60000;

// The UI lays out in the window's pixels (the test display's window is
// 1280 x 1024). The login dialog stands with its upper left corner at
// (489, 357): its account field takes the focus first, the Login button's
// centre is 170 x 285 into it. The logo, 512 x 128, stands centred 18
// pixels below the window's top edge, its golden letters in the middle.
const unsigned WINDOW[2] = {1280, 1024};
const float LOGIN[2] = {659, 642};
const unsigned LOGO[4] = {384, 18, 896, 146};  // x0, y0, x1, y1 (exclusive)
const unsigned LOGO_GOLD_MIN = 3000;           // pixels of its letters, at the least
const float ACCOUNT[2] = {640, 404};   // in the account field
const float PASSWORD[2] = {700, 480};  // in the password field
// The login frame's options button, at the lower right.
const float OPTIONS[2] = {1212, 984};
// The options dialog: the form puts it 600 x 460 in the middle of the window,
// (340, 282) to (940, 742). The content's art draws its caption bar, the
// border of its body and its close box, whose light cross crosses its middle
// (tools/contentgen/uiart.py).
const unsigned DIALOG[4] = {340, 282, 940, 742};
const uint32_t CAPTION_COLOR = 0x304060, BORDER_COLOR = 0x687890, CLOSE_COLOR = 0xAABADC;
// The announcement dialog's left and right edges: 420 wide, centred.
const unsigned ANNOUNCEMENT[2] = {430, 850};
const float CLOSE_BOX[2] = {924, 292};
// The error box over the login dialog, its border crossing the middle row
// at its left and right edges and the middle column at its top and bottom.
const unsigned ERROR_ROW = 500, ERROR_COLUMN = 640;
const unsigned ERROR_LEFT = 459, ERROR_RIGHT = 820, ERROR_TOP = 424, ERROR_BOTTOM = 593;
// The select screen's form: the cards stand across the lower part, the first
// at the left, each a portrait of its character's head in a frame (dark
// without the content's art); the Play button.
const unsigned CARD_CENTRES[3][2] = {{500, 869}, {640, 869}, {780, 869}};
const unsigned CARD_REACH = 45;  // from a centre to the edge of a card grown to its largest
const float PLAY[2] = {452, 989};
const float AWAY[2] = {640, 300};  // over no card: no card grows under the mouse
// The loading screen's name line, without the content's form at the lower left.
const unsigned NAME_LINE[4] = {0, 1000, 200, 1024};
// The lower tier of the crown of the tree left of the deck in the world.
const unsigned TREE_CROWN[4] = {200, 230, 340, 330};

// The pixels of the logo's golden letters in the rectangle: bright red,
// green between, little blue.
unsigned GoldIn(const WindowShot& shot, unsigned x0, unsigned x1, unsigned y0, unsigned y1) {
    unsigned count = 0;
    for (unsigned y = y0; y < y1 && y < shot.height; ++y)
        for (unsigned x = x0; x < x1 && x < shot.width; ++x) {
            const uint32_t p = shot.Pixel(x, y);
            const unsigned red = p >> 16 & 255, green = p >> 8 & 255, blue = p & 255;
            count += red >= 180 && green >= 110 && green < red && blue + 60 <= green;
        }
    return count;
}

// The options dialog as it stands: its caption bar, its close box, its
// border at its four edges, and nothing of its border outside them.
bool OptionsOpen(const WindowShot& shot) {
    const unsigned* d = DIALOG;
    const unsigned midX = (d[0] + d[2]) / 2, midY = (d[1] + d[3]) / 2;
    return NearAt(shot, midX, d[1] - 4, CAPTION_COLOR) && NearAt(shot, (unsigned)CLOSE_BOX[0], (unsigned)CLOSE_BOX[1], CLOSE_COLOR) &&
           NearAt(shot, d[0] - 1, midY, BORDER_COLOR) && NearAt(shot, d[2] + 1, midY, BORDER_COLOR) &&
           NearAt(shot, midX, d[3] + 3, BORDER_COLOR) && !NearAt(shot, d[0] - 8, midY, BORDER_COLOR) &&
           !NearAt(shot, d[2] + 8, midY, BORDER_COLOR);
}
bool OptionsClosed(const WindowShot& shot) {
    const unsigned* d = DIALOG;
    return shot.width && !NearAt(shot, (d[0] + d[2]) / 2, d[1] - 4, CAPTION_COLOR) &&
           !NearAt(shot, (unsigned)CLOSE_BOX[0], (unsigned)CLOSE_BOX[1], CLOSE_COLOR);
}
// The error box's border at its four edges, outside the login dialog's.
bool ErrorBoxOpen(const WindowShot& shot) {
    return NearAt(shot, ERROR_LEFT, ERROR_ROW, BORDER_COLOR) && NearAt(shot, ERROR_RIGHT, ERROR_ROW, BORDER_COLOR) &&
           NearAt(shot, ERROR_COLUMN, ERROR_TOP, BORDER_COLOR) && NearAt(shot, ERROR_COLUMN, ERROR_BOTTOM, BORDER_COLOR);
}

// A card as the pixels about its centre that are its frame (dark) or its
// portrait (the colour at its centre): it grows while the card is selected,
// more when it was chosen.
unsigned CardPixels(const WindowShot& shot, unsigned card) {
    const unsigned cx = CARD_CENTRES[card][0], cy = CARD_CENTRES[card][1];
    const uint32_t portrait = shot.Pixel(cx, cy);
    unsigned count = 0;
    for (unsigned y = cy - CARD_REACH; y < cy + CARD_REACH && y < shot.height; ++y)
        for (unsigned x = cx - CARD_REACH; x < cx + CARD_REACH && x < shot.width; ++x) {
            const uint32_t c = shot.Pixel(x, y);
            count += Dark(c) || Near(c, portrait);
        }
    return count;
}

// The performance overlay's frame, by the form: 560 x 20 pixels at 10, 10.
// Its text is white, the sky behind it black.
const unsigned PERF[4] = {10, 10, 570, 30};
const unsigned COMPASS_WIDTH = 190;  // and its margin, at the upper right
bool Bright(uint32_t c) {
    return (c >> 16 & 255) > 60 && (c >> 8 & 255) > 60 && (c & 255) > 60;
}

// Until the condition holds; false after QM_STEP_MS.
template <class Condition>
bool WaitFor(Condition condition) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS;) {
        if (condition())
            return true;
        Sleep(20);  // a poll of the stand-in's record, not a wait for time to pass
    }
    return condition();
}

// The world: the ground under the camera fills the lower quarter of the
// window (nothing of the loading screen's dark: the content's grass, sand
// and meadow, each far more green than blue), the deck prop stands ahead (its
// model's brown) and the three agents by it (the figures' blue tunics),
// trees about it. The shades are the colours' as the light leaves them: told by their
// channels' proportions.
bool Ground(uint32_t c) {
    const int g = c >> 8 & 255, b = c & 255;
    return g > 40 && g * 10 > b * 13;
}
bool Deck(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r > 60 && r * 10 > g * 14 && g * 10 > b * 16;
}
// A tree's crown: blue-green, bluer than any of the ground's greens.
bool Crown(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return g > 40 && g > r * 2 && b <= g && !Ground(c);
}
bool AgentTunic(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return b > 60 && b * 10 > r * 15 && b * 10 > g * 12;
}
template <class Kind>
unsigned CountOf(const WindowShot& shot, Kind kind) {
    unsigned count = 0;
    for (unsigned y = 0; y < shot.height; y += 2)
        for (unsigned x = 0; x < shot.width; x += 2)
            count += kind(shot.Pixel(x, y));
    return count;
}
bool WorldShown(const WindowShot& shot) {
    if (!shot.width)
        return false;
    // The ground fills the lower quarter but where the HUD stands over it.
    for (unsigned y = shot.height * 3 / 4; y < shot.height; y += 16)
        for (unsigned x = 0; x < shot.width; x += 16)
            if (!QmInHud(x, y) && !Ground(shot.Pixel(x, y)))
                return false;
    // Counted on every fourth pixel: the deck covers about a tenth of the
    // window, the three tunics about a two hundredth.
    return CountOf(shot, Deck) > 15000 && CountOf(shot, AgentTunic) > 800;
}

// The damage number's red digits (the hits' sheet) where they rise over the
// standing figure, at the left of the world's picture, and nowhere else.
const unsigned NUMBER[4] = {320, 280, 460, 580};
bool NumberOver(const WindowShot& shot) {
    unsigned in = 0, out = 0;
    for (unsigned y = 0; y < shot.height; ++y)
        for (unsigned x = 0; x < shot.width; ++x) {
            // The HUD's own reds (a skill's unmet requirement) are not the number.
            const uint32_t c = shot.Pixel(x, y);
            if (!QmInHud(x, y) && (c >> 16 & 255) > 200 && (c >> 8 & 255) < 100 && (c & 255) < 100)
                ++(x >= NUMBER[0] && x < NUMBER[2] && y >= NUMBER[1] && y < NUMBER[3] ? in : out);
        }
    return in > 100 && out == 0;
}

// The standing figure in the world's picture before the walk: its blue
// tunic's pixels left of the deck; its centre, where a click selects it.
const unsigned FIGURE[4] = {300, 380, 470, 600};
bool FigureAt(const WindowShot& shot, float centre[2]) {
    unsigned count = 0;
    float x = 0, y = 0;
    for (unsigned py = FIGURE[1]; py < FIGURE[3]; ++py)
        for (unsigned px = FIGURE[0]; px < FIGURE[2]; ++px)
            if (AgentTunic(shot.Pixel(px, py))) {
                ++count;
                x += (float)px;
                y += (float)py;
            }
    if (count < 40)
        return false;
    centre[0] = x / (float)count;
    centre[1] = y / (float)count;
    return true;
}
// The name of the selected figure stands over its head, in the neutral's
// yellow green: pixels of that colour in a band over the figure's head,
// above its tunic, that were not there before it was selected.
bool NameColor(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return g > 150 && r > 90 && r * 10 < g * 9 && b * 3 < g;
}
unsigned NamePixels(const WindowShot& before, const WindowShot& after, const float figure[2]) {
    unsigned count = 0;
    const unsigned x0 = (unsigned)figure[0] - 90, x1 = (unsigned)figure[0] + 90;
    const unsigned y0 = (unsigned)figure[1] - 110, y1 = (unsigned)figure[1] - 40;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
            count += NameColor(after.Pixel(x, y)) && !NameColor(before.Pixel(x, y));
    return count;
}

}  // namespace

TEST(QmRoad, LoginSelectPlayLoading) {
    const std::wstring folder = QmRun::MakeFolder();
    QmInstalledAt installed(folder + L"Qm.exe");
    standin::RoadServers servers(true, true);
    ASSERT_NO_FATAL_FAILURE(QmMakeContent(folder, servers.FilePort()));
    QmRun run;
    // No sound option: the audio library's device plays, as for a player.
    // The performance overlay shows over the world.
    ASSERT_TRUE(run.Start(folder, L"-windowed -perf -authsrv 127.0.0.1:" + std::to_wstring(servers.AuthPort())));
    ASSERT_TRUE(run.WaitLog("Client: first frame presented", START_MS)) << run.Log();
    HWND window = QmFindWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QmBringToFront(window));
    const CPlayer player(window);

    // The login screen: its logo where the login frame puts it, golden
    // letters on both sides of the middle, and none of them around it.
    RECT client;
    GetClientRect(window, &client);
    ASSERT_EQ((unsigned)client.right, WINDOW[0]);
    ASSERT_EQ((unsigned)client.bottom, WINDOW[1]);
    const unsigned* r = LOGO;
    const unsigned middle = (r[0] + r[2]) / 2;
    const WindowShot login = WaitForPicture(window, [&](const WindowShot& shot) -> std::optional<unsigned> {
        const unsigned count = GoldIn(shot, r[0], r[2], r[1], r[3]);
        return count >= LOGO_GOLD_MIN ? std::optional(count) : std::nullopt;
    });
    ASSERT_TRUE(login.width) << run.Log();
    QmSave(login, "qm/main/tests/road-1-login.png");
    const unsigned gold = GoldIn(login, r[0], r[2], r[1], r[3]);
    EXPECT_GE(GoldIn(login, r[0], middle, r[1], r[3]), gold / 3);
    EXPECT_GE(GoldIn(login, middle, r[2], r[1], r[3]), gold / 3);
    EXPECT_EQ(GoldIn(login, r[0] - 8, r[2] + 8, 0, r[3] + 8), gold);

    // The options dialog at its place, its rows inside it; closed by its
    // close box, then opened again and closed by Escape.
    const auto options = [](const WindowShot& shot) { return OptionsOpen(shot) ? std::optional(true) : std::nullopt; };
    const auto closed = [](const WindowShot& shot) { return OptionsClosed(shot) ? std::optional(true) : std::nullopt; };
    player.Click(OPTIONS[0], OPTIONS[1]);
    const WindowShot opened = WaitForPicture(window, options);
    ASSERT_TRUE(opened.width) << run.Log();
    QmSave(opened, "qm/main/tests/road-2-options.png");
    for (unsigned y = DIALOG[1]; y < DIALOG[3]; y += 8)
        EXPECT_TRUE(Dark(opened.Pixel(DIALOG[2] + 20, y))) << "nothing of the dialog right of it, at " << y;
    player.Click(CLOSE_BOX[0], CLOSE_BOX[1]);
    ASSERT_TRUE(WaitForPicture(window, closed).width) << "the close box closes it";
    player.Click(OPTIONS[0], OPTIONS[1]);
    ASSERT_TRUE(WaitForPicture(window, options).width) << run.Log();
    player.Key(VK_ESCAPE);
    ASSERT_TRUE(WaitForPicture(window, closed).width) << "Escape closes it";

    // A wrong password: the error box stands in its frame over the login dialog.
    player.Click(ACCOUNT[0], ACCOUNT[1]);
    player.Type(L"player@example.com");
    player.Key(VK_TAB);
    player.Type(L"secre");
    player.Click(LOGIN[0], LOGIN[1]);
    const WindowShot error =
        WaitForPicture(window, [](const WindowShot& shot) { return ErrorBoxOpen(shot) ? std::optional(true) : std::nullopt; });
    ASSERT_TRUE(error.width) << run.Log();
    QmSave(error, "qm/main/tests/road-3-error.png");
    EXPECT_TRUE(Dark(error.Pixel(ERROR_LEFT - 6, ERROR_ROW))) << "the border is the box's edge";
    player.Key(VK_RETURN);
    ASSERT_TRUE(WaitForPicture(window, [](const WindowShot& shot) {
                    return shot.width && !ErrorBoxOpen(shot) ? std::optional(true) : std::nullopt;
                }).width)
        << run.Log();

    // Typed as a player types: the password made right (whatever the field
    // kept of the wrong one goes), the button.
    player.Click(PASSWORD[0], PASSWORD[1]);
    player.Key(VK_END);
    for (unsigned i = 0; i < 8; ++i)
        player.Key(VK_BACK);
    player.Type(L"secret");
    player.Click(LOGIN[0], LOGIN[1]);
    ASSERT_TRUE(run.WaitLog("OnAccountLogin err=0", QM_STEP_MS)) << run.Log();
    ASSERT_TRUE(run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << run.Log();

    // Three cards in name order; the current character (the first the list
    // brought, Wren Ashdown) is selected, the last card, standing larger.
    // The login fades out, the select screen in, and the cards come to rest.
    player.Move(AWAY[0], AWAY[1]);
    const auto cards = [](const WindowShot& shot) -> std::optional<std::vector<unsigned>> {
        std::vector<unsigned> pixels;
        for (unsigned card = 0; card < 3; ++card)
            pixels.push_back(CardPixels(shot, card));
        for (unsigned count : pixels)
            if (count <= 3000)
                return std::nullopt;
        return pixels;
    };
    // At rest the selected card stands larger than the others.
    const WindowShot select = WaitForPicture(window, [&](const WindowShot& shot) {
        const std::optional<std::vector<unsigned>> now = cards(shot);
        return now && (*now)[2] > (*now)[0] * 11 / 10 && (*now)[2] > (*now)[1] * 11 / 10 ? now : std::nullopt;
    });
    ASSERT_TRUE(select.width) << run.Log();
    QmSave(select, "qm/main/tests/road-4-select.png");
    // Each card's portrait is its character's head, lit: not the dark of a
    // card without the content's art.
    for (unsigned card = 0; card < 3; ++card) {
        const uint32_t portrait = select.Pixel(CARD_CENTRES[card][0], CARD_CENTRES[card][1]);
        EXPECT_FALSE(Dark(portrait)) << "card " << card << " " << std::hex << portrait;
    }
    unsigned before[3];
    for (unsigned card = 0; card < 3; ++card)
        before[card] = CardPixels(select, card);
    EXPECT_GT(before[2], before[0] * 11 / 10);
    EXPECT_GT(before[2], before[1] * 11 / 10);

    // The first card (Brannoc Vale), then Play: the services make it current.
    player.Click((float)CARD_CENTRES[0][0], (float)CARD_CENTRES[0][1]);
    player.Move(AWAY[0], AWAY[1]);
    const WindowShot picked = WaitForPicture(window, [&](const WindowShot& shot) {
        const std::optional<std::vector<unsigned>> now = cards(shot);
        return now && (*now)[0] > before[0] * 12 / 10 && (*now)[2] < before[2] * 19 / 20 ? now : std::nullopt;
    });
    ASSERT_TRUE(picked.width) << run.Log();
    EXPECT_GT(CardPixels(picked, 0), before[0] * 12 / 10) << "chosen, the card grows";
    EXPECT_LT(CardPixels(picked, 2), before[2] * 19 / 20) << "no longer selected";
    player.Click(PLAY[0], PLAY[1]);
    ASSERT_TRUE(run.WaitLog("Client: loading begins", QM_STEP_MS)) << run.Log();
    // The select screen fades out, the loading screen in: nothing of the
    // cards stays, and the mission's name line shows.
    const WindowShot loading =
        WaitForPicture(window, [](const WindowShot& shot) { return std::optional(shot.file); });
    ASSERT_TRUE(loading.width) << run.Log();
    QmSave(loading, "qm/main/tests/road-5-loading.png");
    // Every text up to here is in the content: the client logs each string
    // it asked for that reads as nothing.
    EXPECT_EQ(QmLogLinesWith(run.Log(), "Text: No text for string "), "");
    for (unsigned card = 0; card < 3; ++card)
        EXPECT_TRUE(Dark(loading.Pixel(CARD_CENTRES[card][0], CARD_CENTRES[card][1]))) << "card " << card;
    unsigned name = 0;
    for (unsigned y = NAME_LINE[1]; y < NAME_LINE[3]; ++y)
        for (unsigned x = NAME_LINE[0]; x < NAME_LINE[2]; ++x)
            name += !Dark(loading.Pixel(x, y));
    EXPECT_GT(name, 20u) << "the mission's name";
    EXPECT_EQ(servers.Steps(),
              (std::vector<std::string>{"login", "purchase offer", "select Brannoc Vale", "game request"}));

    // The game server puts the player on the map: it loads, the player's
    // agent reports itself ready and the game view shows the world.
    servers.ReleaseWorld();
    ASSERT_TRUE(run.WaitLog("Client: map of mission 0 loaded", QM_STEP_MS)) << run.Log();
    ASSERT_TRUE(run.WaitLog("Client: the player's agent 1 is ready", QM_STEP_MS)) << run.Log();
    const WindowShot world = WaitForPicture(window, [](const WindowShot& shot) -> std::optional<bool> {
        return WorldShown(shot) ? std::optional(true) : std::nullopt;
    });
    if (!world.width)
        QmSave(QmCapture(window), "build/road-6-world-failed.png");
    ASSERT_TRUE(world.width) << run.Log();
    QmSave(world, "qm/main/tests/road-6-world.png", true);
    // The ground below the horizon is textured: nowhere the solid white the
    // client draws for a ground texture it could not load (the HUD has white
    // in its icons and texts).
    unsigned white = 0;
    for (unsigned y = WINDOW[1] / 2; y < WINDOW[1]; y += 4)
        for (unsigned x = 0; x < WINDOW[0]; x += 4)
            white += !QmInHud(x, y) && Near(world.Pixel(x, y), 0xFFFFFF);
    EXPECT_EQ(white, 0u) << "white ground";
    // A tree stands where the scenery places it: its crown fills most of the place.
    unsigned crown = 0, samples = 0;
    for (unsigned y = TREE_CROWN[1]; y < TREE_CROWN[3]; y += 4)
        for (unsigned x = TREE_CROWN[0]; x < TREE_CROWN[2]; x += 4, ++samples)
            crown += Crown(world.Pixel(x, y));
    EXPECT_GT(crown * 4, samples * 3) << crown << " of " << samples;
    // The performance overlay's line stands in its frame along the upper left
    // of the view, over the sky; nothing of it outside its frame (the
    // compass, with its map, stands at the upper right).
    unsigned inside = 0, outside = 0;
    for (unsigned y = 0; y < PERF[3] + 20; ++y)
        for (unsigned x = 0; x < WINDOW[0] - COMPASS_WIDTH; ++x)
            (x >= PERF[0] && x < PERF[2] && y >= PERF[1] && y < PERF[3] ? inside : outside) +=
                Bright(world.Pixel(x, y));
    EXPECT_GT(inside, 30u) << "the overlay's text";
    EXPECT_EQ(outside, 0u);
    // The player's agent hits the standing figure: the number rises over it.
    servers.HitWorld();
    WindowShot hit;  // it lives a second: the first picture that shows it
    ASSERT_TRUE(WaitFor([&] { return NumberOver(hit = QmCapture(window)); })) << run.Log();
    QmSave(hit, "qm/main/tests/road-9-number.png", true);

    // A click on the standing figure selects it: its name shows over its head.
    // The figure is of no one's side: the selection is not reported.
    const auto sent = [&](uint32_t id) {
        const std::vector<uint32_t> ids = servers.GameMessages();
        return (unsigned)std::count(ids.begin(), ids.end(), id);
    };
    WindowShot unselected;  // once the number has gone from over it
    ASSERT_TRUE(WaitFor([&] {
        unselected = QmCapture(window);
        unsigned red = 0;
        for (unsigned y = NUMBER[1]; y < NUMBER[3]; ++y)
            for (unsigned x = NUMBER[0]; x < NUMBER[2]; ++x) {
                const uint32_t c = unselected.Pixel(x, y);
                red += (c >> 16 & 255) > 200 && (c >> 8 & 255) < 100 && (c & 255) < 100;
            }
        return red == 0;
    }));
    float figure[2];
    ASSERT_TRUE(FigureAt(unselected, figure)) << "the figure in the world";
    player.Click(figure[0], figure[1]);
    const WindowShot selected = WaitForPicture(window, [&](const WindowShot& shot) -> std::optional<bool> {
        return NamePixels(unselected, shot, figure) > 30 ? std::optional(true) : std::nullopt;
    });
    if (!selected.width)
        QmSave(QmCapture(window), "build/road-10-selected-failed.png");
    ASSERT_TRUE(selected.width) << run.Log();
    QmSave(selected, "qm/main/tests/road-10-selected.png", true);
    EXPECT_GT(NamePixels(unselected, selected, figure), 30u);
    EXPECT_EQ(sent(0x48) + sent(0x4A), 0u);

    // Walking: the forward key held walks the character toward the deck,
    // asked of the server (0x43) and shown at once; the camera follows, the
    // deck grows in the window; let go, the character stops (0x4d).
    const unsigned deckBefore = CountOf(world, Deck);
    player.Hold('W', true);
    const WindowShot nearer = WaitForPicture(window, [&](const WindowShot& shot) -> std::optional<bool> {
        return CountOf(shot, Deck) > deckBefore * 13 / 10 ? std::optional(true) : std::nullopt;
    });
    player.Hold('W', false);
    ASSERT_TRUE(nearer.width) << run.Log();
    EXPECT_GE(sent(0x43), 1u) << run.Log();
    ASSERT_TRUE(WaitFor([&] { return sent(0x4D) >= 1; })) << "the stop" << run.Log();
    QmSave(nearer, "qm/main/tests/road-7-walked.png", true);
    // A click on the ground ahead walks there (0x44).
    player.Click(WINDOW[0] / 2.0f, WINDOW[1] * 0.8f);
    ASSERT_TRUE(WaitFor([&] { return sent(0x44) >= 1; })) << "the ground point";

    // The server's announcement opens its dialog over the world: 420 x 300
    // in the middle of the window, its border crossing the middle row.
    servers.TellWorld();
    ASSERT_TRUE(run.WaitLog("GmView: announcement shown", QM_STEP_MS)) << run.Log();
    const auto announced = [](const WindowShot& shot) -> std::optional<bool> {
        bool left = false, right = false;
        for (unsigned x = ANNOUNCEMENT[0] - 10; x < ANNOUNCEMENT[0] + 10; ++x)
            left |= NearAt(shot, x, WINDOW[1] / 2, BORDER_COLOR);
        for (unsigned x = ANNOUNCEMENT[1] - 10; x < ANNOUNCEMENT[1] + 10; ++x)
            right |= NearAt(shot, x, WINDOW[1] / 2, BORDER_COLOR);
        return left && right ? std::optional(true) : std::nullopt;
    };
    const WindowShot told = WaitForPicture(window, announced);
    if (!told.width)
        QmSave(QmCapture(window), "build/road-8-announcement-failed.png");
    ASSERT_TRUE(told.width) << run.Log();
    QmSave(told, "qm/main/tests/road-8-announcement.png", true);

    // The server sends the player to the outpost: the client leaves the map
    // (the game view, the announcement over it, the map and the agent views
    // go, nothing of them left), and enters the outpost's map anew through
    // the loading screen, the player back at its place by the deck.
    servers.RedirectWorld();
    ASSERT_TRUE(run.WaitLog("Client: redirected to mission 0 (kind 0)", QM_STEP_MS)) << run.Log();
    ASSERT_TRUE(run.WaitLog("Client: map left for the next one", QM_STEP_MS)) << run.Log();
    const auto readyCount = [&] {
        const std::string lines = QmLogLinesWith(run.Log(), "Client: the player's agent 1 is ready");
        return (unsigned)std::count(lines.begin(), lines.end(), '\n');
    };
    ASSERT_TRUE(WaitFor([&] { return readyCount() == 2; })) << run.Log();
    const WindowShot redirected = WaitForPicture(window, [&](const WindowShot& shot) -> std::optional<bool> {
        return WorldShown(shot) && !announced(shot) ? std::optional(true) : std::nullopt;
    });
    if (!redirected.width)
        QmSave(QmCapture(window), "build/road-11-redirected-failed.png");
    ASSERT_TRUE(redirected.width) << run.Log();
    QmSave(redirected, "qm/main/tests/road-11-redirected.png", true);
    unsigned crownAgain = 0;
    for (unsigned y = TREE_CROWN[1]; y < TREE_CROWN[3]; y += 4)
        for (unsigned x = TREE_CROWN[0]; x < TREE_CROWN[2]; x += 4)
            crownAgain += Crown(redirected.Pixel(x, y));
    EXPECT_GT(crownAgain * 4, samples * 3) << "the tree where it stood, seen from the player's place";
    std::string leftClean;
    EXPECT_TRUE(QmLogInOrder(run.Log(),
                             {"CharCli: map transfer (mission 0, kind 0, district 1)", "Game: leaving the map (state 9)",
                              "Client: map unloaded (agents 0, agent views 0, map none)",
                              "Client: map left for the next one", "Game: map left (game view none)",
                              "CharCli: map entered (mission 0, kind 0, district 1, player 7)",
                              "Client: map of mission 0 loaded", "Client: the player's agent 1 is ready"},
                             &leftClean))
        << leftClean << "\n" << run.Log();
    const std::vector<std::string> steps = servers.Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "world: redirected"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "world: entered"), 2);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "world: connection closed"), 0) << "the same connection";

    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(run.WaitExit(EXIT_MS), 0u) << run.Log();
    const std::string log = run.Log();
    // The password never reaches the log.
    EXPECT_EQ(log.find("secre"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nF "), std::string::npos) << log;
    EXPECT_EQ(log.find("Sound failed to init"), std::string::npos) << log;
    EXPECT_EQ(log.find("Invalid frustum"), std::string::npos) << log;
    std::string missing;
    EXPECT_TRUE(QmLogInOrder(log, {"CharCli: map entered (mission 0, kind 0, district 1, player 7)",
                                   "Client: map of mission 0 loaded", "Client: the player's agent 1 is ready",
                                   "Client: map left for the next one", "Client: map of mission 0 loaded",
                                   "Client: map unloaded (agents 0, agent views 0, map none)", "Client: map left"},
                             &missing))
        << missing << "\n" << log;
    QmRun::RemoveFolder(folder);
}
