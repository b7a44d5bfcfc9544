// The product's main road under Wine: Qm.exe with the stand-in servers and
// the generated archive draws the login screen, takes a login typed into
// its fields as a player types it, fades to the character select screen
// listing the stand-in's characters in name order, and on Play asks the
// services for the character and reaches the loading screen. One run for
// the whole road; each step's picture is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/frame/tests/imagejudge.h"
#include "qm/main/tests/qmrun.h"
#include "tools/hostrun/hostfolder.h"
#include "tools/standin/filesrv/filesrv.h"
#include "tools/standin/servers/sidistrict.h"
#include "tools/standin/servers/siroad.h"
#include "tools/standin/siauth.h"
#include "tools/standin/siserver.h"

namespace {

const DWORD START_MS = 120000;  // a cold Wine and a busy machine
const DWORD STEP_MS = 60000;
const DWORD EXIT_MS = 60000;
const DWORD KEY_MS = 200;

// The UI lays out in the window's pixels (the test display's window is
// 1280 x 1024). The login dialog stands with its upper left corner at
// (489, 357): its account field takes the focus first, its remember box
// (without its art) is a bar of 290 x 10 pixels at (509, 427), the Login
// button's centre is 170 x 285 into it.
const unsigned WINDOW[2] = {1280, 1024};
const float LOGIN[2] = {659, 642};
const unsigned REMEMBER[4] = {509, 427, 799, 437};  // x0, y0, x1, y1 (exclusive)
const uint32_t REMEMBER_COLOR = 0x8080FF;
// The select screen's form: the first card's row and the Play button.
const float FIRST_CARD[2] = {60, 84}, PLAY[2] = {77, 335};

// The stand-ins on a thread of their own, answering the road as its
// messages arrive.
class CRoadServers {
public:
    CRoadServers()
        : m_auth(standin::AuthClientDefs(), standin::AuthServerDefs(), GameToo()),
          m_road(m_auth.Port()),
          m_files("127.0.0.1", standin::FileSrvStartOptions()) {
        standin::FileSrvServeStart(&m_files);
        m_thread = std::thread([this] { Run(); });
    }
    ~CRoadServers() {
        m_stop = true;
        m_thread.join();
    }
    uint16_t AuthPort() const { return m_auth.Port(); }
    uint16_t FilePort() const { return m_files.Port(); }
    std::vector<std::string> Steps() {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const std::string& step : m_road.TakeSteps())
            m_steps.push_back(step);
        return m_steps;
    }

private:
    static standin::ServerOptions GameToo() {
        standin::ServerOptions options;
        options.gameClientSends = &standin::GameClientDefs();
        options.gameClientReceives = &standin::GameServerDefs();
        return options;
    }
    void Run() {
        std::vector<standin::Conn*> conns;
        while (!m_stop) {
            if (standin::Conn* conn = m_auth.WaitConn(20))
                conns.push_back(conn);
            for (standin::Conn* conn : conns) {
                standin::Message msg;
                while (conn->Protocol() == 3 && conn->WaitMessage(&msg, 0)) {
                    std::lock_guard<std::mutex> lock(m_lock);
                    if (!m_road.Answer(conn, msg))
                        standin::AnswerDistrictCounts(conn, msg);
                }
            }
        }
    }

