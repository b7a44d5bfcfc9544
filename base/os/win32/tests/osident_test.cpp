#include "base/os/win32/osident.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/os/win32/osaccess.h"
#include "ostest.h"

TEST(OsIdent, Guid) {
    uint8_t a[16], b[16], zero[16] = {};
    ASSERT_TRUE(OsCreateGuid(a));
    ASSERT_TRUE(OsCreateGuid(b));
    EXPECT_NE(memcmp(a, zero, 16), 0);
    EXPECT_NE(memcmp(a, b, 16), 0);
}

TEST(OsIdent, Names) {
    using FGetName = void (*)(unsigned, wchar_t[]);
    for (FGetName get : {OsGetComputerName, OsGetUserName}) {
        wchar_t full[300];
        get(300, full);
        size_t length = wcslen(full);
        EXPECT_GT(length, 0u);
        wchar_t cut[3] = L"##";
        get(2, cut);
        EXPECT_EQ(cut[0], full[0]);
        EXPECT_EQ(cut[1], 0);
    }
}

class OsAccess : public OsModeTest {};
OS_MODE_TEST_SUITE(OsAccess);

TEST_P(OsAccess, AllowEveryone) {
    std::wstring path = m_dir + L"shared.bin";
    TestWriteFile(path, "data");
    OsFileAllowEveryone(path.c_str());
    OsFileAllowEveryone((m_dir + L"missing.bin").c_str());  // ignored
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}
