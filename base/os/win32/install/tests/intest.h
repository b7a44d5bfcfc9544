// Shared by the installation tests: the texts, registry roots under a test
// key, shell folders in a temporary folder, and a driver for the message
// boxes and dialogs the code under test shows.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/os/win32/tests/ostest.h"

extern const char* const g_testStrings[15];
extern const uint8_t g_testGuid[16];

std::wstring TestProductName();
void TestWriteFile(const std::wstring& path, const std::string& data);
std::string TestReadFile(const std::wstring& path);  // "<missing>" when it cannot be read
bool TestExists(const std::wstring& path);
// Makes the key as needed and sets the value.
void TestSetRegString(HKEY root, const std::wstring& key, const wchar_t name[], const std::wstring& value);
void TestSetRegDword(HKEY root, const std::wstring& key, const wchar_t name[], DWORD value);

// Each test: a fresh temporary folder (m_dir, ending in a backslash, with a
// file in it so that removals of empty parents stop there), the two scopes'
// registry roots under HKCU\Software\<test product>, shell folders as
// m_dir + "shell\<csidl in hex>", and the installation texts.
class InstallTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::wstring ShellFolder(int csidl) const;
    std::wstring RegString(HKEY root, const std::wstring& key, const wchar_t value[]) const;  // "<missing>"
    bool KeyExists(HKEY root, const std::wstring& key) const;
    std::wstring ProductKey() const { return L"Software\\Karnwork\\" + TestProductName(); }
    std::wstring UninstallKey() const {
        return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + TestProductName();
    }

    std::wstring m_dir;
    std::wstring m_testKey;
    HKEY m_machine = nullptr;
    HKEY m_user = nullptr;
};

// Calls the handler from a timer on this thread for the topmost enabled
// dialog or message box the thread shows, until it returns true or the
// driver goes out of scope.
class TestDialogDriver {
public:
    explicit TestDialogDriver(std::function<bool(HWND)> handler);
    ~TestDialogDriver();

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    UINT_PTR m_timer;
};

// The text of a message box.
std::string TestMessageText(HWND box);
std::string TestWindowText(HWND window);
// Closes the next message box, recording its text.
struct TestBoxCloser {
    TestBoxCloser();
    std::vector<std::string> m_texts;
    HWND m_last = nullptr;  // closing, not to be counted twice
    TestDialogDriver m_driver;
};
