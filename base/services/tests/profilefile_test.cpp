/*
 * Checks saving and loading of profiles through real files in the temporary directory. Each test
 * gets its paths from the fixture, which remembers them and deletes the files afterwards. Raw
 * reads and writes go straight to Windows, so that the bytes on disk are compared with literals
 * and not just with what the profile code reads back.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/services/profile.h"

namespace {

class ProfileFile : public testing::Test {
protected:
    void SetUp() override {
        W9xInstall();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps two runs at the same time from using each other's files.
        m_base = std::wstring(temp) + L"qm-profile-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    }
    void TearDown() override {
        // Covers paths that were handed out but never created; DeleteFileW then fails and the
        // result is ignored.
        for (const std::wstring& path : m_paths)
            DeleteFileW(path.c_str());
    }
    // Returns a copy, because a later push_back may move the stored strings.
    std::wstring Path(const wchar_t name[]) {
        m_paths.push_back(m_base + name);
        return m_paths.back();
    }
    static void WriteRaw(const std::wstring& path, const void* bytes, DWORD count) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(file, bytes, count, &done, nullptr);
        CloseHandle(file);
    }
    static std::string ReadRaw(const std::wstring& path) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // ASSERT macros need a function that returns void, so a failed open is reported through a
        // text that no expected file contains.
        if (file == INVALID_HANDLE_VALUE)
            return "<missing>";
        std::string bytes(GetFileSize(file, nullptr), '\0');
        DWORD done = 0;
        ReadFile(file, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
        CloseHandle(file);
        return bytes;
    }

    std::wstring m_base;
    std::vector<std::wstring> m_paths;
};

TEST_F(ProfileFile, SavedFileIsExactAndReadsBackIdentically) {
    HProfile profile = ProfileCreate();
    ProfileSetString(profile, L"Net", L"host", L"auth");
    ProfileSetInt(profile, L"Net", L"port", 6112);
    // Index 1 adds a second value to the key, so the file holds "port=6112,6113".
    ProfileSetString(profile, L"Net", L"port", L"6113", 1);
    ProfileSetString(profile, L"Sound", L"device", L"\x97F3");  // beyond Latin-1
    std::wstring path = Path(L"a.ini");
    ASSERT_TRUE(ProfileSave(profile, path.c_str()));
    const char16_t expected[] = u"\xFEFF[Net]\r\nhost=auth\r\nport=6112,6113\r\n\r\n[Sound]\r\ndevice=\x97F3\r\n\r\n";
    // Compares raw UTF-16 bytes. The 2 taken off is the literal's terminating char16_t, which is
    // not in the file.
    EXPECT_EQ(ReadRaw(path), std::string((const char*)expected, sizeof(expected) - 2));

    HProfile reread = ProfileCreate();
    ASSERT_TRUE(ProfileLoad(reread, path.c_str()));
    std::wstring again = Path(L"b.ini");
    ASSERT_TRUE(ProfileSave(reread, again.c_str()));
    // Saving what was loaded has to give the same bytes, so no value, order or spelling is lost on
    // the way.
    EXPECT_EQ(ReadRaw(again), ReadRaw(path));
    EXPECT_EQ(ProfileGetInt(reread, L"net", L"PORT", 0, 1), 6113);
    HandleClose(HandleToRec(reread));
    HandleClose(HandleToRec(profile));
}

TEST_F(ProfileFile, LaterFilesAddToAndOverrideEarlierOnes) {
    const char16_t first[] = u"\xFEFF[s]\r\nk=a,b\r\nonly=1\r\n";
    // Differs from the first file in the case of "s" and "k", so the values have to merge into the
    // existing section and key.
    const char16_t second[] = u"\xFEFF[S]\r\nK=c\r\n[t]\r\nx=2\r\n";
    std::wstring a = Path(L"first.ini"), b = Path(L"second.ini");
    WriteRaw(a, first, sizeof(first) - 2);
    WriteRaw(b, second, sizeof(second) - 2);
    HProfile profile = ProfileCreate();
    ASSERT_TRUE(ProfileLoad(profile, a.c_str()));
    ASSERT_TRUE(ProfileLoad(profile, b.c_str()));
    // A failed load returns false and leaves what the earlier files gave, as the lookups below
    // confirm.
    EXPECT_FALSE(ProfileLoad(profile, Path(L"missing.ini").c_str()));
    // The second file has one value for the key, so it replaces index 0 and leaves "b" at index 1.
    EXPECT_STREQ(ProfileGetString(profile, L"s", L"k", nullptr, 0), L"c");
    EXPECT_STREQ(ProfileGetString(profile, L"s", L"k", nullptr, 1), L"b");
    EXPECT_STREQ(ProfileGetString(profile, L"s", L"only", nullptr), L"1");
    EXPECT_STREQ(ProfileGetString(profile, L"t", L"x", nullptr), L"2");
    HandleClose(HandleToRec(profile));
}

TEST_F(ProfileFile, FilesAreParsedAtFirstUse) {
    std::wstring path = Path(L"lazy.ini");
    const char16_t text[] = u"\xFEFF[s]\r\nk=1\r\n";
    WriteRaw(path, text, sizeof(text) - 2);
    HProfile profile = ProfileCreate();
    ASSERT_TRUE(ProfileLoad(profile, path.c_str()));
    // Were the file parsed after this call, its "k=1" would replace the value set here.
    ProfileSetString(profile, L"s", L"k", L"2");  // parses first, then sets
    EXPECT_STREQ(ProfileGetString(profile, L"s", L"k", nullptr), L"2");
    HandleClose(HandleToRec(profile));
}

}  // namespace
