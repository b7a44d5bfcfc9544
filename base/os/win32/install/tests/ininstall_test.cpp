#include "base/os/win32/install/ininstall.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/inansitest.h"
#include "base/os/win32/install/ininstalltest.h"
#include "base/os/win32/install/instring.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfiletest.h"
#include "intest.h"

using InstallQuery = InstallTest;

TEST_F(InstallQuery, TheCurrentUserIsAskedFirst) {
    wchar_t value[64];
    unsigned scope = 9;
    EXPECT_FALSE(InstallReadScoped(64, value, ProductKey().c_str(), L"Path", &scope));
    EXPECT_STREQ(value, L"");
    EXPECT_EQ(scope, INSTALL_SCOPE_NONE);

    TestSetRegString(m_machine, ProductKey(), L"Path", L"C:\\Machine\\Qm.exe");
    EXPECT_TRUE(InstallReadScoped(64, value, ProductKey().c_str(), L"Path", &scope));
    EXPECT_STREQ(value, L"C:\\Machine\\Qm.exe");
    EXPECT_EQ(scope, INSTALL_SCOPE_ALL_USERS);

    TestSetRegString(m_user, ProductKey(), L"Path", L"C:\\User\\Qm.exe");
    EXPECT_TRUE(InstallReadScoped(64, value, ProductKey().c_str(), L"Path", &scope));
    EXPECT_STREQ(value, L"C:\\User\\Qm.exe");
    EXPECT_EQ(scope, INSTALL_SCOPE_CURRENT_USER);

    // An empty value counts as none.
    TestSetRegString(m_user, ProductKey(), L"CD", L"");
    TestSetRegString(m_machine, ProductKey(), L"CD", L"D:\\");
    InstallGetCdPath(value, 64);
    EXPECT_STREQ(value, L"D:\\");
}

TEST_F(InstallQuery, PathIsMadeAbsolute) {
    wchar_t path[MAX_PATH] = L"#";
    EXPECT_FALSE(InstallGetPath(MAX_PATH, path));
    EXPECT_STREQ(path, L"");
    TestSetRegString(m_user, ProductKey(), L"Path", L"C:\\Games\\..\\Qm\\.\\Qm.exe");
    EXPECT_TRUE(InstallGetPath(MAX_PATH, path));
    EXPECT_STREQ(path, L"C:\\Qm\\Qm.exe");
}

TEST_F(InstallQuery, Territory) {
    EXPECT_EQ(InstallGetTerritory(), -1);
    TestSetRegString(m_machine, ProductKey(), L"Path", L"C:\\Qm.exe");
    EXPECT_EQ(InstallGetTerritory(), 0);
    TestSetRegDword(m_machine, ProductKey(), L"Territory", 4);
    EXPECT_EQ(InstallGetTerritory(), 4);
    TestSetRegString(m_user, ProductKey(), L"Path", L"C:\\Qm.exe");
    EXPECT_EQ(InstallGetTerritory(), 4);
    TestSetRegDword(m_user, ProductKey(), L"Territory", 2);
    EXPECT_EQ(InstallGetTerritory(), 2);
}

TEST_F(InstallQuery, UserDataFolderBeforeAndFromVista) {
    wchar_t exe[MAX_PATH], path[MAX_PATH], documents[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    *(wcsrchr(exe, L'\\') + 1) = 0;
    InstallTestSetSystem(0x501, -1);
    InstallGetUserDataPath(path, MAX_PATH);
    EXPECT_STREQ(path, exe);

    InstallTestSetSystem(0x600, -1);
    InstallGetUserDataPath(path, MAX_PATH);
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents)));
    EXPECT_EQ(std::wstring(path), std::wstring(documents) + L"\\Quill Test");
}

TEST_F(InstallQuery, ShellFoldersFromTheShellInBothModes) {
    InstallTestSetShellFolderProc(nullptr);
    wchar_t expected[MAX_PATH], path[MAX_PATH];
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, expected)));
    for (bool ansi : {false, true}) {
        OsTestSetWin9x(ansi);
        EXPECT_EQ(InstallGetShellFolder(CSIDL_PERSONAL, MAX_PATH, path), 1);
        EXPECT_STREQ(path, expected);
        path[0] = L'#';
        EXPECT_EQ(InstallGetShellFolder(0x7e, MAX_PATH, path), 0);
        EXPECT_STREQ(path, L"");
    }
    OsTestSetWin9x(false);
}

using InstallRights = InstallTest;

TEST_F(InstallRights, OlderSystemsAndAdministratorsMayInstall) {
    InstallTestSetSystem(0x501, -1);
    EXPECT_EQ(OsIsUserAdmin(), 1);
    // Wine runs its programs as a member of the Administrators group.
    InstallTestSetSystem(0, -1);
    EXPECT_EQ(OsIsUserAdmin(), 1);
    EXPECT_FALSE(IInstallElevationRequested());
}

TEST(InstallRightsVerdict, ElevateOnlyAProgramFileWhereTheSystemElevates) {
    struct Case {
        unsigned version;
        bool lua;
        const wchar_t* exe;
        EInstallAdmin verdict;
    } cases[] = {
        {0x601, true, L"C:\\Qm\\Qm.exe", INSTALL_ADMIN_ELEVATE},
        {0x601, false, L"C:\\Qm\\Qm.exe", INSTALL_ADMIN_REFUSE},
        {0x602, false, L"C:\\Qm\\QM.EXE", INSTALL_ADMIN_ELEVATE},
        {0x600, true, L"C:\\Qm\\Qm.tmp", INSTALL_ADMIN_REFUSE},
        {0x602, true, L"C:\\Qm\\Qm", INSTALL_ADMIN_REFUSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IInstallAdminVerdict(c.version, c.lua, c.exe), c.verdict) << c.exe << " " << c.version;
}

TEST(InstallRelaunch, ArgumentsAfterTheProgramName) {
    struct Case {
        const wchar_t* line;
        const wchar_t* rest;
    } cases[] = {
        {L"\"C:\\Program Files\\Qm\\Qm.exe\" -windowed -uninstall", L"-windowed -uninstall"},
        {L"Qm.exe   -a", L"-a"},
        {L"Qm.exe", L""},
        {L"\"C:\\Qm\\Qm.exe", L""},
        {L"\"Qm.exe\"", L""},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(IInstallSkipProgramName(c.line), c.rest) << c.line;
    // Nothing was asked for: nothing starts.
    InstallTestSetElevationRequest(false);
    InstallRelaunchElevated();
}

class InstallShell : public testing::TestWithParam<bool> {
protected:
    void TearDown() override { OsTestSetWin9x(false); }
};
INSTANTIATE_TEST_SUITE_P(Modes, InstallShell, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "Ansi" : "Wide";
});

TEST_P(InstallShell, RunsWithParametersAndGivesTheProcess) {
    OsTestSetWin9x(GetParam());
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_UNICODE | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = L"cmd.exe";
    info.lpParameters = L"/c exit 7";
    info.lpDirectory = system;
    info.nShow = SW_HIDE;
    ASSERT_TRUE(InstallShellExecute(&info));
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(info.hProcess);
}

TEST(InstallShellDeath, NeedsAVerbAndTheUnicodeMask) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_UNICODE;
    EXPECT_EXIT(InstallShellExecute(&info), testing::ExitedWithCode(1), "cmd->lpVerb");
    info.lpVerb = L"open";
    info.fMask = 0;
    EXPECT_EXIT(InstallShellExecute(&info), testing::ExitedWithCode(1), "cmd->fMask & SEE_MASK_UNICODE");
}
