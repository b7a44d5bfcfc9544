/*
 * Runs the file, search, path and disk space wrappers on real files under m_dir, once for each
 * mode of the suite. GetParam() is true in the run that goes through the ANSI calls and false in
 * the UTF-16 run, and the expectations differ only where a name or length cannot pass through the
 * ANSI calls. The wrappers are expected to keep the Windows conventions for return values and
 * GetLastError.
 */
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfiletest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/ospath.h"
#include "ostest.h"

class OsFile : public OsModeTest {};
OS_MODE_TEST_SUITE(OsFile);

TEST_P(OsFile, CreateMoveDeleteAndAttributes) {
    std::wstring a = m_dir + L"a.txt";
    std::wstring b = m_dir + L"b \u00E9.txt";  // in the ANSI code page of a Western system
    HANDLE file = OsCreateFile(a.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(OsFileExists(a.c_str()));
    EXPECT_FALSE(OsFileExists(m_dir.c_str()));  // a folder is no file
    EXPECT_FALSE(OsFileExists((m_dir + L"none").c_str()));

    EXPECT_TRUE(OsSetFileAttributes(a.c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(OsGetFileAttributes(a.c_str()) & FILE_ATTRIBUTE_HIDDEN, (DWORD)FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(OsSetFileAttributes(a.c_str(), FILE_ATTRIBUTE_NORMAL));

    // The name with U+00E9 is used only where it surely converts: in the UTF-16 run, or when the
    // ANSI code page is 1252. Otherwise a.txt is deleted directly, so a.txt is gone after either
    // branch.
    if (GetACP() == 1252 || !GetParam()) {
        EXPECT_TRUE(OsMoveFile(a.c_str(), b.c_str()));
        EXPECT_FALSE(OsFileExists(a.c_str()));
        EXPECT_TRUE(GetFileAttributesW(b.c_str()) != INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(OsFileDelete(b.c_str()));
        EXPECT_FALSE(OsFileExists(b.c_str()));
    } else {
        EXPECT_TRUE(OsFileDelete(a.c_str()));
    }
    EXPECT_FALSE(OsFileDelete(a.c_str()));
    // The error code is read right after the failed delete, before another call can replace it.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_P(OsFile, FoldersAndSearch) {
    std::wstring sub = m_dir + L"sub";
    EXPECT_TRUE(OsCreateDirectory(sub.c_str(), nullptr));
    EXPECT_FALSE(OsCreateDirectory(sub.c_str(), nullptr));
    TestWriteFile(m_dir + L"one.dat", "12345");

    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = OsFindFirstFile((m_dir + L"*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        names.push_back(data.cFileName);
        if (names.back() == L"one.dat") {
            EXPECT_EQ(data.nFileSizeLow, 5u);
        }
        if (names.back() == L"sub") {
            EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        }
    } while (OsFindNextFile(find, &data));
    FindClose(find);
    // The file system promises no order for a search, so the names are sorted before the
    // comparison. The dot entries are expected too, as the wrapper does not filter them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::wstring>({L".", L"..", L"one.dat", L"sub"}));

    EXPECT_EQ(OsFindFirstFile((m_dir + L"*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(OsRemoveDirectory(sub.c_str()));
    EXPECT_EQ(OsGetFileAttributes(sub.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_P(OsFile, CurrentFullTempAndModulePaths) {
    // The current folder belongs to the whole process, so it is saved here and put back once the
    // relative path has been resolved.
    wchar_t saved[PATH_MAX_CHARS];
    ASSERT_GT(OsGetCurrentDir(PATH_MAX_CHARS, saved), 0u);
    ASSERT_TRUE(OsSetCurrentDir(m_dir.c_str()));
    wchar_t current[PATH_MAX_CHARS];
    DWORD len = OsGetCurrentDir(PATH_MAX_CHARS, current);
    EXPECT_EQ(std::wstring(current) + L"\\", m_dir);
    // m_dir ends in a backslash and the current folder does not, and the returned length leaves
    // out the terminator, hence size() - 1. When the buffer is too small the result counts the
    // terminator, hence len + 1 below.
    EXPECT_EQ(len, m_dir.size() - 1);
    EXPECT_EQ(OsGetCurrentDir(3, current), len + 1);  // too small: the size needed

    wchar_t full[PATH_MAX_CHARS];
    // "x\..\" cancels out without x having to exist, which leaves m_dir plus the five characters
    // of "y.txt".
    EXPECT_EQ(OsGetFullPathName(L"x\\..\\y.txt", PATH_MAX_CHARS, full), m_dir.size() + 5);
    EXPECT_EQ(std::wstring(full), m_dir + L"y.txt");
    ASSERT_TRUE(OsSetCurrentDir(saved));

    wchar_t temp[PATH_MAX_CHARS];
    EXPECT_GT(OsGetTempPath(PATH_MAX_CHARS, temp), 0u);
    EXPECT_EQ(m_dir.compare(0, wcslen(temp), temp), 0);

    wchar_t module[PATH_MAX_CHARS];
    len = OsGetModuleFileName(nullptr, module, PATH_MAX_CHARS);
    EXPECT_EQ(len, wcslen(module));
    EXPECT_STREQ(OsPathGetFileName(module), L"base_os_win32_tests.exe");
    wchar_t cut[5];
    // A cut module path returns the full buffer size, 5, yet the buffer holds four characters and
    // a terminator.
    EXPECT_EQ(OsGetModuleFileName(nullptr, cut, 5), 5u);
    EXPECT_EQ(std::wstring(cut), std::wstring(module, 4));
}

TEST_P(OsFile, PathsThatDoNotConvertWholeAreRefused) {
    // 300 characters: too long for the ANSI calls, fine for the UTF-16 ones
    // with the long-path prefix.
    std::wstring longName = L"\\\\?\\" + m_dir + std::wstring(200, L'n') + L"\\" + std::wstring(40, L'm');
    std::wstring cyrillic = m_dir + L"\u0416.txt";
    if (GetParam()) {
        EXPECT_EQ(OsGetFileAttributes(longName.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILENAME_EXCED_RANGE);
        // With UTF-8 as the ANSI code page the Cyrillic letter converts, so no refusal is
        // expected.
        if (GetACP() != CP_UTF8) {
            // Its '?' stand-in would be a wildcard.
            EXPECT_EQ(OsCreateFile(cyrillic.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
                      INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
        }
    } else {
        HANDLE file = OsCreateFile(cyrillic.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        EXPECT_TRUE(OsFileDelete(cyrillic.c_str()));
    }
}

namespace {
// The fake has the fixed signature of the system call and no context argument, so the test hands
// it its numbers through these globals.
ULONGLONG s_toCaller, s_totalFree;
BOOL WINAPI FakeFreeSpace(const wchar_t[], ULARGE_INTEGER* toCaller, ULARGE_INTEGER* total, ULARGE_INTEGER* totalFree) {
    toCaller->QuadPart = s_toCaller;
    total->QuadPart = 1ull << 40;
    totalFree->QuadPart = s_totalFree;
    return TRUE;
}
}  // namespace

TEST_P(OsFile, DiskFreeSpace) {
    uint64_t free = OsGetDiskFreeSpace(m_dir.c_str());
    EXPECT_GT(free, 0u);
    std::wstring noSlash = m_dir.substr(0, m_dir.size() - 1);
    // Other programs may write to the disk between the two calls, so the results need only agree
    // within 64 MB.
    EXPECT_NEAR((double)OsGetDiskFreeSpace(noSlash.c_str()), (double)free, 64.0 * 1024 * 1024);
    EXPECT_EQ(OsGetDiskFreeSpace((m_dir + L"missing\\").c_str()), 0u);
    if (GetParam())
        return;

    OsTestSetDiskFreeSpaceEx(FakeFreeSpace);
    s_toCaller = 1000;  // a quota
    s_totalFree = 5000;
    // The smaller of the two figures wins: 1000 of 5000 under a quota, then 5000 when the caller's
    // figure is 7000.
    EXPECT_EQ(OsGetDiskFreeSpace(m_dir.c_str()), 1000u);
    s_toCaller = 7000;
    EXPECT_EQ(OsGetDiskFreeSpace(m_dir.c_str()), 5000u);
    OsTestSetDiskFreeSpaceEx(nullptr);  // the older call
    EXPECT_GT(OsGetDiskFreeSpace(m_dir.c_str()), 0u);
    OsTestResetDiskFreeSpaceEx();
}
