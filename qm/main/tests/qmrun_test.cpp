// Qm.exe under Wine on the test display, with a content archive from the
// content generator and the stand-in servers on 127.0.0.1: it starts, opens
// its archive, fetches its start set from the file server through the
// splash, reaches the authentication server, shows its window and draws; a
// second copy is refused; a real WM_CLOSE ends the run with exit code 0, the
// connections closed and the log in the order of start-up and shutdown.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qm/main/tests/qmrun.h"
#include "tools/standin/filesrv/filesrv.h"
#include "tools/standin/siauth.h"
#include "tools/standin/siserver.h"

namespace {

const DWORD START_MS = 120000;  // a cold Wine and a busy machine
const DWORD EXIT_MS = 60000;

// Every step of start-up and shutdown in its order.
const std::vector<std::string> RUN_ORDER = {
    "Client: ClientInit (",
    "Client: LogQueueCreate (",
    "Client: ExeWatchdogStart (",
    "Client: ParamParse (",
    "Client: MainInstallTextsInit (",
    "Client: user data folder (",
    "Client: MainInstallCheck (",
    "AuthSrv (127.0.0.1:",
    "Client: DownloadEnable (",
    "Client: DownloadOpenArchive (",
    "Client: PrefInit (",
    "Client: EventContextCreate (",
    "Client: ClientOnStart (",
    "Client: territory (",
    "Download: program file 381119, this program 381119",
    "Download: start set complete",
    "Client: DownloadStart (",
    "Client: ConstTablesLoad (",
    "Client: CompositeDataLoad (",
    "Portal initialized = 1",
    "Client: NetCliInit (",
    "Client: UiStart (",
    "Client: sound option mute",  // "mute" wins over "dsound" and "sndwinmm"
    "Client: SndInit (",
    "Client: UiRootCreate (",
    "Client: ClientOnStart done (",
    "Client: first frame presented (",
    "Client: ClientOnQuit (",
    "frames presented",
    "Client: UiShutdown (",
    "Client: AgentDestroyAll (",
    "Client: SndDestroy (",
    "Client: ClientOnQuit done (",
    "Client: ClientShutdown (",
    "Client: DownloadStop (",
    "Client: ClientShutdown done (",
    "Client: 0 threads of the program left at exit",
};

unsigned NumberBefore(const std::string& log, const char text[]) {
    const size_t at = log.find(text);
    if (at == std::string::npos)
        return 0;
    size_t start = log.rfind(' ', at - 2);
    return (unsigned)std::stoul(log.substr(start + 1, at - start - 1));
}

const unsigned NO_PORT = 1;  // nothing listens there: connections are refused

// The stand-in authentication and game server, as the client's port serves both.
standin::ServerOptions GameToo() {
    standin::ServerOptions options;
    options.gameClientSends = &standin::GameClientDefs();
    options.gameClientReceives = &standin::GameServerDefs();
    return options;
}

std::wstring AuthOption(unsigned port) {
    return L"-authsrv 127.0.0.1:" + std::to_wstring(port);
}

// The milliseconds since process start logged with a step (its last line).
unsigned StepMs(const std::string& log, const char step[]) {
    const size_t at = log.rfind(step);
    return at == std::string::npos ? 0 : (unsigned)std::stoul(log.substr(at + strlen(step)));
}

class QmRunTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder = QmRun::MakeFolder();
        m_installed = std::make_unique<QmInstalledAt>(m_folder + L"Qm.exe");
    }
    void TearDown() override {
        m_installed.reset();
        QmRun::RemoveFolder(m_folder);
    }

    // Errors are those of the list only, each as a line of its own, besides
    // what the login screen asks of the generated archive that it does not
    // hold yet: art and sounds.
    void ExpectCleanLog(const std::string& log, std::vector<std::string> allowedErrors = {}) {
        allowedErrors.insert(allowedErrors.end(),
                             {"E Texture 'C:\\art\\", "E Sound '0x"});
        EXPECT_EQ(log.find("Deadlock on shutdown"), std::string::npos) << log;
        // Every socket and lookup operation of the network client ended at its shutdown.
        EXPECT_EQ(log.find("NetCli: shutdown gave up"), std::string::npos) << log;
        for (size_t at = log.find("\nE "); at != std::string::npos; at = log.find("\nE ", at + 1)) {
            const std::string line = log.substr(at + 1, log.find('\n', at + 1) - at - 1);
            bool allowed = false;
            for (const std::string& text : allowedErrors)
                allowed = allowed || line.find(text) != std::string::npos;
            EXPECT_TRUE(allowed) << line << "\n" << log;
        }
        EXPECT_EQ(log.find("\nF "), std::string::npos) << log;
        EXPECT_NE(log.find("Client: 0 threads of the program left at exit"), std::string::npos) << log;
    }

    // The archive beside the program is no longer open anywhere.
    bool ArchiveFree() {
        HANDLE file = CreateFileW((m_folder + L"Qm.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        return true;
    }

    // Runs the program until the native window it shows once the log holds
    // the text, closes that window as the player does and expects the run to
    // end there.
    void RunUntilNativeWindowClosed(const std::wstring& args, const char shownAfter[], const char className[],
                                    std::string* log) {
        QmRun run;
        ASSERT_TRUE(run.Start(m_folder, args));
        ASSERT_TRUE(run.WaitLog(shownAfter, START_MS)) << run.Log();
        HWND window = nullptr;
        for (DWORD start = GetTickCount(); !window && GetTickCount() - start < START_MS; Sleep(50))
            window = QmFindNativeWindow(className, run.Id());
        ASSERT_TRUE(window) << run.Log();
        ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
        EXPECT_EQ(run.WaitExit(EXIT_MS), 0u);
        *log = run.Log();
        EXPECT_FALSE(QmFindWindow());
        ExpectCleanLog(*log);
    }

    // A run without settings finds no file server: its splash is closed.
    void RunUntilSplashClosed(std::string* log) {
        ASSERT_NO_FATAL_FAILURE(
            RunUntilNativeWindowClosed(AuthOption(NO_PORT), "Client: territory (", QM_DIALOG_CLASS, log));
        std::string missing;
        EXPECT_TRUE(QmLogInOrder(*log,
                                 {"Client: DownloadOpenArchive (", "Client: start-up stops (download start)",
                                  "Client: ClientOnQuit done (", "Client: DownloadStop (",
                                  "Client: ClientShutdown done ("},
                                 &missing))
            << missing << "\n" << *log;
        EXPECT_EQ(log->find("Client: first frame presented"), std::string::npos) << *log;
    }

    std::wstring m_folder;
    std::unique_ptr<QmInstalledAt> m_installed;
};

}  // namespace

