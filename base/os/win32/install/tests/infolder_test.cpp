#include "base/os/win32/install/infolder.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/instring.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfiletest.h"
#include "intest.h"

namespace {
ULONGLONG s_freeBytes;

BOOL WINAPI FakeFreeSpace(const wchar_t[], ULARGE_INTEGER* toCaller, ULARGE_INTEGER* total, ULARGE_INTEGER* totalFree) {
    toCaller->QuadPart = s_freeBytes;
    total->QuadPart = s_freeBytes * 2;
    totalFree->QuadPart = s_freeBytes;
    return TRUE;
}
}  // namespace

class InstallFolder : public InstallTest {
protected:
    void TearDown() override {
        OsTestResetDiskFreeSpaceEx();
        OsTestSetWin9x(false);
        InstallTest::TearDown();
    }
    int Check(const std::wstring& path, std::vector<std::string>* texts) {
        wchar_t buffer[MAX_PATH];
        wcscpy(buffer, path.c_str());
        TestBoxCloser closer;
        int result = InstallCheckFolder(nullptr, MAX_PATH, buffer);
        *texts = closer.m_texts;
        return result;
    }
};

TEST_F(InstallFolder, PrepareMakesTheFolderAndWritesInIt) {
    wchar_t path[MAX_PATH] = L"", created[MAX_PATH] = L"#";
    EXPECT_EQ(InstallPrepareFolder(MAX_PATH, path, created), INSTALL_FOLDER_EMPTY);
    EXPECT_STREQ(created, L"");

    std::wstring folder = m_dir + L"a\\b";
    wcscpy(path, (m_dir + L"a\\x\\..\\b\\.").c_str());
    EXPECT_EQ(InstallPrepareFolder(MAX_PATH, path, created), 0u);
    EXPECT_EQ(std::wstring(path), folder);
    EXPECT_EQ(std::wstring(created), folder);
    EXPECT_TRUE(TestExists(folder));
    EXPECT_FALSE(TestExists(folder + L"\\_temp$.dat"));

    // Under a file no folder can be made: the system's error.
    TestWriteFile(m_dir + L"file", "x");
    wcscpy(path, (m_dir + L"file\\sub").c_str());
    EXPECT_NE(InstallPrepareFolder(MAX_PATH, path, created), 0u);
}

TEST_F(InstallFolder, CheckLeavesNoNewFolderBehind) {
    std::vector<std::string> texts;
    EXPECT_EQ(Check(m_dir + L"new\\deeper", &texts), 1);
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(TestExists(m_dir + L"new"));

    CreateDirectoryW((m_dir + L"old").c_str(), nullptr);
    EXPECT_EQ(Check(m_dir + L"old", &texts), 1);
    EXPECT_TRUE(TestExists(m_dir + L"old"));
}

