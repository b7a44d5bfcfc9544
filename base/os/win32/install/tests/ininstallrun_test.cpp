#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/inansitest.h"
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/install/ininstallaction.h"
#include "base/os/win32/install/ininstalltest.h"
#include "base/os/win32/install/instring.h"
#include "base/os/win32/install/instringtest.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfiletest.h"
#include "base/rtl/hash.h"
#include "intest.h"

namespace {
struct Handover {
    int calls = 0;
    std::string image;
    std::wstring path;
    unsigned flag = 0;
    bool accept = true;
} s_handover;

bool RecordHandover(const void* image, unsigned bytes, const wchar_t path[], unsigned flag) {
    ++s_handover.calls;
    s_handover.image.assign((const char*)image, bytes);
    s_handover.path = path;
    s_handover.flag = flag;
    return s_handover.accept;
}

std::wstring LinkTarget(const std::wstring& link) {
    std::wstring target = L"<none>";
    CoInitialize(nullptr);
    IShellLinkW* shellLink = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   (void**)&shellLink))) {
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, (void**)&file))) {
            wchar_t path[MAX_PATH];
            if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
                SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
                target = path;
            file->Release();
        }
        shellLink->Release();
    }
    CoUninitialize();
    return target;
}

std::wstring ExePath() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return exe;
}

const char IMAGE[] = "MZ new image";
}  // namespace

class InstallRunTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        s_handover = Handover();
        InstallTestSetHandover(RecordHandover);
        m_folder = m_dir + L"Games\\Quill";
        m_target = m_folder + L"\\Qm.exe";
    }
    int Run() { return InstallRun(IMAGE, sizeof(IMAGE) - 1, m_target.c_str(), 5); }
    void Uninstall() {
        TestBoxCloser closer;
        InstallUninstall();
        EXPECT_EQ(closer.m_texts, std::vector<std::string>{"Uninstalled"});
    }
    // An earlier program where the new one goes.
    void PlaceProgram(const char data[]) {
        CreateDirectoryW((m_dir + L"Games").c_str(), nullptr);
        CreateDirectoryW(m_folder.c_str(), nullptr);
        TestWriteFile(m_target, data);
    }
    // After a failed run: the earlier program as it was, no copy of it left
    // beside it, no shortcuts.
    void ExpectProgramKept(const char data[]) {
        EXPECT_EQ(TestReadFile(m_target), data);
        EXPECT_FALSE(TestExists(m_folder + L"\\Qm.000"));
        EXPECT_FALSE(TestExists(ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Quill Test"));
    }
    // The shortcuts of one scope: programs folder and desktop.
    void ExpectShortcuts(int programs, int desktop, bool present) {
        std::wstring folder = ShellFolder(programs) + L"\\Quill Test\\";
        if (present) {
            EXPECT_EQ(LinkTarget(folder + L"Quill Test.lnk"), m_target);
            EXPECT_NE(TestReadFile(folder + L"Web site.url").find("URL=http://127.0.0.1/\r"), std::string::npos);
            EXPECT_NE(TestReadFile(folder + L"Support.url").find("URL=http://127.0.0.1/support"), std::string::npos);
            EXPECT_EQ(LinkTarget(ShellFolder(desktop) + L"\\Quill Test.lnk"), m_target);
        } else {
            for (const wchar_t* name : {L"Quill Test.lnk", L"Web site.url", L"Support.url"})
                EXPECT_FALSE(TestExists(folder + name)) << name;
            EXPECT_FALSE(TestExists(ShellFolder(desktop) + L"\\Quill Test.lnk"));
        }
    }

    std::wstring m_folder;
    std::wstring m_target;
};

TEST_F(InstallRunTest, AllUsersInstallationAndUninstallation) {
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(s_handover.calls, 1);
    EXPECT_EQ(s_handover.image, IMAGE);
    EXPECT_EQ(s_handover.path, m_target);
    EXPECT_EQ(s_handover.flag, 5u);
    EXPECT_EQ(TestReadFile(m_target), IMAGE);

    EXPECT_EQ(RegString(m_machine, ProductKey(), L"Path"), m_target);
    EXPECT_EQ(RegString(m_machine, ProductKey(), L"Src"), ExePath());
    EXPECT_EQ(RegString(m_machine, UninstallKey(), L"DisplayName"), L"Quill Test");
    EXPECT_EQ(RegString(m_machine, UninstallKey(), L"UninstallString"), L"\"" + m_target + L"\" -uninstall");
    EXPECT_FALSE(KeyExists(m_user, L"Software\\Karnwork"));
    EXPECT_FALSE(KeyExists(m_user, UninstallKey()));
    ExpectShortcuts(CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY, true);
    ExpectShortcuts(CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, false);
    // An installation registers no games-list entries.
    EXPECT_FALSE(TestExists(ShellFolder(CSIDL_COMMON_APPDATA) + L"\\Microsoft"));

    for (const wchar_t* leftover : {L"\\Qm.dat", L"\\Qm.tmp", L"\\Client.log"})
        TestWriteFile(m_folder + leftover, "x");
    Uninstall();
    EXPECT_FALSE(TestExists(m_target));
    EXPECT_FALSE(TestExists(m_dir + L"Games"));
    EXPECT_TRUE(TestExists(m_dir + L"keep.txt"));
    EXPECT_FALSE(KeyExists(m_machine, L"Software\\Karnwork"));
    EXPECT_FALSE(KeyExists(m_machine, UninstallKey()));
    ExpectShortcuts(CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY, false);
    // The shortcut folders stay.
    EXPECT_TRUE(TestExists(ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Quill Test"));
}

TEST_F(InstallRunTest, WithoutMachineRightsEverythingGoesToTheCurrentUser) {
    InstallTestSetRoots(nullptr, m_user, true);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(RegString(m_user, ProductKey(), L"Path"), m_target);
    EXPECT_EQ(RegString(m_user, UninstallKey(), L"DisplayName"), L"Quill Test");
    EXPECT_FALSE(KeyExists(m_machine, L"Software\\Karnwork"));
    ExpectShortcuts(CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, true);
    ExpectShortcuts(CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY, false);

    Uninstall();
    EXPECT_FALSE(TestExists(m_target));
    EXPECT_FALSE(KeyExists(m_user, L"Software\\Karnwork"));
    EXPECT_FALSE(KeyExists(m_user, UninstallKey()));
    ExpectShortcuts(CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, false);
}

TEST_F(InstallRunTest, TheNinetyFiveFamilyHasOneSetOfShortcuts) {
    // These systems' folders are not made on request: they are there.
    CreateDirectoryW(ShellFolder(CSIDL_PROGRAMS).c_str(), nullptr);
    CreateDirectoryW(ShellFolder(CSIDL_DESKTOPDIRECTORY).c_str(), nullptr);
    OsTestSetWin9x(true);
    int result = Run();
    OsTestSetWin9x(false);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(RegString(m_machine, ProductKey(), L"Path"), m_target);
    ExpectShortcuts(CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, true);
    EXPECT_FALSE(TestExists(ShellFolder(CSIDL_COMMON_PROGRAMS)));
    EXPECT_FALSE(TestExists(ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY)));
}

TEST_F(InstallRunTest, UninstallingTheUsersCopyLeavesTheMachinesKeys) {
    TestSetRegString(m_machine, UninstallKey(), L"DisplayName", L"Machine copy");
    TestSetRegString(m_machine, ProductKey(), L"Path", L"C:\\Elsewhere\\Qm.exe");
    TestSetRegString(m_user, ProductKey(), L"Path", m_target);
    TestSetRegString(m_user, UninstallKey(), L"DisplayName", L"Quill Test");
    Uninstall();
    EXPECT_FALSE(KeyExists(m_user, UninstallKey()));
    EXPECT_FALSE(KeyExists(m_user, ProductKey()));
    EXPECT_EQ(RegString(m_machine, UninstallKey(), L"DisplayName"), L"Machine copy");
    // The product key goes under both roots.
    EXPECT_FALSE(KeyExists(m_machine, ProductKey()));
}

TEST_F(InstallRunTest, UninstallWithoutAnInstallationDoesNothing) {
    TestBoxCloser closer;
    InstallUninstall();
    EXPECT_TRUE(closer.m_texts.empty());
}

// A volatile parent refuses lasting subkeys: the uninstall entry cannot be made.
void BlockUninstallEntry(HKEY root) {
    HKEY parent = nullptr, key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, L"Software\\Microsoft\\Windows\\CurrentVersion", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &parent, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(parent, L"Uninstall", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(parent);
}

TEST_F(InstallRunTest, AFailedInstallationPutsBackWhatWasThere) {
    PlaceProgram("old program");
    TestSetRegString(m_machine, ProductKey(), L"Path", L"C:\\Old\\Qm.exe");
    BlockUninstallEntry(m_machine);

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(s_handover.calls, 0);
    ExpectProgramKept("old program");
    EXPECT_EQ(RegString(m_machine, ProductKey(), L"Path"), L"C:\\Old\\Qm.exe");
    EXPECT_EQ(RegString(m_machine, ProductKey(), L"Src"), L"<missing>");
    EXPECT_FALSE(KeyExists(m_user, L"Software\\Karnwork"));
    EXPECT_FALSE(TestExists(ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Quill Test.lnk"));
}

TEST_F(InstallRunTest, AFailedNewInstallationLeavesNothing) {
    BlockUninstallEntry(m_machine);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(TestExists(m_dir + L"Games"));
    EXPECT_FALSE(KeyExists(m_machine, L"Software\\Karnwork"));
    EXPECT_FALSE(TestExists(ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Quill Test"));
}

TEST_F(InstallRunTest, AnImageTheSelfUpdateRefusesIsRolledBack) {
    PlaceProgram("old program");
    s_handover.accept = false;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(s_handover.calls, 1);
    ExpectProgramKept("old program");
    EXPECT_FALSE(KeyExists(m_machine, L"Software\\Karnwork"));
}

TEST_F(InstallRunTest, ALockedProgramFailsBeforeAnyRegistration) {
    PlaceProgram("running");
    HANDLE lock = CreateFileW(m_target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Run(), 0);
    CloseHandle(lock);
    ExpectProgramKept("running");
    EXPECT_FALSE(KeyExists(m_machine, L"Software\\Karnwork"));
    EXPECT_EQ(s_handover.calls, 0);
}

TEST_F(InstallRunTest, InstallingOverTheRunningProgramWritesTheTemporaryImage) {
    m_target = ExePath();
    std::wstring tmp = m_target.substr(0, m_target.size() - 4) + L".tmp";
    std::wstring backup = m_target.substr(0, m_target.size() - 4) + L".000";
    std::string before = TestReadFile(tmp);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(s_handover.path, tmp);
    EXPECT_EQ(TestReadFile(tmp), IMAGE);
    EXPECT_EQ(RegString(m_machine, ProductKey(), L"Path"), m_target);
    DeleteFileW(tmp.c_str());
    if (before != "<missing>")
        MoveFileW(backup.c_str(), tmp.c_str());
}

TEST_F(InstallRunTest, TerritoryAndChapterGoWhereTheGameIsInstalled) {
    InstallSetTerritory(3);
    InstallSetChapter(2);
    EXPECT_FALSE(KeyExists(m_machine, ProductKey()));
    EXPECT_FALSE(KeyExists(m_user, ProductKey()));

    TestSetRegString(m_user, ProductKey(), L"Path", m_target);
    InstallSetTerritory(3);
    InstallSetChapter(2);
    EXPECT_EQ(RegString(m_user, ProductKey(), L"Territory"), L"3");
    EXPECT_EQ(RegString(m_user, ProductKey(), L"Chapter 2"), L"1");
    EXPECT_FALSE(KeyExists(m_machine, ProductKey()));
    EXPECT_EQ(InstallGetTerritory(), 3);
}

TEST_F(InstallRunTest, UninstallRemovesTheGamesListAndMediaCenterEntries) {
    InstallTestSetSystem(0x501, 1);
    wchar_t guid[39];
    InstallGetGuidString(guid);
    std::wstring upgrade = L"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade\\";
    TestSetRegString(m_machine, upgrade + guid, L"GDFBinaryPath", m_target);
    TestSetRegString(m_user, L"Software\\Classes\\" + upgrade + guid, L"GDFBinaryPath", m_target);
    TestSetRegString(m_machine, ProductKey(), L"Path", m_target);

    std::wstring games = ShellFolder(CSIDL_COMMON_APPDATA) + L"\\Microsoft\\Windows\\GameExplorer\\" + guid;
    std::wstring play = games + L"\\PlayTasks\\0";
    SHCreateDirectoryExW(nullptr, play.c_str(), nullptr);
    TestWriteFile(play + L"\\Play.lnk", "link");
    std::wstring media = ShellFolder(CSIDL_COMMON_STARTMENU) +
                         L"\\Programs\\Accessories\\Media Center\\Media Center Programs";
    SHCreateDirectoryExW(nullptr, media.c_str(), nullptr);
    TestWriteFile(media + L"\\Quill Test.mcl", "x");
    TestWriteFile(media + L"\\Quill Test.jpg", "x");
    SHCreateDirectoryExW(nullptr, m_folder.c_str(), nullptr);
    TestWriteFile(m_folder + L"\\Quill Test.lnk", "x");

    Uninstall();
    EXPECT_FALSE(KeyExists(m_machine, upgrade + guid));
    EXPECT_FALSE(TestExists(games));
    EXPECT_FALSE(TestExists(media));
    EXPECT_FALSE(TestExists(m_folder));
    // The current user's entry belongs to the other scope.
    EXPECT_TRUE(KeyExists(m_user, L"Software\\Classes\\" + upgrade + guid));
}

TEST_F(InstallRunTest, UninstallFromVistaOnAsksTheGamesListAndItsMediaCenterFolder) {
    // Wine has no games list: the removal is asked for and its failure passed over.
    InstallTestSetSystem(0x600, 1);
    wchar_t guid[39];
    InstallGetGuidString(guid);
    TestSetRegString(m_machine, ProductKey(), L"Path", m_target);
    std::wstring tasks[2];
    for (int i = 0; i < 2; ++i) {
        int csidl = i ? CSIDL_LOCAL_APPDATA : CSIDL_COMMON_APPDATA;
        std::wstring games = ShellFolder(csidl) + L"\\Microsoft\\Windows\\GameExplorer\\" + guid;
        for (const wchar_t* task : {L"\\PlayTasks\\0\\Play.lnk", L"\\SupportTasks\\0\\Web site.lnk",
                                    L"\\SupportTasks\\1\\Support.lnk"}) {
            std::wstring link = games + task;
            SHCreateDirectoryExW(nullptr, link.substr(0, link.rfind(L'\\')).c_str(), nullptr);
            TestWriteFile(link, "link");
        }
        tasks[i] = games;
    }
    std::wstring media = ShellFolder(CSIDL_COMMON_APPDATA) + L"\\Media Center Programs";
    CreateDirectoryW(media.c_str(), nullptr);
    TestWriteFile(media + L"\\Quill Test.mcl", "x");
    TestWriteFile(media + L"\\Quill Test.jpg", "x");

    Uninstall();
    EXPECT_FALSE(TestExists(tasks[0]));
    EXPECT_FALSE(TestExists(media));
    // The current user's entries belong to the other scope.
    EXPECT_EQ(TestReadFile(tasks[1] + L"\\PlayTasks\\0\\Play.lnk"), "link");
    EXPECT_FALSE(KeyExists(m_machine, ProductKey()));
}

using InstallActions = InstallTest;

TEST_F(InstallActions, AFolderRollbackRemovesOnlyWhatItMade) {
    std::wstring existing = m_dir + L"Existing";
    CreateDirectoryW(existing.c_str(), nullptr);
    InstallActionDirectory action(0, (existing + L"\\a\\b\\").c_str());
    ASSERT_TRUE(action.Apply());
    EXPECT_TRUE(TestExists(existing + L"\\a\\b"));
    action.Undo();
    EXPECT_FALSE(TestExists(existing + L"\\a"));
    EXPECT_TRUE(TestExists(existing));

    // An uninstallation removes the folder and its empty parents.
    SHCreateDirectoryExW(nullptr, (existing + L"\\a\\b").c_str(), nullptr);
    InstallActionDirectory(0, (existing + L"\\a\\b").c_str()).Undo();
    EXPECT_FALSE(TestExists(existing));
    EXPECT_TRUE(TestExists(m_dir));
}

TEST_F(InstallActions, ARegistryRollbackPutsBackTheOldValue) {
    HKEY key = nullptr;
    RegCreateKeyExW(m_machine, L"Values", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    DWORD old = 17;
    RegSetValueExW(key, L"Number", 0, REG_DWORD, (const BYTE*)&old, 4);
    RegCloseKey(key);
    {
        InstallActionRegString action(0, m_machine, L"Values", L"Number", L"text");
        ASSERT_TRUE(action.Apply());
        EXPECT_EQ(RegString(m_machine, L"Values", L"Number"), L"text");
        action.Undo();
    }
    EXPECT_EQ(RegString(m_machine, L"Values", L"Number"), L"17");
    {
        InstallActionRegDword action(0, m_machine, L"Values\\Made", L"New", 5);
        ASSERT_TRUE(action.Apply());
        EXPECT_EQ(RegString(m_machine, L"Values\\Made", L"New"), L"5");
        action.Undo();
    }
    EXPECT_FALSE(KeyExists(m_machine, L"Values\\Made"));
    EXPECT_TRUE(KeyExists(m_machine, L"Values"));
}

TEST_F(InstallActions, AKeyWithSubkeysIsNotDeleted) {
    TestSetRegString(m_machine, L"Parent\\Child", L"A", L"x");
    InstallDeleteKeyIfLeaf(m_machine, L"Parent");
    EXPECT_TRUE(KeyExists(m_machine, L"Parent\\Child"));
    InstallDeleteKeyIfLeaf(m_machine, L"Parent\\Child");
    InstallDeleteKeyIfLeaf(m_machine, L"Parent");
    EXPECT_FALSE(KeyExists(m_machine, L"Parent"));
}

TEST(InstallMediaCenter, ProgramDescription) {
    TArray<char> text;
    InstallFormatMediaCenterXml(L"Quill", L"C:\\Games\\Quill.lnk", &text);
    std::string xml(text.Ptr(), text.Count());
    for (const char* line : {"<application\r\n\tTitle = \"Quill\"\r\n", "\tRun = \"C:\\Games\\Quill.lnk\"\r\n",
                             "\tName = \"Quill\"\r\n", "\tStartImage = \"Quill.jpg \"\r\n",
                             "\tThumbnailImage = \"Quill.jpg \"\r\n", "</application>\r\n"})
        EXPECT_NE(xml.find(line), std::string::npos) << line;
    // The rest byte for byte: the length and CRC-32 of the expected file.
    EXPECT_EQ(xml.size(), 434u);
    EXPECT_EQ(Crc32(0, xml.data(), (unsigned)xml.size()), 0xF70E3814u);
    unsigned bytes = 0;
    const uint8_t* jpeg = InstallGetMediaCenterThumbnail(&bytes);
    ASSERT_GT(bytes, 4u);
    EXPECT_TRUE(jpeg[0] == 0xFF && jpeg[1] == 0xD8 && jpeg[bytes - 2] == 0xFF && jpeg[bytes - 1] == 0xD9);
}
