// The install splash's pages, stepped by hand over a stand-in file client:
// connecting, the known install folder checked, downloading, the failure.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/install/instring.h"
#include "base/os/win32/install/instringtest.h"
#include "qm/alert/tests/dlgtest.h"
#include "qm/download/dnfcint.h"
#include "qm/download/dnfctest.h"
#include "qm/download/dnsplashdlg.h"

namespace {

// The entries are positional and must keep the order of DnFileCli's members. This client stays
// connected with empty progress; the states that drive the pages are passed to Update by the test
// instead.
const DnFileCli IDLE_FILE_CLI = {
    [](const unsigned[], unsigned, unsigned) { return 1u; },
    [] { return 1u; },
    [](unsigned) {},
    [](unsigned) { return FILECLI_STATE_CONNECTED; },
    [](FileCliProgress* progress) {
        *progress = {};
        return FILECLI_STATE_CONNECTED;
    },
    [](unsigned*) { return FILECLI_STATE_CONNECTED; },
    [](unsigned) {},
    [] { return 0u; },
};

const char* const INSTALL_TEXTS[INSTALL_STRINGS] = {"Quillmoor", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
const uint8_t INSTALL_GUID[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

// The registry key and the temporary folder both carry the process id, so test processes running
// side by side do not share or delete each other's data.
struct DnInstallSplash : testing::Test {
    void SetUp() override {
        const std::wstring pid = std::to_wstring(GetCurrentProcessId());
        m_keyName = L"Software\\QmDownloadInstallTest-" + pid;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, m_keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &m_user, nullptr),
                  ERROR_SUCCESS);
        InstallTestReset(L"Quillmoor install splash test");
        // InstallInit comes before the product key is created, since the path of that key is asked
        // of the install module below.
        InstallInit(INSTALL_TEXTS, INSTALL_GUID);
        InstallTestSetRoots(nullptr, m_user, true);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"qm-install-" + pid;
        CreateDirectoryW(m_folder.c_str(), nullptr);
        // Installed here before: the splash checks this folder and asks nothing.
        HKEY product = nullptr;
        ASSERT_EQ(RegCreateKeyExW(m_user, InstallGetRegistryFolder(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &product, nullptr),
                  ERROR_SUCCESS);
        const std::wstring program = m_folder + L"\\Qm.exe";
        // The value names a program inside the folder, not the folder itself, and the test later
        // expects the folder with a closing backslash. The size is in bytes and includes the
        // terminating null that REG_SZ data should carry.
        RegSetValueExW(product, L"Path", 0, REG_SZ, (const BYTE*)program.c_str(),
                       (DWORD)((program.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(product);
        DownloadTestSetFileCli(&IDLE_FILE_CLI);
    }
    // The install module lets go of m_user before the handle is closed, and the handle is closed
    // before its key tree is deleted. RemoveDirectoryW removes only an empty folder.
    void TearDown() override {
        DownloadTestSetFileCli(nullptr);
        InstallTestSetRoots(nullptr, nullptr, false);
        InstallTestReset(nullptr);
        RegCloseKey(m_user);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_keyName.c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    std::wstring m_keyName;
    std::wstring m_folder;
    HKEY m_user = nullptr;
};

TEST_F(DnInstallSplash, ConnectsChecksTheFolderDownloadsAndFails) {
    DlgSurface surface;
    CDnSplash* splash = DnSplashCreateInstall();
    ASSERT_NE(splash, nullptr);
    const FileCliProgress progress = {};
    // Connecting: the bar runs while no server answers.
    EXPECT_EQ(splash->Update(FILECLI_STATE_CONNECTING, progress), 1);
    Sleep(50);
    EXPECT_EQ(splash->Update(FILECLI_STATE_CONNECTING, progress), 1);
    EXPECT_FALSE(splash->Ready());
    // Connected: the bar fills, the logo turns, then the folder is checked.
    for (unsigned i = 0; i < 500 && !splash->Ready(); ++i) {
        ASSERT_EQ(splash->Update(FILECLI_STATE_CONNECTED, progress), 1);
        Sleep(10);
    }
    EXPECT_TRUE(splash->Ready());
    EXPECT_EQ(std::wstring(splash->InstallFolder()), m_folder + L"\\");
    DlgShot shot = surface.Last();
    EXPECT_EQ(shot.width, 512u);
    // The servers went away: the failure page, closed by its button.
    EXPECT_EQ(splash->Update(FILECLI_STATE_CONNECT_FAILURE, progress), 1);
    EXPECT_FALSE(splash->Ready());
    DlgPostClick(splash->GetWindow(), 428, 270);
    // The click is only posted, so it does not end the splash at once: the next Update still
    // answers 1 and the one after it 0.
    EXPECT_EQ(splash->Update(FILECLI_STATE_CONNECT_FAILURE, progress), 1);
    EXPECT_EQ(splash->Update(FILECLI_STATE_CONNECT_FAILURE, progress), 0);
    delete splash;
}

}  // namespace
