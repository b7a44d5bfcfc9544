// The product's main road under Wine: Qm.exe with the stand-in servers and
// the generated archive draws the login screen; its options dialog opens at
// its place and closes by its close box and by Escape; a wrong password
// shows an error box in its frame; a login typed into its fields as a player
// types it fades to the character select screen listing the stand-in's
// characters in name order, each card a portrait of its character, and on
// Play asks the services for the character and reaches the loading screen,
// which covers the select screen and names the mission. One run for the
// whole road; each step's picture is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame/tests/imagejudge.h"
#include "qm/main/tests/qmrun.h"
#include "tools/hostrun/hostfolder.h"
#include "tools/standin/servers/siroadrun.h"

namespace {

const DWORD START_MS = 120000;  // a cold Wine and a busy machine
const DWORD STEP_MS = 60000;
const DWORD EXIT_MS = 60000;

// The UI lays out in the window's pixels (the test display's window is
// 1280 x 1024). The login dialog stands with its upper left corner at
// (489, 357): its account field takes the focus first, its remember box
// (without its art) is a bar of 290 x 10 pixels at (509, 427), the Login
// button's centre is 170 x 285 into it.
const unsigned WINDOW[2] = {1280, 1024};
const float LOGIN[2] = {659, 642};
const unsigned REMEMBER[4] = {509, 427, 799, 437};  // x0, y0, x1, y1 (exclusive)
const uint32_t REMEMBER_COLOR = 0x8080FF;
const float ACCOUNT[2] = {640, 404};   // in the account field
const float PASSWORD[2] = {700, 480};  // in the password field
// The login frame's options button, at the lower right.
const float OPTIONS[2] = {1212, 984};
// The options dialog: the form puts it 600 x 460 in the middle of the window,
// (340, 282) to (940, 742). The archive has no dialog art: the stand-ins
// draw its caption bar, the border of its body and its close box.
const unsigned DIALOG[4] = {340, 282, 940, 742};
const uint32_t CAPTION_COLOR = 0x304060, BORDER_COLOR = 0x687890, CLOSE_COLOR = 0xA0A8B8;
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

// The window's client area as the display shows it: a 24-bit bitmap file,
// rows from the bottom.
struct WindowShot {
    std::vector<uint8_t> file;
    unsigned width = 0, height = 0, stride = 0;
    uint32_t Pixel(unsigned x, unsigned y) const {  // y from the top
        const uint8_t* p = &file[54 + (height - 1 - y) * (size_t)stride + x * 3];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
};

// Direct3D draws past the window system's own copy of the window: the
// display itself is read, by ImageMagick's import on this host.
WindowShot Capture(HWND window) {
    WindowShot shot;
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    HostFolder host(QmHostFolderBeside("qm-road-shot"));
    const std::string script = "import -window root -crop " + std::to_string(client.right) + "x" +
                               std::to_string(client.bottom) + "+" + std::to_string(origin.x) + "+" +
                               std::to_string(origin.y) + " +repage -type truecolor bmp3:'" + host.Unix("shot.bmp") + "'";
    EXPECT_TRUE(host.Run(script));
    shot.file = host.Read("shot.bmp");
    if (shot.file.size() < 54)
        return shot;
    int32_t width, height;
    memcpy(&width, &shot.file[18], 4);
    memcpy(&height, &shot.file[22], 4);
    shot.width = (unsigned)width;
    shot.height = (unsigned)height;
    shot.stride = (shot.width * 3 + 3) & ~3u;
    uint32_t offset;
    memcpy(&offset, &shot.file[10], 4);
    EXPECT_EQ(offset, 54u);
    EXPECT_EQ(shot.file.size(), 54 + (size_t)shot.stride * shot.height);
    if (offset != 54 || shot.file.size() != 54 + (size_t)shot.stride * shot.height)
        shot = {};
    return shot;
}

// Pictures of the window until look finds what it waits for, the same for
// SETTLE_MS (a fade or a card's growth has ended, and a client stalled for a
// moment under load is not taken for one at rest): the last of them, or an
// empty picture after STEP_MS. look answers nothing while the picture is not
// yet what it waits for.
template <class Look>
WindowShot WaitForPicture(HWND window, Look look) {
    const DWORD SETTLE_MS = 700;
    WindowShot shot = Capture(window);
    auto seen = look(shot);
    DWORD since = GetTickCount();
    for (const DWORD start = since; GetTickCount() - start < STEP_MS;) {
        shot = Capture(window);
        const auto now = look(shot);
        if (!now || !seen || *now != *seen) {
            seen = now;
            since = GetTickCount();
        } else if (GetTickCount() - since >= SETTLE_MS) {
            return shot;
        }
    }
    ADD_FAILURE() << "the window's picture did not settle in " << STEP_MS << " ms";
    return {};
}

void Save(const WindowShot& shot, const char name[]) {
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", (std::string(QM_SOURCE_DIR "/qm/main/tests/") + name).c_str()));
    }
}

// Real input through the system's input queue to the game window, the one
// with the focus, at its client pixels: the client takes it in the order it
// was sent, keys and the characters their presses make before a later click.
class CPlayer {
public:
    explicit CPlayer(HWND window) : m_window(window) {}
    void Move(float x, float y) const {
        std::vector<INPUT> mouse;
        Mouse(&mouse, x, y, MOUSEEVENTF_MOVE);
        Send(mouse);
    }
    void Click(float x, float y) const {
        std::vector<INPUT> mouse;
        Mouse(&mouse, x, y, MOUSEEVENTF_MOVE);
        Mouse(&mouse, x, y, MOUSEEVENTF_LEFTDOWN);
        Mouse(&mouse, x, y, MOUSEEVENTF_LEFTUP);
        Send(mouse);
    }
    // Keys as a keyboard sends them, through the system's input queue: the
    // characters the client's translation of a press makes come before any
    // later input, so the keys go at once, as fast as the client takes them;
    // a character that needs Shift comes with Shift held.
    void Type(const wchar_t text[]) const {
        std::vector<INPUT> keys;
        for (const wchar_t* c = text; *c; ++c) {
            const SHORT scan = VkKeyScanW(*c);
            if (scan & 0x100)
                Press(&keys, VK_SHIFT, true);
            Press(&keys, scan & 0xFF, true);
            Press(&keys, scan & 0xFF, false);
            if (scan & 0x100)
                Press(&keys, VK_SHIFT, false);
        }
        Send(keys);
    }
    void Key(unsigned vk) const {
        std::vector<INPUT> keys;
        Press(&keys, vk, true);
        Press(&keys, vk, false);
        Send(keys);
    }
    // Input goes to the window with the focus: the game's, as the test made it.
    void Send(std::vector<INPUT>& inputs) const {
        EXPECT_EQ(GetForegroundWindow(), m_window);
        EXPECT_EQ(SendInput((UINT)inputs.size(), inputs.data(), sizeof(INPUT)), inputs.size());
    }
    // The point in the absolute units of the primary screen (0..65535 across it).
    void Mouse(std::vector<INPUT>* inputs, float x, float y, DWORD flags) const {
        POINT at = {(LONG)x, (LONG)y};
        ClientToScreen(m_window, &at);
        const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx = (LONG)(((int64_t)at.x * 65536 + width - 1) / width);
        input.mi.dy = (LONG)(((int64_t)at.y * 65536 + height - 1) / height);
        input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
        inputs->push_back(input);
    }
    static void Press(std::vector<INPUT>* keys, unsigned vk, bool down) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = (WORD)vk;
        input.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        keys->push_back(input);
    }
    unsigned X(float x) const { return (unsigned)x; }
    unsigned Y(float y) const { return (unsigned)y; }

private:
    HWND m_window;
};

