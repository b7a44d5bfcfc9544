// The download module's native windows and its archive: the error window,
// opening and releasing the archive, and the install from disc.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/os/win32/install/instring.h"
#include "base/os/win32/install/instringtest.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/tests/logcapture.h"
#include "qm/alert/tests/dlgtest.h"
#include "qm/const/consttextemb.h"
#include "qm/download/dnarchive.h"
#include "qm/download/dnarchivetest.h"
#include "qm/download/dnerror.h"
#include "testpaths.h"

namespace {

// Drives real native windows and real archive files in a temporary folder, then checks return
// values, pixels, log lines and files on disk. Calls that block behind a window are answered
// either by a helper thread, which waits for a paint and posts a click or close, or by a prompt
// hook that follows a script. The fixtures redirect the archive module to paths below a folder
// named after the process id and put its test settings back afterwards. Closing an archive may
// finish after its release returns, so files are reused or deleted only after a wait for the open
// count to reach zero.
std::wstring TempFolder(const wchar_t name[]) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"qm-download-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Polls the module's open count at 10 ms steps, 1000 times at most, so a handle that is never
// closed fails the calling test after about ten seconds instead of hanging it.
bool WaitArchivesClosed() {
    for (unsigned i = 0; i < 1000; ++i) {
        if (!ArchiveMgrTestOpenCount())
            return true;
        Sleep(10);
    }
    return false;
}

// The OK button of the error window.
const int OK_X = 428, OK_Y = 270;

// Posts a click on OK (or a close) once the window has painted; what it saw
// comes back through shot.
std::thread Driver(DlgSurface* surface, DlgShot* shot, bool close) {
    // The lambda copies the two pointers and the flag, because Driver returns while the thread
    // still runs. The surface and the shot belong to the caller and must live until it has joined
    // the thread.
    return std::thread([=] {
        if (!DlgWaitPaint(surface, 0))
            return;
        // The picture is taken before the answer is posted, since the answer takes the window
        // away.
        Sleep(50);
        *shot = surface->Last();
        if (close)
            PostMessageA(surface->Window(), WM_CLOSE, 0, 0);
        else
            DlgPostClick(surface->Window(), OK_X, OK_Y);
    });
}

// DownloadErrorShow blocks this thread until the window is answered, so the driver has to be
// started before the call.
TEST(DnErrorWindow, ShowsTheTextInTheSplashStyleUntilConfirmed) {
    DlgSurface surface;
    DlgShot shot;
    std::thread driver = Driver(&surface, &shot, false);
    char text[1024];
    snprintf(text, sizeof(text), ConstTextEmbGet(CONST_TEXT_EMB_ARCHIVE_OPEN_FAILED), L"C:\\Games\\Quillmoor\\Qm.dat");
    DownloadErrorShow(text);
    // The join comes before the first read of shot, which the other thread writes.
    driver.join();
    // The size is asserted, not just expected, so that a missing or wrongly sized picture ends the
    // test before pixels are read from it.
    ASSERT_EQ(shot.width, 512u);
    ASSERT_EQ(shot.height, 360u);
    // The button face, the black frame around the panel and the pattern's first row.
    EXPECT_EQ(shot.Pixel(OK_X + 30, OK_Y + 6), 0xD4D0C8u);
    EXPECT_EQ(shot.Pixel(33, 200), 0x000000u);
    EXPECT_EQ(shot.Pixel(4, 0), 0x3A2C30u);
    EXPECT_EQ(OsWindowPump(false), 0);  // the window is gone
    DlgSaveShot(shot, std::string(DN_SCREEN_DIR) + "/download-error.png");
}

// The proof is that DownloadErrorShow returns at all: nobody clicks OK here, only WM_CLOSE is
// posted.
TEST(DnErrorWindow, ClosingTheWindowAlsoEndsTheWait) {
    DlgSurface surface;
    DlgShot shot;
    std::thread driver = Driver(&surface, &shot, true);
    DownloadErrorShow(ConstTextEmbGet(CONST_TEXT_EMB_ALREADY_RUNNING));
    driver.join();
    EXPECT_EQ(shot.width, 512u);
}

struct DnArchiveTest : testing::Test {
    static void SetUpTestSuite() { W9xInstall(); }
    void SetUp() override {
        m_folder = TempFolder(L"archive");
        m_path = m_folder + L"\\Qm.dat";
        DnArchiveTestSetPath(m_path.c_str());
    }
    // The path, disc folder, prompt hook and retry time live in the module and not in the fixture,
    // so they are reset here or they would carry over into the next test.
    void TearDown() override {
        DnArchiveTestSetPath(nullptr);
        DnArchiveTestSetDiscFolder(nullptr);
        DnArchiveTestSetPromptHook(nullptr);
        DnArchiveTestSetRetryMs(500);
        // The wait precedes the delete because Windows can refuse to delete a file that is still
        // open.
        EXPECT_TRUE(WaitArchivesClosed());
        DeleteFileW(m_path.c_str());
    }
    std::wstring m_folder;
    std::wstring m_path;
};

// Two opens need two releases. The count goes 1, 2, 1, 0, and the handle stays the same until the
// last step, where DnArchiveGet turns null.
TEST_F(DnArchiveTest, OpensOnceAndClosesAtTheLastRelease) {
    ASSERT_EQ(DnArchiveOpen(true), 1u);
    HArchive archive = DnArchiveGet();
    ASSERT_NE(archive, nullptr);
    EXPECT_NE(DnArchiveGetInterface(), nullptr);
    EXPECT_EQ(DnArchiveOpen(true), 1u);  // already open: only counted
    EXPECT_EQ(DnArchiveGet(), archive);
    DnArchiveRelease();
    EXPECT_EQ(DnArchiveGet(), archive);
    DnArchiveRelease();
    EXPECT_EQ(DnArchiveGet(), nullptr);
    EXPECT_TRUE(WaitArchivesClosed());
}

// No access list that lets everyone write: the file keeps what its folder gives.
TEST_F(DnArchiveTest, TheArchiveGetsNoAccessForEveryone) {
    ASSERT_EQ(DnArchiveOpen(true), 1u);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The list returned in dacl points into the memory of descriptor, so only descriptor is freed
    // at the end, and not before the loop is done with the list.
    DWORD result = GetNamedSecurityInfoW(m_path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, &dacl, nullptr, &descriptor);
    // Released before the first assertion that could leave the test, so a failure there does not
    // keep the archive open into TearDown.
    DnArchiveRelease();
    ASSERT_EQ(result, (DWORD)ERROR_SUCCESS);
    ASSERT_NE(dacl, nullptr);  // a null list would grant everything to everyone
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        // Only plain allow entries are looked at; a deny entry grants nothing, and other kinds may
        // be laid out differently.
        if (!GetAce(dacl, i, (void**)&ace) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        // SidStart is the first part of the identifier stored inside the entry itself, hence its
        // address is taken.
        if (EqualSid(&ace->SidStart, everyone)) {
            // Read access for everyone would pass; only the rights to write data, generic write
            // and generic all fail the test.
            EXPECT_FALSE(ace->Mask & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL)) << std::hex << ace->Mask;
        }
    }
    FreeSid(everyone);
    LocalFree(descriptor);
}

