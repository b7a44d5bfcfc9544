/*
 * Runs the registry layer against the real registry and mixes its calls with direct Win32 ones:
 * what the layer writes is read back raw, and values planted raw are read through the layer. The
 * cases share one key path, named after the process id so that two processes running at once do
 * not meet, and use it under the user's root, the machine's root or both. The fixture chooses the
 * wide or ANSI calls before a case and deletes the key from both roots after it, so the next case
 * can start from an absent key.
 */
#include "base/os/win32/osreg.h"

#include <gtest/gtest.h>

#include <string>

#include "base/os/win32/osfile.h"
#include "base/os/win32/osfiletest.h"

namespace {
// Built on first use and kept for the life of the process, so pointers taken with c_str() stay
// valid throughout a test.
const std::wstring& TestKeyName() {
    static const std::wstring s_name = L"QmTest-" + std::to_wstring(GetCurrentProcessId());
    return s_name;
}
const std::wstring& TestKeyPath() {
    static const std::wstring s_path = L"Software\\" + TestKeyName();
    return s_path;
}

// Raw values the layer must read with care.
void SetRaw(HKEY key, const wchar_t name[], DWORD type, const void* data, DWORD bytes) {
    // The size goes through unchecked, so a string can be stored without its terminator and a
    // REG_DWORD with 2 or 8 bytes. A failed ASSERT leaves only this helper; the calling test goes
    // on.
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, (const BYTE*)data, bytes), ERROR_SUCCESS);
}
}  // namespace

// Each test runs with the UTF-16 calls and again with the ANSI calls, under
// a key of its own that is removed afterwards.
class OsReg : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { OsTestSetWin9x(GetParam()); }
    void TearDown() override {
        OsTestSetWin9x(false);
        // Results are ignored because a case may have created the key under one root, both or
        // neither. RegDeleteKeyW refuses a key that has subkeys, so a test that adds one must
        // delete it itself.
        RegDeleteKeyW(HKEY_CURRENT_USER, TestKeyPath().c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, TestKeyPath().c_str());
    }
    HKEY Create(HKEY root) {
        // ASSERT_NE does not compile in a function that returns a value, so a failed create is
        // only recorded and the null key is handed on.
        HKEY key = OsRegCreateKey(root, TestKeyPath().c_str(), KEY_ALL_ACCESS);
        EXPECT_NE(key, nullptr);
        return key;
    }
    std::wstring Read(HKEY key, const wchar_t name[], unsigned chars = 64) {
        // The filler shows whether the layer wrote at all: a call that left the buffer alone would
        // give 64 '#' characters, not an empty string.
        std::wstring dest(chars, L'#');
        OsRegReadString(key, name, chars, dest.data());
        return dest.c_str();
    }
};
INSTANTIATE_TEST_SUITE_P(Modes, OsReg, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "Ansi" : "Wide";
});