TEST_F(InstallFolder, CheckTellsWhyAFolderWillNotDo) {
    std::vector<std::string> texts;
    EXPECT_EQ(Check(L"", &texts), 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Invalid folder ", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find(" (3)"), std::string::npos) << texts[0];

    EXPECT_EQ(Check(m_dir + L"bad<name", &texts), 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Cannot create the folder ", 0), 0u) << texts[0];
}

TEST_F(InstallFolder, FreeSpaceThresholdDependsOnTheSystem) {
    OsTestSetDiskFreeSpaceEx(FakeFreeSpace);
    s_freeBytes = 3599ull * INSTALL_SPACE_UNIT + 999999;
    std::vector<std::string> texts;
    EXPECT_EQ(Check(m_dir + L"new", &texts), 0);
    EXPECT_EQ(texts, std::vector<std::string>{"Not enough space: 3600 needed, 3599 free"});
    EXPECT_FALSE(TestExists(m_dir + L"new"));
    s_freeBytes = 3600ull * INSTALL_SPACE_UNIT;
    EXPECT_EQ(Check(m_dir + L"new", &texts), 1);

    // The 9x family asks for less (its disk calls cannot be faked here).
    EXPECT_EQ(IInstallRequiredSpace(), 3600u);
    OsTestSetWin9x(true);
    EXPECT_EQ(IInstallRequiredSpace(), 2000u);
}

TEST_F(InstallFolder, DefaultIsTheInstalledOrTheRunningProgramsFolder) {
    wchar_t folder[MAX_PATH], exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    *(wcsrchr(exe, L'\\') + 1) = 0;
    InstallGetDefaultFolder(MAX_PATH, folder);
    EXPECT_STREQ(folder, exe);

    HKEY key = nullptr;
    RegCreateKeyExW(m_user, ProductKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const wchar_t path[] = L"C:\\Games\\Quill\\Qm.exe";
    RegSetValueExW(key, L"Path", 0, REG_SZ, (const BYTE*)path, sizeof(path));
    RegCloseKey(key);
    InstallGetDefaultFolder(MAX_PATH, folder);
    EXPECT_STREQ(folder, L"C:\\Games\\Quill\\");
}

// The dialog, driven from a timer: the texts, the tree, a choice that the
// folder check refuses, then one it accepts.
TEST_F(InstallFolder, DialogChoosesACheckedFolder) {
    std::wstring chosen = m_dir + L"Chosen";
    std::vector<std::string> seen;
    int step = 0;
    TestDialogDriver driver([&](HWND window) {
        if (!GetDlgItem(window, 104)) {  // the folder check's message box
            seen.push_back("box: " + TestMessageText(window));
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            return false;
        }
        HWND tree = GetDlgItem(window, 104);
        HWND edit = GetDlgItem(window, 103);
        switch (step++) {
            case 0: {
                seen.push_back(TestWindowText(window));
                seen.push_back(TestWindowText(GetDlgItem(window, 101)));
                seen.push_back(TestWindowText(GetDlgItem(window, IDOK)));
                seen.push_back(TestWindowText(edit));
                HTREEITEM root = TreeView_GetRoot(tree);
                TreeView_Expand(tree, root, TVE_EXPAND);
                HTREEITEM child = TreeView_GetChild(tree, root);
                seen.push_back(child ? "children" : "no children");
                // A folder with a path proposes the game's folder in it.
                for (; child; child = TreeView_GetNextSibling(tree, child)) {
                    TreeView_SelectItem(tree, child);
                    std::string text = TestWindowText(edit);
                    if (text != "C:\\Proposal\\Quill") {
                        seen.push_back(text.size() > 11 ? text.substr(text.size() - 11) : text);
                        break;
                    }
                }
                SetWindowTextW(edit, L"");
                PostMessageW(window, WM_COMMAND, IDOK, 0);
                return false;
            }
            case 1:
                return false;  // the message box comes and goes
            default:
                SetWindowTextW(edit, chosen.c_str());
                PostMessageW(window, WM_COMMAND, IDOK, 0);
                return true;
        }
    });
    wchar_t path[MAX_PATH] = L"C:\\Proposal\\Quill";
    EXPECT_EQ(InstallFolderDialog(MAX_PATH, path), 1);
    EXPECT_EQ(std::wstring(path), chosen);
    EXPECT_FALSE(TestExists(chosen));
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0], "Choose a folder");
    EXPECT_EQ(seen[1], "Location:");
    EXPECT_EQ(seen[2], "OK");
    EXPECT_EQ(seen[3], "C:\\Proposal\\Quill");
    EXPECT_EQ(seen[4], "children");
    EXPECT_EQ(seen[5], "\\Quill Test");
    EXPECT_EQ(seen[6].rfind("box: Invalid folder ", 0), 0u) << seen[6];
}

TEST_F(InstallFolder, DialogCancelKeepsThePath) {
    TestDialogDriver driver([](HWND window) {
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    wchar_t path[MAX_PATH] = L"C:\\Proposal";
    EXPECT_EQ(InstallFolderDialog(MAX_PATH, path), 0);
    EXPECT_STREQ(path, L"C:\\Proposal");
}
