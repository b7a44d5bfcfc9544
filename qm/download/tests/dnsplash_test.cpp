// The start-up sequence against stand-in file servers on 127.0.0.1, run as
// the game runs it: from the start event of the interactive context.
#include <set>

#include "base/os/win32/ospatch.h"
#include "base/os/win32/ospatchtest.h"
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"
#include "net/filecli/tests/fctest.h"
#include "qm/alert/alertctl.h"
#include "qm/alert/tests/dlgtest.h"
#include "qm/download/dnapitest.h"
#include "qm/download/dnarchive.h"
#include "qm/download/dnarchivetest.h"
#include "qm/download/dnsplashdlg.h"
#include "qm/download/download.h"
#include "testpaths.h"

namespace {

const uint32_t SPLASH_DEP_FILE = 0x20001;

// The result starts at ~0u, which differs from both the 0 and the 1 that the tests expect, so a
// run whose start event never came cannot pass. It is written on the run's thread and read only
// after Run has waited for that thread.
struct SplashRun {
    unsigned result = ~0u;
};
SplashRun s_run;

// Keeps the result, then quits the event loop so that ExeRun returns and the thread that Run waits
// for can end.
void OnStart(const EventHdr*, const void*) {
    s_run.result = DownloadStart(0, 0, 0, 0, 0);
    DownloadCloseSplash();
    EventQuit();
}

DWORD WINAPI RunProc(void*) {
    ExeRun();
    return 0;
}

struct DnSplash : FileCliTest {
    void SetUp() override {
        FileCliTest::SetUp();
        EventTestReset();
        // The path has to be set before the archive is opened, so that the start-up code works on
        // the test's own archive.
        DnArchiveTestSetPath(m_path.c_str());
        ASSERT_EQ(DnArchiveOpen(true), 1u);
        DownloadEnable(1);
        // No machine policy waives the signature check here.
        OsPatchTestSetPolicyKey(L"Software\\Karnwork\\Quillmoor download test");
        // Each item pairs a file id with a base id. The start set names base ids such as 0x9D01,
        // while the server sends the matching file id, 0x10D01.
        m_items = {{0x10D01, 0x9D01, {}, FcContent(4000, 1)}, {0x10D02, 0x9D02, {}, FcContent(9000, 2)}};
        DownloadTestSetManifest(0, m_startSet, 2);
    }
    void TearDown() override {
        DownloadTestSetManifest(0, nullptr, 0);
        OsPatchTestSetPolicyKey(nullptr);
        DnArchiveRelease();
        DnArchiveTestSetPath(nullptr);
        FileCliTest::TearDown();
    }
    // Call this before Run. The table built from m_items is served under the dependency file id,
    // next to the files themselves. programFileId decides the path taken: DOWNLOAD_PROGRAM_FILE_ID
    // means the program is current, another id makes it fetch that file first. The fixture keeps
    // ownership of the returned server.
    standin::FileServer* Serve(uint32_t programFileId) {
        standin::FileSrvOptions options;
        options.depFileId = SPLASH_DEP_FILE;
        options.programFileId = programFileId;
        m_server = std::make_unique<standin::FileServer>("127.0.0.1", options);
        m_server->Serve(SPLASH_DEP_FILE, FcTableBytes(m_items));
        for (const FcItem& item : m_items)
            m_server->Serve(item.fileId, item.data);
        Answer(1, {m_server.get()});
        return m_server.get();
    }
    void Run() {
        s_run = {};
        ASSERT_NE(EventContextCreate(OnStart, 0, nullptr), nullptr);
        // The game loop gets its own thread so that this one can give up after 60 seconds if the
        // sequence hangs.
        HANDLE run = CreateThread(nullptr, 0, RunProc, nullptr, 0, nullptr);
        ASSERT_EQ(WaitForSingleObject(run, 60000), WAIT_OBJECT_0);
        CloseHandle(run);
        m_started = true;  // stopped by the fixture
        EventTestReset();
    }