// The folder "missing" is never created, so each try to open the archive fails. The retry time is
// cut to 1 ms to keep the repeated tries short.
TEST_F(DnArchiveTest, AnArchiveThatCannotBeOpenedIsReportedOnce) {
    DnArchiveTestSetPath((m_folder + L"\\missing\\Qm.dat").c_str());
    DnArchiveTestSetRetryMs(1);
    DlgSurface surface;
    DlgShot shot;
    std::thread driver = Driver(&surface, &shot, false);
    CLogCapture log;
    EXPECT_EQ(DnArchiveOpen(true), 0u);
    driver.join();
    EXPECT_EQ(shot.width, 512u);
    EXPECT_EQ(surface.Paints() > 0, true);
    // An administrator's open is tried 10 times in all (the tests run as one).
    EXPECT_EQ(log.Count(L"open failed"), 10u);
    EXPECT_EQ(DnArchiveGet(), nullptr);
    DnArchiveRelease();  // the count was raised all the same
}

using DnArchiveDeath = DnArchiveTest;

TEST_F(DnArchiveDeath, ReleasingTwiceAfterOneOpenStops) {
    // The block runs in a child process, which must end with code 1 and name the count on its
    // error output. The count in this process is not touched, so TearDown still finds no open
    // archive.
    EXPECT_EXIT(
        {
            DnArchiveOpen(false);
            DnArchiveRelease();
            DnArchiveRelease();
        },
        testing::ExitedWithCode(1), "s_archiveRefCount");
}

