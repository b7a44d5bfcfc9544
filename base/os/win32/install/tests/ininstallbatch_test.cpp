#include <gtest/gtest.h>

#include "base/os/win32/install/inansi.h"
#include "base/os/win32/install/ininstallaction.h"
#include "intest.h"

namespace {
std::string Format(const wchar_t program[], unsigned rounds = 2, unsigned perRound = 3) {
    TArray<char> text;
    if (!InstallFormatUninstallBatch(program, L"C:\\Temp\\_uninqm$1-0.bat", rounds, perRound, &text))
        return "<refused>";
    return std::string(text.Ptr(), text.Count());
}

bool WaitGone(const std::wstring& path, HANDLE process) {
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
    CloseHandle(process);
    return !TestExists(path);
}
}  // namespace

TEST(InstallBatch, TriesABoundedNumberOfTimesAndQuotesThePaths) {
    EXPECT_EQ(Format(L"C:\\Games\\100%\\Qm.exe"),
              "@echo off\r\n"
              "setlocal DisableDelayedExpansion\r\n"
              "set qma=\r\n"
              ":a\r\n"
              "set qma=%qma%x\r\n"
              "set qmb=\r\n"
              ":b\r\n"
              "del \"C:\\Games\\100%%\\Qm.exe\"\r\n"
              "if not exist \"C:\\Games\\100%%\\Qm.exe\" goto d\r\n"
              "ping -n 2 127.0.0.1 >nul\r\n"
              "set qmb=%qmb%x\r\n"
              "if not \"%qmb%\"==\"xxx\" goto b\r\n"
              "if not \"%qma%\"==\"xx\" goto a\r\n"
              ":d\r\n"
              "set qma=\r\n"
              "set qmb=\r\n"
              "rmdir \"C:\\Games\\100%%\"\r\n"
              "del \"C:\\Temp\\_uninqm$1-0.bat\"\r\n");
    // Characters that are safe between quotes stay as they are.
    EXPECT_NE(Format(L"C:\\A & B (x86)^!\\Qm.exe").find("del \"C:\\A & B (x86)^!\\Qm.exe\"\r\n"), std::string::npos);
}

TEST(InstallBatch, RefusesPathsThatCouldChangeTheScript) {
    for (const wchar_t* path : {L"C:\\a\"&del *.*\\Qm.exe", L"C:\\a\r\ndel C:\\x\\Qm.exe", L"C:\\*\\Qm.exe",
                                L"C:\\a?\\Qm.exe", L"C:\\a|b\\Qm.exe", L"C:\\a>b\\Qm.exe", L"C:\\\x4e00\\Qm.exe"})
        EXPECT_EQ(Format(path), "<refused>");
}

using InstallBatchRun = InstallTest;

TEST_F(InstallBatchRun, RemovesTheProgramItsFolderAndItself) {
    std::wstring folder = m_dir + L"Prog 100% !x!";
    CreateDirectoryW(folder.c_str(), nullptr);
    TestWriteFile(folder + L"\\Qm.exe", "MZ");
    HANDLE process = nullptr;
    ASSERT_TRUE(InstallStartUninstallBatch((folder + L"\\Qm.exe").c_str(), &process));
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(WaitGone(folder, process));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    WIN32_FIND_DATAW data;
    std::wstring pattern = std::wstring(temp) + L"_uninqm$" + std::to_wstring(GetCurrentProcessId()) + L"-*";
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

TEST_F(InstallBatchRun, GivesUpOnAFileThatStaysLocked) {
    std::wstring program = m_dir + L"Qm.exe", batch = m_dir + L"run.bat";
    TestWriteFile(program, "MZ");
    TArray<char> text;
    ASSERT_TRUE(InstallFormatUninstallBatch(program.c_str(), batch.c_str(), 1, 1, &text));
    TestWriteFile(batch, std::string(text.Ptr(), text.Count()));
    HANDLE lock = CreateFileW(program.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_UNICODE | SEE_MASK_NO_CONSOLE;
    info.lpVerb = L"open";
    info.lpFile = batch.c_str();
    info.lpDirectory = m_dir.c_str();
    info.nShow = SW_HIDE;
    ASSERT_TRUE(InstallShellExecute(&info));
    EXPECT_TRUE(WaitGone(batch, info.hProcess));
    CloseHandle(lock);
    EXPECT_EQ(TestReadFile(program), "MZ");
}