    std::vector<FcItem> m_items;
    const unsigned m_startSet[2] = {0x9D01, 0x9D02};
    std::unique_ptr<standin::FileServer> m_server;
};

TEST_F(DnSplash, TheSameProgramGoesStraightToTheStartSet) {
    standin::FileServer* server = Serve(DOWNLOAD_PROGRAM_FILE_ID);
    CLogCapture log;
    DlgSurface surface;
    Run();
    EXPECT_EQ(s_run.result, 1u);
    EXPECT_TRUE(log.Saw(L"Download: start set complete"));
    // The start set; no program file.
    const std::vector<uint32_t> sent = server->FilesSent();
    // Compared as sets, since neither the order of sending nor a repeated file matters here.
    EXPECT_EQ(std::set<uint32_t>(sent.begin(), sent.end()), (std::set<uint32_t>{SPLASH_DEP_FILE, 0x10D01, 0x10D02}));
    EXPECT_EQ(FcReadStream(m_archive, 0x9D02), m_items[1].data);
    EXPECT_EQ(FcReadStream(m_archive, 0x9D01), m_items[0].data);
    DlgShot shot = surface.Last();
    ASSERT_EQ(shot.width, 512u);
    DlgSaveShot(shot, std::string(DN_SCREEN_DIR) + "/download-splash.png");
}

TEST_F(DnSplash, ANewerProgramIsFetchedAndAnUnsignedOneRefused) {
    const uint32_t program = 0x17001;
    standin::FileServer* server = Serve(program);
    server->Serve(program, FcContent(20000, 7));
    CLogCapture log;
    Run();
    // The image is not signed: it is not started and this program goes on.
    EXPECT_TRUE(log.Saw(L"has no valid signature"));
    EXPECT_TRUE(log.Saw(L"refused"));
    EXPECT_EQ(s_run.result, 1u);
    EXPECT_TRUE(log.Saw(L"Download: start set complete"));
    // Shows that the program was really sent, so the refusal above came after the download and not
    // in place of it.
    const std::vector<uint32_t> sent = server->FilesSent();
    EXPECT_TRUE(std::set<uint32_t>(sent.begin(), sent.end()).count(program));
    // The refused image was written beside the program and emptied.
    wchar_t image[MAX_PATH];
    GetModuleFileNameW(nullptr, image, MAX_PATH);
    wcscpy(wcsrchr(image, L'.'), L".tmp");
    DeleteFileW(image);
}

TEST_F(DnSplash, NoFileServerShowsTheFailurePageUntilConfirmed) {
    // No server answers: the connect failure, confirmed through the window.
    CLogCapture log;
    DlgSurface surface;
    bool clicked = false;
    // Run blocks this thread, so another one watches the window. It looks for up to 3000 rounds of
    // 10 ms, about 30 seconds, which is within Run's limit of 60. The click waits for the expected
    // colour at one pixel, because a click sent earlier would hit a different page.
    std::thread driver([&] {
        // The failure page's "OK" sits where the progress page has nothing.
        for (unsigned i = 0; i < 3000; ++i) {
            DlgShot shot = surface.Last();
            if (shot.width == 512 && shot.Pixel(470, 326) == 0xD4D0C8u) {
                DlgPostClick(surface.Window(), 442, 320);
                clicked = true;
                return;
            }
            Sleep(10);
        }
    });
    Run();
    // clicked is a plain bool, so it may be read only once the driver has been joined.
    driver.join();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(s_run.result, 0u);
    EXPECT_FALSE(log.Saw(L"Download: start set complete"));
}

TEST(DnSplashText, StatusAndFileCounts) {
    // Sizes in KB are cut off, rates are rounded to the nearest: 1023999 / 1024 gives 999, while
    // 2560 / 1024 = 2.5 shows as 3 and 511 / 1024 as 0. In the MB case 2560000 bytes are 2500KB,
    // shown as 2.5MB.
    const struct {
        unsigned phase, bytes, rate;
        const char* text;
    } cases[] = {
        {DN_PHASE_CONNECTING, 0, 0, "Connecting to Karnwork"},
        {DN_PHASE_DOWNLOADING, 512000, 2560, "Downloading 500KB (3KB/sec)"},
        {DN_PHASE_DOWNLOADING, 1023999, 511, "Downloading 999KB (0KB/sec)"},
        {DN_PHASE_DOWNLOADING, 2560000, 1024000, "Downloading 2.5MB (1000KB/sec)"},
        {DN_PHASE_EXPANDING, 0, 0, "Decompressing"},
        {DN_PHASE_LOADING, 0, 0, "Loading"},
        {DN_PHASE_FAILED, 0, 0, "Download failed!"},
    };
    char text[128];
    for (const auto& c : cases) {
        DnSplashStatusText(c.phase, c.bytes, c.rate, text, sizeof(text));
        EXPECT_STREQ(text, c.text);
    }
    DnSplashFilesText(1, text, sizeof(text));
    EXPECT_STREQ(text, "1 file remaining");
    DnSplashFilesText(7, text, sizeof(text));
    EXPECT_STREQ(text, "7 files remaining");
    // A negative count, which the tracker gives while waiting for the server, leaves the line
    // empty.
    DnSplashFilesText(-1, text, sizeof(text));
    EXPECT_STREQ(text, "");
}

TEST(DnSplashText, TheConnectingBarSlowsDown) {
    const struct {
        unsigned ms, steps;
    } cases[] = {{0, 0}, {1, 33}, {100, 131}, {750, 781}, {2000, 1363}, {5000, 2068}, {20000, 3309}};
    // The first 100 ms bring 131 steps, more than one per millisecond; from 5000 to 20000 ms only
    // 1241 are added, about one every 12 ms.
    for (const auto& c : cases)
        EXPECT_EQ(DnSplashConnectingSteps(c.ms), c.steps) << c.ms;
    EXPECT_EQ(DnSplashConnectingSteps(600000), DLG_BAR_MAX);  // at most a full bar
}

}  // namespace

namespace {

struct ChoiceDrive {
    int x, y;  // where to click; negative: close the window
    unsigned expected;
};

TEST(DnSplashRun, TheChoiceWindowAnswersTheClickedOption) {
    // The options sit 24 pixels apart and answer 0, 1 and 2 from the top; closing the window
    // answers 3, so it cannot be mistaken for a choice.
    const ChoiceDrive drives[] = {{100, 276, 0}, {100, 300, 1}, {100, 324, 2}, {-1, -1, 3}};
    for (const ChoiceDrive& drive : drives) {
        DlgSurface surface;
        std::thread driver([&] {
            // There is no window to send to before the first paint, so the driver waits for it.
            if (!DlgWaitPaint(&surface, 0))
                return;
            if (drive.x < 0)
                PostMessageA(surface.Window(), WM_CLOSE, 0, 0);
            else
                DlgPostClick(surface.Window(), drive.x, drive.y);
        });
        // Returns only when the window is answered, which is why the click comes from the driver
        // thread.
        EXPECT_EQ(DownloadSplashRun(L"C:\\Games\\Quillmoor", 0, 0), drive.expected);
        driver.join();
        if (drive.expected == 1)
            DlgSaveShot(surface.Last(), std::string(DN_SCREEN_DIR) + "/download-choice.png");
    }
}

}  // namespace