// Install from disc.

void WriteIni(const std::wstring& path, const std::wstring& text) {
    // The mark in front is written low byte first, as FF FE, which tells a reader that the text is
    // UTF-16.
    std::wstring content = L"\xFEFF" + text;
    // CREATE_ALWAYS empties an existing file, so a later description replaces the earlier one
    // completely even when it is shorter.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // WriteFile counts bytes and wchar_t has two on Windows: three letters and the mark are 4
    // units, or 8 bytes.
    WriteFile(file, content.data(), (DWORD)(content.size() * 2), &written, nullptr);
    CloseHandle(file);
}

// Builds one disc's description. DiscIni(2, 2, 4) gives Bytes=1000,2000, then Disc=2,2 and
// Chapter=4.
std::wstring DiscIni(unsigned disc, unsigned discs, unsigned chapter) {
    return L"[CDROM]\r\nBytes=1000," + std::to_wstring(discs * 1000) + L"\r\nDisc=" + std::to_wstring(disc) + L"," +
           std::to_wstring(discs) + L"\r\nChapter=" + std::to_wstring(chapter) + L"\r\n";
}

// Each file's content holds its own id in decimal, so id 0x100 contains "disc content of file
// 256". A failed assertion leaves only this helper; the calling test goes on.
void MakeDiscArchive(const std::wstring& path, const std::vector<unsigned>& fileIds) {
    unsigned error = 0;
    HArchive archive = FileArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (unsigned id : fileIds) {
        HFile file = FileOpen(archive, id, 0, FILE_OPEN_WRITE, &error);
        ASSERT_NE(file, nullptr);
        std::string data = "disc content of file " + std::to_string(id);
        EXPECT_TRUE(FileWrite(file, data.data(), (unsigned)data.size()));
        HandleClose(HandleToRec(file));
    }
    HandleClose(HandleToRec(archive));
}

struct DiscScript {
    std::wstring ini;
    std::vector<std::wstring> answers;  // the description in place at each prompt
    std::vector<unsigned> prompts;      // the disc of each prompt
    bool close = false;                 // close the window at the first prompt
};
// The hook is a plain function without a context argument, so the running test's script reaches it
// through this pointer.
DiscScript* s_script;

void OnPrompt(CDlg* dlg, unsigned disc) {
    DiscScript* script = s_script;
    // The number of prompts so far selects the answer. With two answers, prompts 0 and 1 are
    // answered and a third would find index 2 and close the window, so an unexpected prompt cannot
    // wait forever.
    const size_t index = script->prompts.size();
    script->prompts.push_back(disc);
    if (script->close || index >= script->answers.size()) {
        PostMessageA(dlg->GetWindow(), WM_CLOSE, 0, 0);
        return;
    }
    // The new description is on disk before the click is posted, so it is in place when OK is
    // handled.
    WriteIni(script->ini, script->answers[index]);
    DlgPostClick(dlg->GetWindow(), 417, 320);  // "OK"
}

