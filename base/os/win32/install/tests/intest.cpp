#include "intest.h"

#include <shlobj.h>

#include <atomic>

#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/inansitest.h"
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/install/ininstalltest.h"
#include "base/os/win32/install/instring.h"
#include "base/os/win32/install/instringtest.h"

const char* const g_testStrings[15] = {
    "Quill Test", "Location:", "Folders:", "Choose a folder", "Invalid folder", "Cannot create the folder",
    "OK", "Cancel", "Games", "Web site", "Support", "http://127.0.0.1/", "http://127.0.0.1/support",
    "Not enough space: %u needed, %u free", "Uninstalled"};
const uint8_t g_testGuid[16] = {0x78, 0x56, 0x34, 0x12, 0xbc, 0x9a, 0xf0, 0xde,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

std::wstring TestProductName() {
    return L"QmInstTest-" + std::to_wstring(GetCurrentProcessId());
}

void TestWriteFile(const std::wstring& path, const std::string& data) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, data.data(), (DWORD)data.size(), &written, nullptr);
    CloseHandle(file);
}

std::string TestReadFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string data(GetFileSize(file, nullptr), 0);
    DWORD read = 0;
    ReadFile(file, data.data(), (DWORD)data.size(), &read, nullptr);
    CloseHandle(file);
    return data;
}

bool TestExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

static void SetRegValue(HKEY root, const std::wstring& key, const wchar_t name[], DWORD type, const void* data,
                        DWORD bytes) {
    HKEY open = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &open, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(open, name, 0, type, (const BYTE*)data, bytes);
    RegCloseKey(open);
}

void TestSetRegString(HKEY root, const std::wstring& key, const wchar_t name[], const std::wstring& value) {
    SetRegValue(root, key, name, REG_SZ, value.c_str(), (DWORD)(value.size() + 1) * 2);
}

void TestSetRegDword(HKEY root, const std::wstring& key, const wchar_t name[], DWORD value) {
    SetRegValue(root, key, name, REG_DWORD, &value, 4);
}

static std::wstring s_shellRoot;

static int TestShellFolder(int csidl, unsigned chars, wchar_t dest[]) {
    wchar_t name[16];
    swprintf(name, 16, L"%04x", csidl & ~CSIDL_FLAG_CREATE);
    std::wstring path = s_shellRoot + name;
    if (csidl & CSIDL_FLAG_CREATE)
        CreateDirectoryW(path.c_str(), nullptr);
    if (!TestExists(path) || path.size() >= chars) {
        dest[0] = 0;
        return 0;
    }
    wcscpy(dest, path.c_str());
    return 1;
}

void InstallTest::SetUp() {
    static std::atomic<unsigned> s_serial;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_dir = std::wstring(temp) + L"qminst-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++s_serial) + L"\\";
    CreateDirectoryW(m_dir.c_str(), nullptr);
    TestWriteFile(m_dir + L"keep.txt", "keep");
    s_shellRoot = m_dir + L"shell\\";
    CreateDirectoryW(s_shellRoot.c_str(), nullptr);
    InstallTestSetShellFolderProc(TestShellFolder);

    m_testKey = L"Software\\" + TestProductName();
    RegCreateKeyExW(HKEY_CURRENT_USER, (m_testKey + L"\\Machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &m_machine, nullptr);
    RegCreateKeyExW(HKEY_CURRENT_USER, (m_testKey + L"\\User").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &m_user, nullptr);
    ASSERT_TRUE(m_machine && m_user);
    InstallTestSetRoots(m_machine, m_user, true);
    InstallTestSetSystem(0, -1);
    InstallTestReset(TestProductName().c_str());
    InstallInit(g_testStrings, g_testGuid);
}

void InstallTest::TearDown() {
    InstallTestSetRoots(nullptr, nullptr, false);
    InstallTestSetShellFolderProc(nullptr);
    InstallTestSetSystem(0, -1);
    InstallTestSetHandover(nullptr);
    RegCloseKey(m_machine);
    RegCloseKey(m_user);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_testKey.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, m_testKey.c_str());
    TestRemoveTree(m_dir);
}

std::wstring InstallTest::ShellFolder(int csidl) const {
    wchar_t name[16];
    swprintf(name, 16, L"%04x", csidl & ~CSIDL_FLAG_CREATE);
    return s_shellRoot + name;
}

std::wstring InstallTest::RegString(HKEY root, const std::wstring& key, const wchar_t value[]) const {
    wchar_t data[1024];
    DWORD bytes = sizeof(data), type = 0;
    HKEY open = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS)
        return L"<missing>";
    LONG result = RegQueryValueExW(open, value, nullptr, &type, (BYTE*)data, &bytes);
    RegCloseKey(open);
    if (result != ERROR_SUCCESS)
        return L"<missing>";
    if (type == REG_DWORD)
        return std::to_wstring((DWORD)data[0] | (DWORD)data[1] << 16);
    return std::wstring(data, bytes / sizeof(wchar_t)).c_str();
}

bool InstallTest::KeyExists(HKEY root, const std::wstring& key) const {
    HKEY open = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS)
        return false;
    RegCloseKey(open);
    return true;
}

static std::function<bool(HWND)> s_handler;

struct FindState {
    HWND found;
};

static BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    wchar_t className[16];
    GetClassNameW(window, className, 16);
    if (!wcscmp(className, L"#32770") && IsWindowVisible(window) && IsWindowEnabled(window))
        ((FindState*)param)->found = window;
    return TRUE;
}

void CALLBACK TestDialogDriver::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    FindState state = {nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, (LPARAM)&state);
    if (state.found && s_handler && s_handler(state.found))
        s_handler = nullptr;
}

TestDialogDriver::TestDialogDriver(std::function<bool(HWND)> handler) {
    s_handler = std::move(handler);
    m_timer = SetTimer(nullptr, 0, 20, OnTimer);
}

TestDialogDriver::~TestDialogDriver() {
    KillTimer(nullptr, m_timer);
    s_handler = nullptr;
}

std::string TestWindowText(HWND window) {
    char text[1024];
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

std::string TestMessageText(HWND box) {
    return TestWindowText(GetDlgItem(box, 0xFFFF));
}

TestBoxCloser::TestBoxCloser()
    : m_driver([this](HWND box) {
          if (box == m_last)
              return false;
          m_last = box;
          m_texts.push_back(TestMessageText(box));
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          return false;
      }) {}