// The pixels of exactly that colour in the rectangle.
unsigned ColorIn(const WindowShot& shot, unsigned x0, unsigned x1, unsigned y0, unsigned y1, uint32_t rgb) {
    unsigned count = 0;
    for (unsigned y = y0; y < y1 && y < shot.height; ++y)
        for (unsigned x = x0; x < x1 && x < shot.width; ++x)
            count += shot.Pixel(x, y) == rgb;
    return count;
}

// Within a few steps of a colour in every channel, as the display blends it.
bool Near(uint32_t a, uint32_t b) {
    for (unsigned shift : {0u, 8u, 16u}) {
        const int d = (int)(a >> shift & 255) - (int)(b >> shift & 255);
        if (d < -4 || d > 4)
            return false;
    }
    return true;
}
bool NearAt(const WindowShot& shot, unsigned x, unsigned y, uint32_t rgb) {
    return x < shot.width && y < shot.height && Near(shot.Pixel(x, y), rgb);
}

bool Dark(uint32_t c) {
    return (c >> 16 & 255) < 16 && (c >> 8 & 255) < 16 && (c & 255) < 16;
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

}  // namespace

TEST(QmRoad, LoginSelectPlayLoading) {
    const std::wstring folder = QmRun::MakeFolder();
    QmInstalledAt installed(folder + L"Qm.exe");
    standin::RoadServers servers(true);
    ASSERT_NO_FATAL_FAILURE(QmMakeContent(folder, servers.FilePort()));
    QmRun run;
    // No sound option: the audio library's device plays, as for a player.
    ASSERT_TRUE(run.Start(folder, L"-windowed -authsrv 127.0.0.1:" + std::to_wstring(servers.AuthPort())));
    ASSERT_TRUE(run.WaitLog("Client: first frame presented", START_MS)) << run.Log();
    HWND window = QmFindWindow();
    ASSERT_TRUE(window);
    SetForegroundWindow(window);
    const CPlayer player(window);

    // The login screen: its remember box where the form puts it, and
    // nothing of that colour around it.
    RECT client;
    GetClientRect(window, &client);
    ASSERT_EQ((unsigned)client.right, WINDOW[0]);
    ASSERT_EQ((unsigned)client.bottom, WINDOW[1]);
    // (Its label's text draws over a few of its pixels.)
    const unsigned* r = REMEMBER;
    const unsigned barArea = (r[2] - r[0]) * (r[3] - r[1]);
    const WindowShot login = WaitForPicture(window, [&](const WindowShot& shot) -> std::optional<unsigned> {
        const unsigned count = ColorIn(shot, r[0], r[2], r[1], r[3], REMEMBER_COLOR);
        return count >= barArea * 9 / 10 ? std::optional(count) : std::nullopt;
    });
    ASSERT_TRUE(login.width) << run.Log();
    Save(login, "road-1-login.png");
    const unsigned bar = ColorIn(login, r[0], r[2], r[1], r[3], REMEMBER_COLOR);
    EXPECT_EQ(ColorIn(login, r[0] - 4, r[2] + 4, r[1] - 4, r[3] + 4, REMEMBER_COLOR), bar);

    // The options dialog at its place, its rows inside it; closed by its
    // close box, then opened again and closed by Escape.
    const auto options = [](const WindowShot& shot) { return OptionsOpen(shot) ? std::optional(true) : std::nullopt; };
    const auto closed = [](const WindowShot& shot) { return OptionsClosed(shot) ? std::optional(true) : std::nullopt; };
    player.Click(OPTIONS[0], OPTIONS[1]);
    const WindowShot opened = WaitForPicture(window, options);
    ASSERT_TRUE(opened.width) << run.Log();
    Save(opened, "road-2-options.png");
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
    Save(error, "road-3-error.png");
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
    ASSERT_TRUE(run.WaitLog("OnAccountLogin err=0", STEP_MS)) << run.Log();
    ASSERT_TRUE(run.WaitLog("CharSelect: 3 characters in 3 slots", STEP_MS)) << run.Log();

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
    Save(select, "road-4-select.png");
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
    ASSERT_TRUE(run.WaitLog("Client: loading begins", STEP_MS)) << run.Log();
    // The select screen fades out, the loading screen in: nothing of the
    // cards stays, and the mission's name line shows.
    const WindowShot loading =
        WaitForPicture(window, [](const WindowShot& shot) { return std::optional(shot.file); });
    ASSERT_TRUE(loading.width) << run.Log();
    Save(loading, "road-5-loading.png");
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

    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(run.WaitExit(EXIT_MS), 0u);
    const std::string log = run.Log();
    // The password never reaches the log.
    EXPECT_EQ(log.find("secre"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nF "), std::string::npos) << log;
    EXPECT_EQ(log.find("Sound failed to init"), std::string::npos) << log;
    QmRun::RemoveFolder(folder);
}