TEST_P(OsReg, RoundTripUnderBothRoots) {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        // Opening must not create the key, and nothing may be left over from an earlier case.
        EXPECT_EQ(OsRegOpenKey(root, TestKeyPath().c_str(), KEY_READ), nullptr);
        HKEY key = Create(root);
        OsRegWriteString(key, L"Name", L"Quill moor");
        OsRegWriteString(key, L"Empty", L"");
        OsRegWriteDword(key, L"Count", 0xdeadbeef);
        OsRegCloseKey(key);

        key = OsRegOpenKey(root, TestKeyPath().c_str(), KEY_READ);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(Read(key, L"Name"), L"Quill moor");
        EXPECT_EQ(Read(key, L"Empty"), L"");
        DWORD value = 1;
        EXPECT_TRUE(OsRegReadDword(key, L"Count", &value));
        EXPECT_EQ(value, 0xdeadbeefu);

        // What either mode wrote is a plain terminated REG_SZ / 4-byte REG_DWORD.
        wchar_t raw[16];
        DWORD type = 0, bytes = sizeof(raw);
        ASSERT_EQ(RegQueryValueExW(key, L"Name", nullptr, &type, (BYTE*)raw, &bytes), ERROR_SUCCESS);
        EXPECT_EQ(type, (DWORD)REG_SZ);
        // Ten characters and the terminator make 11, which is 22 bytes.
        EXPECT_EQ(bytes, 11 * sizeof(wchar_t));
        EXPECT_STREQ(raw, L"Quill moor");
        // The previous query left 22 here, and RegQueryValueExW takes the number as the size of
        // the buffer, so it is set back to the full size.
        bytes = sizeof(raw);
        ASSERT_EQ(RegQueryValueExW(key, L"Count", nullptr, &type, (BYTE*)raw, &bytes), ERROR_SUCCESS);
        EXPECT_EQ(type, (DWORD)REG_DWORD);
        EXPECT_EQ(bytes, 4u);
        OsRegCloseKey(key);

        // Deleting values needs write access, which the KEY_READ handle above does not have.
        key = OsRegOpenKey(root, TestKeyPath().c_str(), KEY_ALL_ACCESS);
        OsRegDeleteValue(key, L"Name");
        OsRegDeleteValue(key, L"Count");
        EXPECT_EQ(Read(key, L"Name"), L"");
        // Starting from 1 shows that a failed read stores 0 instead of leaving the variable as it
        // was.
        value = 1;
        EXPECT_FALSE(OsRegReadDword(key, L"Count", &value));
        EXPECT_EQ(value, 0u);
        OsRegCloseKey(key);

        EXPECT_EQ(OsRegDeleteKey(root, TestKeyPath().c_str()), ERROR_SUCCESS);
        EXPECT_EQ(OsRegOpenKey(root, TestKeyPath().c_str(), KEY_READ), nullptr);
        EXPECT_NE(OsRegDeleteKey(root, TestKeyPath().c_str()), ERROR_SUCCESS);
    }
}

TEST_P(OsReg, StringsOfOtherTypesAndSizes) {
    HKEY key = Create(HKEY_CURRENT_USER);
    const wchar_t abcd[] = L"abcd";
    DWORD number = 7;
    SetRaw(key, L"Expand", REG_EXPAND_SZ, abcd, sizeof(abcd));
    SetRaw(key, L"Number", REG_DWORD, &number, sizeof(number));
    SetRaw(key, L"Terminated", REG_SZ, abcd, sizeof(abcd));
    SetRaw(key, L"Bare", REG_SZ, abcd, 4 * sizeof(wchar_t));

    // chars counts the terminator, so "abcd" needs 5. A string that does not fit reads as empty,
    // not cut: with 4 the result is "", never "abc". REG_EXPAND_SZ is turned down just as a number
    // is.
    struct {
        const wchar_t* name;
        unsigned chars;
        const wchar_t* expected;
    } const cases[] = {
        {L"Expand", 64, L""},
        {L"Number", 64, L""},
        {L"Missing", 64, L""},
        {L"Terminated", 64, L"abcd"},
        {L"Terminated", 5, L"abcd"},
        {L"Terminated", 4, L""},  // longer than chars - 1
        {L"Terminated", 1, L""},
        {L"Bare", 64, L"abcd"},  // stored without a terminator
        {L"Bare", 5, L"abcd"},
        {L"Bare", 4, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chars);
        EXPECT_EQ(Read(key, c.name, c.chars), c.expected);
    }
    OsRegCloseKey(key);
}

