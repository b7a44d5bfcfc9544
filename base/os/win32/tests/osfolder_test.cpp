/*
 * Checks how folder paths are resolved, found, created and removed, using real folders under m_dir
 * in each mode of the suite. Several calls work on state shared by the whole process, namely the
 * current folder and the user data folder, so the tests save and restore the first and reset the
 * second. Path calls that fail are expected to leave an empty string in the output buffer, not a
 * partial path.
 */
#include "base/os/win32/osfolder.h"
#include "base/os/win32/osfoldertest.h"

#include <gtest/gtest.h>

#include <string>

#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "ostest.h"

class OsFolder : public OsModeTest {
protected:
    bool IsFolder(const std::wstring& path) {
        DWORD attributes = GetFileAttributesW(path.c_str());
        // The invalid value has all bits set, the directory bit included, so it must be ruled out
        // before the bit is tested.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
};
OS_MODE_TEST_SUITE(OsFolder);

TEST_P(OsFolder, FullPaths) {
    std::wstring base = m_dir.substr(0, m_dir.size() - 1);
    wchar_t dst[PATH_MAX_CHARS];
    // "a\.\b\..\c.txt" loses the dot, and b is cancelled by the two dots after it, which leaves
    // "a\c.txt".
    EXPECT_TRUE(OsPathFromBaseDir(dst, L"a\\.\\b\\..\\c.txt", PATH_MAX_CHARS, base.c_str()));
    EXPECT_EQ(std::wstring(dst), m_dir + L"a\\c.txt");
    wchar_t current[PATH_MAX_CHARS];
    GetCurrentDirectoryW(PATH_MAX_CHARS, current);
    EXPECT_NE(std::wstring(current) + L"\\", m_dir);  // restored

    EXPECT_FALSE(OsPathFromBaseDir(dst, L"x", PATH_MAX_CHARS, (m_dir + L"missing").c_str()));
    EXPECT_STREQ(dst, L"");

    // In place, and refused rather than cut.
    StrCopy(dst, m_dir.c_str(), PATH_MAX_CHARS);
    StrCat(dst, L"q\\..\\r", PATH_MAX_CHARS);
    EXPECT_TRUE(PathFromString(dst, dst, PATH_MAX_CHARS));
    EXPECT_EQ(std::wstring(dst), m_dir + L"r");
    // A size equal to the path's length has no room for the terminator, so the call fails and
    // clears the buffer.
    EXPECT_FALSE(PathFromString(dst, m_dir.c_str(), (unsigned)m_dir.size()));
    EXPECT_STREQ(dst, L"");
    EXPECT_FALSE(PathFromString(dst, L"", PATH_MAX_CHARS));
}

TEST_P(OsFolder, ProgramTempAndPersonalFolders) {
    wchar_t exe[PATH_MAX_CHARS];
    ASSERT_TRUE(OsPathGetExeFile(exe, PATH_MAX_CHARS));
    EXPECT_FALSE(PathIsRelative(exe));
    EXPECT_STREQ(OsPathGetFileName(exe), L"base_os_win32_tests.exe");
    wchar_t small[4];
    EXPECT_FALSE(OsPathGetExeFile(small, 4));
    EXPECT_STREQ(small, L"");

    // The portable path module reaches the same file.
    wchar_t dir[PATH_MAX_CHARS];
    PathGetExeDirectory(dir, PATH_MAX_CHARS);
    *OsPathGetFileName(exe) = 0;
    // Cutting exe at its file name leaves the folder with its trailing backslash, the form
    // PathGetExeDirectory returns.
    EXPECT_STREQ(dir, exe);

    wchar_t temp[PATH_MAX_CHARS];
    OsPathGetTempDir(temp, PATH_MAX_CHARS);
    EXPECT_EQ(m_dir.compare(0, wcslen(temp), temp), 0);
    OsPathGetTempDir(temp, 4);
    EXPECT_STREQ(temp, L"C:\\");  // the fallback, cut

    wchar_t personal[PATH_MAX_CHARS];
    unsigned len = GetPersonalDir(personal, PATH_MAX_CHARS);
    EXPECT_EQ(len, wcslen(personal));
    // A length of zero is accepted, as the account running the test may have no such folder.
    if (len) {
        EXPECT_TRUE(IsFolder(personal));
    }
}

TEST_P(OsFolder, CreateDirectoryResults) {
    std::wstring file = m_dir + L"file";
    std::wstring folder = m_dir + L"folder";
    TestWriteFile(file, "x");
    CreateDirectoryW(folder.c_str(), nullptr);
    struct Case {
        std::wstring path;
        unsigned flags;
        unsigned result;
    };
    // Without OS_DIR_SYSTEM_ERROR the result is one of the OS_DIR codes; with it, a failure gives
    // the Windows error code. An existing folder counts as success unless OS_DIR_FAIL_EXISTING is
    // set, while an existing file fails either way.
    const Case cases[] = {
        {file, 0, OS_DIR_NOT_A_FOLDER},
        {folder, 0, OS_DIR_OK},
        {folder + L"\\", OS_DIR_FAIL_EXISTING, OS_DIR_EXISTS},
        {folder, OS_DIR_FAIL_EXISTING | OS_DIR_SYSTEM_ERROR, ERROR_ALREADY_EXISTS},
        {folder, OS_DIR_SYSTEM_ERROR, OS_DIR_OK},
        {file, OS_DIR_SYSTEM_ERROR, ERROR_ALREADY_EXISTS},
        {m_dir + L"no\\parent", 0, OS_DIR_FAILED},
        {m_dir + L"no\\parent", OS_DIR_SYSTEM_ERROR, ERROR_PATH_NOT_FOUND},
        {m_dir + std::wstring(300, L'x'), 0, OS_DIR_FAILED},
        {m_dir + std::wstring(300, L'x'), OS_DIR_SYSTEM_ERROR, ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsPathCreateDirectory(c.path.c_str(), c.flags), c.result) << c.path << L" " << c.flags;

    // OS_DIR_FAIL_EXISTING concerns only the last folder, r, so the existing m_dir above it does
    // no harm. Forward slashes and a trailing backslash are accepted.
    EXPECT_EQ(OsPathCreateDirectory((m_dir + L"p/q\\r\\").c_str(), OS_DIR_PARENTS | OS_DIR_FAIL_EXISTING), OS_DIR_OK);
    EXPECT_TRUE(IsFolder(m_dir + L"p\\q\\r"));
    // OS_DIR_FOLDER_OF leaves out the last part of the path, so name.txt is not made into a
    // folder.
    EXPECT_EQ(OsPathCreateDirectory((m_dir + L"s\\t\\name.txt").c_str(), OS_DIR_PARENTS | OS_DIR_FOLDER_OF), OS_DIR_OK);
    EXPECT_TRUE(IsFolder(m_dir + L"s\\t"));
    EXPECT_FALSE(IsFolder(m_dir + L"s\\t\\name.txt"));
}

TEST_P(OsFolder, RemoveDirectory) {
    OsPathCreateDirectory((m_dir + L"a\\b\\c").c_str(), OS_DIR_PARENTS);
    OsPathCreateDirectory((m_dir + L"a\\keep").c_str(), 0);
    OsPathRemoveDirectory((m_dir + L"a\\b\\c\\").c_str(), 0);
    EXPECT_FALSE(IsFolder(m_dir + L"a\\b\\c"));
    EXPECT_TRUE(IsFolder(m_dir + L"a\\b"));

    OsPathCreateDirectory((m_dir + L"a\\b\\c").c_str(), 0);
    // The file name is dropped, then c and b are removed in turn, each being empty by then.
    // file.txt need not exist.
    OsPathRemoveDirectory((m_dir + L"a\\b\\c\\file.txt").c_str(), OS_DIR_PARENTS | OS_DIR_FOLDER_OF);
    EXPECT_FALSE(IsFolder(m_dir + L"a\\b"));
    EXPECT_TRUE(IsFolder(m_dir + L"a\\keep"));  // a is not empty, so the climb stops there

    TestWriteFile(m_dir + L"f", "x");
    OsPathRemoveDirectory((m_dir + L"f").c_str(), OS_DIR_PARENTS);
    // Removing a folder must not delete a file that has the given path.
    EXPECT_TRUE(GetFileAttributesW((m_dir + L"f").c_str()) != INVALID_FILE_ATTRIBUTES);
}

TEST_P(OsFolder, WorkingDirAndUserDataDir) {
    wchar_t saved[PATH_MAX_CHARS];
    GetCurrentDirectoryW(PATH_MAX_CHARS, saved);
    EXPECT_TRUE(OsSetWorkingDirToExe());
    wchar_t current[PATH_MAX_CHARS], exeDir[PATH_MAX_CHARS];
    GetCurrentDirectoryW(PATH_MAX_CHARS, current);
    PathGetExeDirectory(exeDir, PATH_MAX_CHARS);
    EXPECT_EQ(std::wstring(current) + L"\\", exeDir);
    SetCurrentDirectoryW(saved);

    // The user data folder can be set only once, so it is reset before setting it here, before
    // testing the default, and at the end so that no later test inherits it.
    OsTestResetUserDataDir();
    std::wstring userDir = m_dir + L"user\\data";
    OsSetUserDataDir(userDir.c_str());
    EXPECT_TRUE(IsFolder(userDir));
    OsSetUserDataDir((m_dir + L"later").c_str());  // set once
    EXPECT_FALSE(IsFolder(m_dir + L"later"));
    wchar_t dst[PATH_MAX_CHARS];
    OsGetUserDataDir(PATH_MAX_CHARS, dst);
    EXPECT_EQ(std::wstring(dst), userDir);
    OsGetUserDataDir(4, dst);
    EXPECT_EQ(std::wstring(dst), userDir.substr(0, 3));

    OsTestResetUserDataDir();
    OsGetUserDataDir(PATH_MAX_CHARS, dst);  // the program's folder
    EXPECT_STREQ(dst, exeDir);
    OsTestResetUserDataDir();
}

TEST(OsFolderDeath, BadArguments) {
    wchar_t dst[PATH_MAX_CHARS];
    // The check fires only because PATH_MAX_CHARS - 1 is below MAX_PATH, so raising PATH_MAX_CHARS
    // would break this expectation.
    EXPECT_EXIT(GetPersonalDir(dst, PATH_MAX_CHARS - 1), testing::ExitedWithCode(1), "chars>=MAX_PATH");
    EXPECT_EXIT(PathFromString(dst, nullptr, PATH_MAX_CHARS), testing::ExitedWithCode(1), "src");
}