TEST_F(QmRunTest, StartsDrawsRefusesASecondCopyAndEndsOnClose) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs(), GameToo());
    standin::FileServer files("127.0.0.1", standin::FileSrvStartOptions());
    ASSERT_NE(files.Port(), 0u);
    standin::FileSrvServeStart(&files);
    ASSERT_NO_FATAL_FAILURE(QmMakeContent(m_folder, files.Port()));
    QmRun run;
    ASSERT_TRUE(run.Start(m_folder, L"-windowed -mute -dsound -sndwinmm " + AuthOption(server.Port())));
    ASSERT_TRUE(run.WaitLog("Client: first frame presented", START_MS)) << run.Log();
    // The key exchange went through with the group from the archive's settings.
    standin::Conn* conn = server.WaitConn(START_MS);
    ASSERT_TRUE(conn) << run.Log();
    EXPECT_EQ(conn->Protocol(), 3u);
    HWND window = QmFindWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(IsWindowVisible(window));
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    EXPECT_EQ(owner, run.Id());

    // A second copy finds the first's window, brings it to the front and ends.
    {
        QmRun second;
        ASSERT_TRUE(second.Start(m_folder));
        EXPECT_EQ(second.WaitExit(EXIT_MS), 0u);
        const std::string log = second.Log();
        EXPECT_NE(log.find("Client: start-up stops (archive)"), std::string::npos) << log;
        EXPECT_EQ(log.find("Client: DownloadOpenArchive ("), std::string::npos) << log;
        EXPECT_EQ(log.find("Client: ClientOnStart ("), std::string::npos) << log;
        EXPECT_NE(log.find("Client: ClientShutdown done ("), std::string::npos) << log;
    }
    EXPECT_EQ(run.WaitExit(0), (DWORD)STILL_ACTIVE);

    // Frames go on until the window is closed as a player closes it.
    Sleep(500);
    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    // The client closes its connection itself, before the process ends.
    EXPECT_TRUE(conn->WaitClosed(EXIT_MS));
    EXPECT_EQ(run.WaitExit(0), (DWORD)STILL_ACTIVE);
    EXPECT_EQ(run.WaitExit(EXIT_MS), 0u);
    const std::string log = run.Log();
    std::string missing;
    EXPECT_TRUE(QmLogInOrder(log, RUN_ORDER, &missing)) << "missing or out of order: " << missing << "\n" << log;
    EXPECT_GE(NumberBefore(log, " frames presented"), 2u) << log;
    // The generated archive loads as it was written: nothing to repair.
    EXPECT_EQ(log.find("Repairing corrupt archive"), std::string::npos) << log;
    EXPECT_EQ(log.find("Client: sound option dsound"), std::string::npos) << log;
    EXPECT_EQ(log.find("Client: sound option sndwinmm"), std::string::npos) << log;
    // The splash fetched the dependency table from the stand-in file server;
    // the server named this build's program file, so no update was fetched.
    const std::vector<uint32_t> sent = files.FilesSent();
    EXPECT_EQ(std::set<uint32_t>(sent.begin(), sent.end()), std::set<uint32_t>{standin::FILESRV_START_TABLE_FILE_ID});
    ExpectCleanLog(log);
    EXPECT_FALSE(QmFindWindow());
    EXPECT_TRUE(ArchiveFree());
    printf("start-up: first frame presented after %u ms, UiStart done after %u ms\n",
           StepMs(log, "Client: first frame presented ("), StepMs(log, "Client: UiStart ("));
}

