// What the program's walks against the stand-ins share: Qm.exe started on
// its own content with the stand-in servers (a file server among them), its
// window in front and a player's input to it; closed as a player closes it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"
#include "tools/standin/servers/siroadrun.h"

class QmProgramTest : public testing::Test {
protected:
    static const DWORD START_MS = 120000;
    static const DWORD EXIT_MS = 60000;

    void SetUp() override {
        m_folder = QmRun::MakeFolder();
        m_installed.emplace(m_folder + L"Qm.exe");
        m_servers.emplace(true);
        ASSERT_NO_FATAL_FAILURE(QmMakeContent(m_folder, m_servers->FilePort()));
        ASSERT_TRUE(m_run.Start(m_folder, L"-windowed -fps 20 -authsrv 127.0.0.1:" + std::to_wstring(m_servers->AuthPort())));
        ASSERT_TRUE(m_run.WaitLog("Client: first frame presented", START_MS)) << m_run.Log();
        m_window = QmFindWindow();
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(QmBringToFront(m_window));
        m_player.emplace(m_window);
    }
    void TearDown() override {
        if (m_window) {
            PostMessageA(m_window, WM_CLOSE, 0, 0);
            EXPECT_EQ(m_run.WaitExit(EXIT_MS), 0u) << m_run.Log();
        }
        m_servers.reset();
        m_installed.reset();
        QmRun::RemoveFolder(m_folder);
    }

    // Logs in as the stand-ins' player and plays the first character, to its
    // agent ready (the loading screen still over the world, fading out).
    void ReachWorld() {
        const float ACCOUNT[2] = {640, 404}, PASSWORD[2] = {700, 480}, LOGIN[2] = {659, 642}, PLAY[2] = {452, 989};
        ASSERT_TRUE(m_run.WaitLog("Login: step", QM_STEP_MS)) << m_run.Log();
        m_player->Click(ACCOUNT[0], ACCOUNT[1]);
        m_player->Type(L"player@example.com");
        m_player->Click(PASSWORD[0], PASSWORD[1]);
        m_player->Type(L"secret");
        m_player->Click(LOGIN[0], LOGIN[1]);
        ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << m_run.Log();
        m_player->Click(PLAY[0], PLAY[1]);
        ASSERT_TRUE(m_run.WaitLog("Client: the player's agent 1 is ready", QM_STEP_MS)) << m_run.Log();
    }
    // Into the world and at rest in it.
    void EnterWorld() {
        ASSERT_NO_FATAL_FAILURE(ReachWorld());
        // The loading screen fades out after that: the world is there once
        // the blue progress bar along its top has gone (the sky there is dark).
        const WindowShot world = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
            if (!shot.width)
                return std::nullopt;
            for (unsigned x = 200; x < 1080; x += 8)
                if (Tunic(shot.Pixel(x, 32)))
                    return std::nullopt;
            return true;
        });
        ASSERT_TRUE(world.width) << m_run.Log();
    }

    // Whether the stand-ins saw the step within a step's time.
    bool WaitStep(const std::string& step) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS; Sleep(50))
            for (const std::string& seen : m_servers->Steps())
                if (seen == step)
                    return true;
        return false;
    }

    // The next picture that the look accepts (settled), saved to failed when none is.
    template <class Look>
    WindowShot Wait(const char failed[], Look look) {
        const WindowShot shot = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
            return s.width && look(s) ? std::optional(true) : std::nullopt;
        });
        if (!shot.width)
            QmSave(QmCapture(m_window), failed);
        return shot;
    }

    std::wstring m_folder;
    std::optional<QmInstalledAt> m_installed;
    std::optional<standin::RoadServers> m_servers;
    QmRun m_run;
    HWND m_window = nullptr;
    std::optional<CPlayer> m_player;
};