    standin::Server m_auth;
    standin::Road m_road;
    standin::FileServer m_files;
    std::mutex m_lock;
    std::vector<std::string> m_steps;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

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
    HostFolder host("qm-road-shot");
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

void Save(const WindowShot& shot, const char name[]) {
    if (ImageJudgeAvailable()) {
        EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", (std::string(QM_SOURCE_DIR "/qm/main/tests/") + name).c_str()));
    }
}

// Real input posted to the game window, in its client pixels.
class CPlayer {
public:
    explicit CPlayer(HWND window) : m_window(window) {}
    LPARAM Point(float x, float y) const { return MAKELPARAM((int)x, (int)y); }
    void Click(float x, float y) const {
        Post(WM_MOUSEMOVE, 0, Point(x, y));
        Post(WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
        Post(WM_LBUTTONUP, 0, Point(x, y));
        Sleep(300);
    }
    // Keys as a keyboard sends them, slowly enough for a busy machine's
    // frames to see each press; a character that needs Shift comes as the
    // character message its translation would make.
    void Type(const wchar_t text[]) const {
        for (const wchar_t* c = text; *c; ++c) {
            const SHORT scan = VkKeyScanW(*c);
            if (scan & 0x100)
                Post(WM_CHAR, *c, 1);
            else
                Key(scan & 0xFF);
            Sleep(KEY_MS);
        }
    }
    void Key(unsigned vk) const {
        const LPARAM data = (LPARAM)(1 | MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16);
        Post(WM_KEYDOWN, vk, data);
        Sleep(KEY_MS);
        Post(WM_KEYUP, vk, data | (LPARAM)0xC0000000);
        Sleep(KEY_MS);
    }
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const { PostMessageW(m_window, message, wParam, lParam); }
    unsigned X(float x) const { return (unsigned)x; }
    unsigned Y(float y) const { return (unsigned)y; }

private:
    HWND m_window;
};

bool Bright(uint32_t rgb) {
    return (rgb >> 16 & 255) > 160 && (rgb >> 8 & 255) > 160;
}

// Whether a row of the layout holds drawn text (bright pixels) between x0 and x1.
unsigned BrightIn(const WindowShot& shot, const CPlayer& p, float x0, float x1, float y0, float y1) {
    unsigned count = 0;
    for (unsigned y = p.Y(y0); y < p.Y(y1) && y < shot.height; ++y)
        for (unsigned x = p.X(x0); x < p.X(x1) && x < shot.width; ++x)
            count += Bright(shot.Pixel(x, y));
    return count;
}

// The pixels of exactly that colour in the rectangle.
unsigned ColorIn(const WindowShot& shot, unsigned x0, unsigned x1, unsigned y0, unsigned y1, uint32_t rgb) {
    unsigned count = 0;
    for (unsigned y = y0; y < y1 && y < shot.height; ++y)
        for (unsigned x = x0; x < x1 && x < shot.width; ++x)
            count += shot.Pixel(x, y) == rgb;
    return count;
}

// The selected card's colour (the selection text colour) in a card row.
unsigned SelectedIn(const WindowShot& shot, const CPlayer& p, unsigned row) {
    unsigned count = 0;
    for (unsigned y = p.Y(70 + 28.f * (float)row); y < p.Y(98 + 28.f * (float)row); ++y)
        for (unsigned x = p.X(20); x < p.X(260); ++x) {
            const uint32_t c = shot.Pixel(x, y);
            count += (c >> 16 & 255) > 200 && (c >> 8 & 255) > 180 && (c & 255) < 200;
        }
    return count;
}

}  // namespace

TEST(QmRoad, LoginSelectPlayLoading) {
    const std::wstring folder = QmRun::MakeFolder();
    QmInstalledAt installed(folder + L"Qm.exe");
    CRoadServers servers;
    ASSERT_NO_FATAL_FAILURE(QmMakeContent(folder, servers.FilePort()));
    QmRun run;
    // No sound option: the audio library's device plays, as for a player.
    ASSERT_TRUE(run.Start(folder, L"-windowed -authsrv 127.0.0.1:" + std::to_wstring(servers.AuthPort())));
    ASSERT_TRUE(run.WaitLog("Client: first frame presented", START_MS)) << run.Log();
    HWND window = QmFindWindow();
    ASSERT_TRUE(window);
    SetForegroundWindow(window);
    Sleep(1500);
    const CPlayer player(window);

    // The login screen: its remember box where the form puts it, and
    // nothing of that colour around it.
    RECT client;
    GetClientRect(window, &client);
    ASSERT_EQ((unsigned)client.right, WINDOW[0]);
    ASSERT_EQ((unsigned)client.bottom, WINDOW[1]);
    const WindowShot login = Capture(window);
    Save(login, "road-1-login.png");
    // (Its label's text draws over a few of its pixels.)
    const unsigned* r = REMEMBER;
    const unsigned bar = ColorIn(login, r[0], r[2], r[1], r[3], REMEMBER_COLOR);
    EXPECT_GE(bar, (r[2] - r[0]) * (r[3] - r[1]) * 9 / 10);
    EXPECT_EQ(ColorIn(login, r[0] - 4, r[2] + 4, r[1] - 4, r[3] + 4, REMEMBER_COLOR), bar);

    // Typed as a player types: the account, Tab to the password, the button.
    player.Type(L"player@example.com");
    player.Key(VK_TAB);
    player.Type(L"secret");
    player.Click(LOGIN[0], LOGIN[1]);
    ASSERT_TRUE(run.WaitLog("OnAccountLogin err=0", STEP_MS)) << run.Log();
    ASSERT_TRUE(run.WaitLog("CharSelect: 3 characters in 3 slots", STEP_MS)) << run.Log();
    Sleep(1500);  // the login fades out, the select screen in

    // Three cards in name order; the current character (the first the list
    // brought, Wren Ashdown) is selected, in the last row.
    const WindowShot select = Capture(window);
    Save(select, "road-2-select.png");
    for (unsigned row = 0; row < 3; ++row)
        EXPECT_GT(BrightIn(select, player, 20, 260, 70 + 28.f * (float)row, 98 + 28.f * (float)row), 20u) << row;
    EXPECT_GT(SelectedIn(select, player, 2), 20u);
    EXPECT_EQ(SelectedIn(select, player, 0), 0u);

    // The first card (Brannoc Vale), then Play: the services make it current.
    player.Click(FIRST_CARD[0], FIRST_CARD[1]);
    player.Post(WM_MOUSEMOVE, 0, player.Point(640, 900));  // the hover colour off the card
    Sleep(500);
    const WindowShot picked = Capture(window);
    EXPECT_GT(SelectedIn(picked, player, 0), 20u);
    EXPECT_EQ(SelectedIn(picked, player, 2), 0u);
    player.Click(PLAY[0], PLAY[1]);
    ASSERT_TRUE(run.WaitLog("Client: loading begins", STEP_MS)) << run.Log();
    Sleep(1500);
    const WindowShot loading = Capture(window);
    Save(loading, "road-3-loading.png");
    EXPECT_EQ(servers.Steps(), (std::vector<std::string>{"login", "select Brannoc Vale", "game request"}));

    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(run.WaitExit(EXIT_MS), 0u);
    const std::string log = run.Log();
    // The password never reaches the log.
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nF "), std::string::npos) << log;
    EXPECT_EQ(log.find("Sound failed to init"), std::string::npos) << log;
    QmRun::RemoveFolder(folder);
}