// The machine id an earlier run stored in the archive is the one the next
// run tells the authentication server.
TEST_F(QmRunTest, TheMachineIdIsKeptAcrossRuns) {
    standin::Server server(standin::AuthClientDefs(), standin::AuthServerDefs(), GameToo());
    standin::FileServer files("127.0.0.1", standin::FileSrvStartOptions());
    standin::FileSrvServeStart(&files);
    ASSERT_NO_FATAL_FAILURE(QmMakeContent(m_folder, files.Port()));
    std::vector<uint8_t> ids[2];
    for (std::vector<uint8_t>& id : ids) {
        QmRun run;
        ASSERT_TRUE(run.Start(m_folder, L"-windowed -nosound " + AuthOption(server.Port())));
        standin::Conn* conn = server.WaitConn(START_MS);
        ASSERT_TRUE(conn) << run.Log();
        standin::Message msg = {~0u, {}};
        while (conn->WaitMessage(&msg, START_MS) && msg.id != 0x02) {
        }
        ASSERT_EQ(msg.id, 0x02u) << run.Log();
        standin::MsgReader build(msg.memory);
        build.V();
        id = build.B(16);
        ASSERT_TRUE(run.WaitLog("Client: first frame presented", START_MS)) << run.Log();
        HWND window = QmFindWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
        EXPECT_EQ(run.WaitExit(EXIT_MS), 0u);
        ExpectCleanLog(run.Log());
    }
    EXPECT_NE(ids[0], std::vector<uint8_t>(16, 0));
    EXPECT_EQ(ids[0], ids[1]);
}