TEST_P(OsReg, DwordsOfOtherTypesAndSizes) {
    HKEY key = Create(HKEY_CURRENT_USER);
    const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Long and Short have the right type but the wrong size; Binary has the right size but the
    // wrong type.
    SetRaw(key, L"Long", REG_DWORD, eight, 8);
    SetRaw(key, L"Short", REG_DWORD, eight, 2);
    SetRaw(key, L"Binary", REG_BINARY, eight, 4);
    // One character and its terminator take 4 bytes, the size of a DWORD, so only the type check
    // can turn this value down.
    SetRaw(key, L"Text", REG_SZ, L"1", 2 * sizeof(wchar_t));
    SetRaw(key, L"Good", REG_DWORD, eight, 4);
    for (const wchar_t* name : {L"Long", L"Short", L"Binary", L"Text", L"Missing"}) {
        DWORD value = 99;
        EXPECT_FALSE(OsRegReadDword(key, name, &value));
        EXPECT_EQ(value, 0u);
    }
    DWORD value = 0;
    EXPECT_TRUE(OsRegReadDword(key, L"Good", &value));
    // The bytes 1, 2, 3, 4 are stored low byte first and so read as 0x04030201.
    EXPECT_EQ(value, 0x04030201u);
    OsRegCloseKey(key);
}

TEST_P(OsReg, NullKeyDoesNothing) {
    OsRegCloseKey(nullptr);
    EXPECT_EQ(Read(nullptr, L"Name"), L"");
    DWORD value = 99;
    EXPECT_FALSE(OsRegReadDword(nullptr, L"Count", &value));
    // With a null key the output keeps its 99, unlike a failed read on an open key, which stores
    // 0.
    EXPECT_EQ(value, 99u);
    OsRegWriteString(nullptr, L"Name", L"x");
    OsRegWriteDword(nullptr, L"Count", 1);
    OsRegDeleteValue(nullptr, L"Name");
    EXPECT_EQ(OsRegDeleteKey(nullptr, TestKeyPath().c_str()), ERROR_INVALID_HANDLE);
}

TEST_P(OsReg, ProgramValuePrefersLocalMachine) {
    // The lookup takes the bare program name and has to find the key that Create makes under
    // Software.
    const wchar_t* program = TestKeyName().c_str();
    wchar_t dest[32] = L"stale";
    OsRegGetProgramValue(program, L"Dir", dest, 32);
    EXPECT_STREQ(dest, L"");  // neither key

    HKEY user = Create(HKEY_CURRENT_USER);
    OsRegWriteString(user, L"Dir", L"user");
    OsRegCloseKey(user);
    OsRegGetProgramValue(program, L"Dir", dest, 32);
    EXPECT_STREQ(dest, L"user");

    // The machine's key wins even without the value.
    HKEY machine = Create(HKEY_LOCAL_MACHINE);
    OsRegGetProgramValue(program, L"Dir", dest, 32);
    EXPECT_STREQ(dest, L"");
    OsRegWriteString(machine, L"Dir", L"machine");
    OsRegCloseKey(machine);
    OsRegGetProgramValue(program, L"Dir", dest, 32);
    EXPECT_STREQ(dest, L"machine");
}

// Each statement runs in a child process, so its exit does not end the test run. The last argument
// is a pattern that the child's error output must match, here the name of the rejected parameter.
TEST(OsRegDeath, NullArguments) {
    wchar_t dest[4];
    DWORD value;
    EXPECT_EXIT(OsRegReadString(HKEY_CURRENT_USER, L"x", 0, dest), testing::ExitedWithCode(1), "chars");
    EXPECT_EXIT(OsRegReadDword(HKEY_CURRENT_USER, nullptr, &value), testing::ExitedWithCode(1), "valueName");
    EXPECT_EXIT(OsRegWriteString(HKEY_CURRENT_USER, L"x", nullptr), testing::ExitedWithCode(1), "string");
    EXPECT_EXIT(OsRegOpenKey(HKEY_CURRENT_USER, nullptr, KEY_READ), testing::ExitedWithCode(1), "keyName");
}

// Text outside the code page shows that the ANSI calls were the ones used.
TEST_P(OsReg, AnsiModeGoesThroughTheCodePage) {
    HKEY key = Create(HKEY_CURRENT_USER);
    OsRegWriteString(key, L"Text", L"a\x4e00z");
    // This relies on an active code page that lacks U+4E00, such as 1252, where the conversion
    // puts '?' in its place.
    EXPECT_EQ(Read(key, L"Text"), GetParam() ? L"a?z" : L"a\x4e00z");
    OsRegCloseKey(key);
}
