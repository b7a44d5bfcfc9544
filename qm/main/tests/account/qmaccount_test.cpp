// The login's further steps in the program against the stand-ins, as a
// player walks them: each branch the services ask for is reached and its
// picture kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"
#include "tools/standin/servers/siroadrun.h"

namespace {

const DWORD START_MS = 120000;
const DWORD EXIT_MS = 60000;
const float ACCOUNT[2] = {640, 404};
const float PASSWORD[2] = {700, 480};
const float LOGIN[2] = {659, 642};

const uint32_t BORDER_COLOR = 0x687890;  // the stand-in art's dialog border

// A dialog's border, found along the window's middle row and column: its
// outer edges, or nothing.
struct Box {
    unsigned x0, y0, x1, y1;
    bool operator!=(const Box& b) const { return x0 != b.x0 || y0 != b.y0 || x1 != b.x1 || y1 != b.y1; }
};
std::optional<Box> DialogIn(const WindowShot& shot, unsigned row = 500, unsigned column = 640) {
    if (!shot.width)
        return std::nullopt;
    Box box = {0, 0, 0, 0};
    bool left = false, top = false;
    for (unsigned x = 0; x < shot.width; ++x)
        if (NearAt(shot, x, row, BORDER_COLOR)) {
            if (!left)
                box.x0 = x, left = true;
            box.x1 = x + 1;
        }
    for (unsigned y = 0; y < shot.height; ++y)
        if (NearAt(shot, column, y, BORDER_COLOR)) {
            if (!top)
                box.y0 = y, top = true;
            box.y1 = y + 1;
        }
    if (!left || !top || box.x1 - box.x0 < 100 || box.y1 - box.y0 < 100)
        return std::nullopt;
    return box;
}

// Any picture, once it stays the same.
WindowShot Settled(HWND window) {
    return WaitForPicture(window, [](const WindowShot& shot) { return std::optional(shot.file); });
}

class QmAccount : public testing::Test {
protected:
    void SetUp() override {
        m_folder = QmRun::MakeFolder();
        m_installed.emplace(m_folder + L"Qm.exe");
        m_servers.emplace(true);
        ASSERT_NO_FATAL_FAILURE(QmMakeContent(m_folder, m_servers->FilePort()));
        ASSERT_TRUE(m_run.Start(m_folder, L"-windowed -authsrv 127.0.0.1:" + std::to_wstring(m_servers->AuthPort())));
        ASSERT_TRUE(m_run.WaitLog("Client: first frame presented", START_MS)) << m_run.Log();
        m_window = QmFindWindow();
        ASSERT_TRUE(m_window);
        SetForegroundWindow(m_window);
        m_player.emplace(m_window);
    }
    void TearDown() override {
        if (m_window) {
            PostMessageA(m_window, WM_CLOSE, 0, 0);
            EXPECT_EQ(m_run.WaitExit(EXIT_MS), 0u);
        }
        m_servers.reset();
        m_installed.reset();
        QmRun::RemoveFolder(m_folder);
    }
    // The login typed into the fields as a player types it.
    void LogIn(const wchar_t account[]) {
        m_player->Click(ACCOUNT[0], ACCOUNT[1]);
        m_player->Key(VK_END);
        for (unsigned i = 0; i < 40; ++i)
            m_player->Key(VK_BACK);
        m_player->Type(account);
        m_player->Click(PASSWORD[0], PASSWORD[1]);
        m_player->Type(L"secret");
        m_player->Click(LOGIN[0], LOGIN[1]);
    }
    WindowShot Step(const char logLine[], const char picture[]) {
        EXPECT_TRUE(m_run.WaitLog(logLine, QM_STEP_MS)) << m_run.Log();
        const WindowShot shot = Settled(m_window);
        QmSave(shot, (std::string("qm/main/tests/account/") + picture).c_str());
        return shot;
    }

    // The dialog in the box has gone; another (the login dialog) stands.
    bool Away(const Box& gone) {
        return WaitForPicture(m_window, [&](const WindowShot& shot) {
                   const std::optional<Box> now = DialogIn(shot);
                   return now && *now != gone ? now : std::nullopt;
               }).width != 0;
    }

    std::wstring m_folder;
    std::optional<QmInstalledAt> m_installed;
    std::optional<standin::RoadServers> m_servers;
    QmRun m_run;
    HWND m_window = nullptr;
    std::optional<CPlayer> m_player;
};

}  // namespace

TEST_F(QmAccount, LoginSteps) {
    // Two game accounts: the choice, the second listed first by name and
    // the one the library named first selected. Cancel goes back to the login.
    LogIn(L"two@example.com");
    const WindowShot choose = Step("Login: step ChooseAccount", "account-1-choose.png");
    const std::optional<Box> chooser = DialogIn(choose);
    ASSERT_TRUE(chooser) << m_run.Log();
    EXPECT_TRUE(Dark(choose.Pixel(chooser->x0 - 6, 500)));
    m_player->Click((float)chooser->x0 + 183, (float)chooser->y1 - 42);
    ASSERT_TRUE(Away(*chooser)) << m_run.Log();

    // A second factor: its code, then the login goes on.
    LogIn(L"second@example.com");
    const WindowShot second = Step("Login: step SecondaryAuth", "account-2-secondary.png");
    const std::optional<Box> factor = DialogIn(second);
    ASSERT_TRUE(factor) << m_run.Log();
}