// Options that end the run early: nothing of the game starts, no archive is made.
TEST_F(QmRunTest, OptionExitEndsTheRunBeforeTheGame) {
    QmRun run;
    ASSERT_TRUE(run.Start(m_folder, L"-exit"));
    EXPECT_EQ(run.WaitExit(EXIT_MS), 0u);
    const std::string log = run.Log();
    std::string missing;
    EXPECT_TRUE(QmLogInOrder(log,
                             {"Client: ParamParse (", "Client: start-up stops (option exit)", "Client: ClientShutdown (",
                              "Client: ClientShutdown done ("},
                             &missing))
        << missing << "\n" << log;
    EXPECT_EQ(log.find("Client: MainInstallCheck"), std::string::npos) << log;
    EXPECT_EQ(log.find("Client: DownloadStop"), std::string::npos) << log;  // the download never started
    ExpectCleanLog(log);
    EXPECT_EQ(GetFileAttributesW((m_folder + L"Qm.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The diagnostic tool's window is closed while its first test runs: the tool
// cancels, and the game never starts.
TEST_F(QmRunTest, OptionDiagRunsTheDiagnosticToolInstead) {
    std::string log;
    ASSERT_NO_FATAL_FAILURE(RunUntilNativeWindowClosed(L"-diag", "Client: user data folder (", "#32770", &log));
    std::string missing;
    EXPECT_TRUE(QmLogInOrder(log,
                             {"Client: user data folder (", "Client: start-up stops (option diag)",
                              "Client: ClientShutdown (", "Client: ClientShutdown done ("},
                             &missing))
        << missing << "\n" << log;
    EXPECT_EQ(log.find("Client: MainInstallCheck"), std::string::npos) << log;
    EXPECT_EQ(log.find("Client: DownloadStop"), std::string::npos) << log;
    EXPECT_EQ(GetFileAttributesW((m_folder + L"Qm.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A first run, as after an installation without content: the archive is
// made, and without settings no file server can be named.
TEST_F(QmRunTest, AMissingArchiveIsMadeAndTheSplashFindsNoServer) {
    std::string log;
    ASSERT_NO_FATAL_FAILURE(RunUntilSplashClosed(&log));
    EXPECT_EQ(log.find("Repairing corrupt archive"), std::string::npos) << log;
    EXPECT_TRUE(ArchiveFree());
}

// The near-empty archives a first run without servers and a repair leave:
// every later start shows its splash again and ends when it is closed.
TEST_F(QmRunTest, TheArchiveAnEarlierRunLeftShowsTheSplashAgain) {
    for (unsigned run = 0; run < 2; ++run) {
        std::string log;
        ASSERT_NO_FATAL_FAILURE(RunUntilSplashClosed(&log)) << "run " << run;
        EXPECT_TRUE(ArchiveFree());
    }
    HANDLE file = CreateFileW((m_folder + L"Qm.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> noise(4096);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (uint8_t)(i * 131 + 7);
    DWORD written;
    WriteFile(file, noise.data(), (DWORD)noise.size(), &written, nullptr);
    CloseHandle(file);
    for (unsigned run = 0; run < 2; ++run) {
        std::string log;
        ASSERT_NO_FATAL_FAILURE(RunUntilSplashClosed(&log)) << "after the repair, run " << run;
        EXPECT_EQ(log.find("Repairing corrupt archive") != std::string::npos, run == 0) << log;
        EXPECT_TRUE(ArchiveFree());
    }
}

TEST_F(QmRunTest, ADamagedArchiveIsSetAsideAndANewOneMade) {
    // Not an archive at all: a page of noise where the archive belongs.
    std::vector<uint8_t> noise(4096);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (uint8_t)(i * 131 + 7);
    HANDLE file = CreateFileW((m_folder + L"Qm.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(file, noise.data(), (DWORD)noise.size(), &written, nullptr);
    CloseHandle(file);

    std::string log;
    ASSERT_NO_FATAL_FAILURE(RunUntilSplashClosed(&log));
    EXPECT_NE(log.find("Repairing corrupt archive"), std::string::npos) << log;
    EXPECT_TRUE(ArchiveFree());
    // The damaged file is kept aside as it was.
    HANDLE bad = CreateFileW((m_folder + L"Qm.dat.bad").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(bad, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> kept(noise.size() + 1);
    DWORD read = 0;
    ReadFile(bad, kept.data(), (DWORD)kept.size(), &read, nullptr);
    CloseHandle(bad);
    kept.resize(read);
    EXPECT_EQ(kept, noise);
}

TEST_F(QmRunTest, AnArchiveThatCannotBeOpenedEndsTheRunAfterItsErrorWindow) {
    // Another program holds the archive without sharing it.
    HANDLE held = CreateFileW((m_folder + L"Qm.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string log;
    RunUntilNativeWindowClosed(L"", "open failed", QM_DIALOG_CLASS, &log);
    CloseHandle(held);
    std::string missing;
    EXPECT_TRUE(QmLogInOrder(log,
                             {"Client: DownloadEnable (", "open failed", "Client: start-up stops (archive)",
                              "Client: ClientShutdown (", "Client: DownloadStop (", "Client: ClientShutdown done (",
                              "Client: 0 threads of the program left at exit"},
                             &missing))
        << missing << "\n" << log;
    EXPECT_EQ(log.find("Client: EventContextCreate"), std::string::npos) << log;
}