const char* const WIN_INSTALL_TEXTS[INSTALL_STRINGS] = {"Quillmoor", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                                     ""};
const uint8_t WIN_INSTALL_GUID[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

struct DnDiscTest : DnArchiveTest {
    void SetUp() override {
        DnArchiveTest::SetUp();
        // Not installed under this name: the chapter is recorded nowhere.
        InstallTestReset(L"Quillmoor download test");
        InstallInit(WIN_INSTALL_TEXTS, WIN_INSTALL_GUID);
        m_discFolder = m_folder + L"\\disc";
        CreateDirectoryW(m_discFolder.c_str(), nullptr);
        m_script.ini = m_folder + L"\\CDROM.ini";
        MakeDiscArchive(m_discFolder + L"\\Qm.dat", {0x100, 0x101});
        MakeDiscArchive(m_discFolder + L"\\Qm2.dat", {0x200});
        // The archives just made must be closed completely before an install reads them.
        ASSERT_TRUE(WaitArchivesClosed());
        DnArchiveTestSetDiscFolder(m_discFolder.c_str());
        s_script = &m_script;
        DnArchiveTestSetPromptHook(OnPrompt);
        // The fixture holds this one reference for the whole test, which is why the tests below
        // use DnArchiveGet without opening.
        ASSERT_EQ(DnArchiveOpen(true), 1u);
    }
    void TearDown() override {
        // The reference goes first, because the base TearDown waits until no archive is open.
        DnArchiveRelease();
        DnArchiveTest::TearDown();
        DeleteFileW((m_discFolder + L"\\Qm.dat").c_str());
        DeleteFileW((m_discFolder + L"\\Qm2.dat").c_str());
        DeleteFileW(m_script.ini.c_str());
        s_script = nullptr;
        InstallTestReset(nullptr);
    }
    std::wstring m_discFolder;
    DiscScript m_script;
};

// An empty folder name counts as success with nothing to do: the result is 1 and no window is
// painted.
TEST_F(DnDiscTest, WithoutADiscFolderNothingIsShown) {
    DnArchiveTestSetDiscFolder(L"");
    DlgSurface surface;
    EXPECT_EQ(DnArchiveInstallFromDisc(), 1u);
    EXPECT_EQ(surface.Paints(), 0u);
}

// The description on disk already names disc 1, so that disc needs no prompt. Disc 2 is prompted
// for, the answer with chapter 5 is refused, and the same disc is prompted for again, which gives
// the prompts 2, 2.
TEST_F(DnDiscTest, EveryDiscIsCopiedAndAWrongChapterIsRefused) {
    WriteIni(m_script.ini, DiscIni(1, 2, 4));
    // Disc 2 is asked for; first a disc of another chapter comes, then the right one.
    m_script.answers = {DiscIni(2, 2, 5), DiscIni(2, 2, 4)};
    DlgSurface surface;
    EXPECT_EQ(DnArchiveInstallFromDisc(), 1u);
    EXPECT_EQ(m_script.prompts, (std::vector<unsigned>{2, 2}));
    // The first two ids come from Qm.dat and the third from Qm2.dat, so both source archives must
    // have been copied.
    for (unsigned id : {0x100u, 0x101u, 0x200u})
        EXPECT_TRUE(FileExists(DnArchiveGet(), id)) << id;
    DlgShot shot = surface.Last();
    EXPECT_EQ(shot.width, 512u);
}

// A cancelled install returns 0, asks once, for disc 1, and has copied nothing into the archive.
TEST_F(DnDiscTest, ClosingThePromptCancelsTheInstall) {
    // No description at all: the first disc is asked for.
    m_script.close = true;
    EXPECT_EQ(DnArchiveInstallFromDisc(), 0u);
    EXPECT_EQ(m_script.prompts, std::vector<unsigned>{1});
    EXPECT_FALSE(FileExists(DnArchiveGet(), 0x100));
}

}  // namespace

namespace {

// A damaged header makes the archive repair itself behind its window.
TEST_F(DnArchiveTest, ARepairShowsItsWindowAndTheArchiveOpens) {
    MakeDiscArchive(m_path, {0x300, 0x301, 0x302});
    // The file is opened below without sharing, which fails while another handle to it is open.
    ASSERT_TRUE(WaitArchivesClosed());
    HANDLE file = CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    uint8_t header[32];
    DWORD done = 0;
    ASSERT_TRUE(ReadFile(file, header, sizeof(header), &done, nullptr));
    // Flipping all eight bits changes the byte whatever its value was, so the damage does not
    // depend on the header's content.
    header[12] ^= 0xFF;  // the header's CRC no longer matches
    // The read moved the file position to 32; without going back, the write would land behind the
    // header and leave it intact.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ASSERT_TRUE(WriteFile(file, header, sizeof(header), &done, nullptr));
    CloseHandle(file);

    DlgSurface surface;
    ASSERT_EQ(DnArchiveOpen(true), 1u);
    EXPECT_GT(surface.Paints(), 0u);
    EXPECT_FALSE(IsWindow(surface.Window()));  // gone once the repair is done
    EXPECT_TRUE(FileExists(DnArchiveGet(), 0x301));
    DnArchiveRelease();
}

}  // namespace
