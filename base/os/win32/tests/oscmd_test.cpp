#include "base/os/win32/oscmd.h"

#include <gtest/gtest.h>

#include <string>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/cmd.h"
#include "ostest.h"

namespace {
std::wstring TextOf(const char bytes[], unsigned count) {
    wchar_t* text = OsCmdTextFromBytes(bytes, count);
    std::wstring result = text;
    ExeHeapFree(text);
    return result;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
}
}  // namespace

TEST(OsCmd, CommandLineIsTheProcesses) {
    EXPECT_STREQ(OsGetCommandLine(), GetCommandLineW());
}

TEST(OsCmd, TextFromBytes) {
    struct Case {
        const char* bytes;
        unsigned count;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"", 0, L"\xFEFF"},
        {"-a b", 4, L"\xFEFF-a b"},
        {"-a\0-b", 5, L"\xFEFF-a"},                   // ANSI text ends at a zero byte
        {"\xFF\xFE-\0a\0", 6, L"\xFEFF-a"},           // UTF-16, low byte first
        {"\xFE\xFF\0-\0a", 6, L"\xFEFF-a"},           // UTF-16, high byte first
        {"\xFF\xFE\x5C\xD5\x5C\xAE", 6, L"\xFEFF\xD55C\xAE5C"},  // Hangul
        {"\xFF\xFE-\0a", 5, L"\xFEFF-"},              // an odd last byte is dropped
        {"\xFF", 1, L"\xFEFF\xFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(c.bytes, c.count), c.text) << c.bytes;
}

class OsCmdFile : public testing::Test {
protected:
    void SetUp() override {
        m_dir = TestMakeTempDir();
        OsCmdInstall();
    }
    void TearDown() override { TestRemoveTree(m_dir); }
    std::wstring m_dir;
};

TEST_F(OsCmdFile, ResponseFileThroughTheParser) {
    TestWriteFile(m_dir + L"ansi.txt", "-windowed\r\n-name \"two words\"\r\n");
    WriteBytes(m_dir + L"wide.txt", std::string("\xFF\xFE-\0p\0o\0r\0t\0=\0\x37\0", 16));
    const CmdDef defs[] = {
        {CMD_TYPE_FLAG, L"windowed", 0},
        {CMD_TYPE_STRING, L"name", 1},
        {CMD_TYPE_UNSIGNED, L"port", 2},
    };
    HCmdParser parser = CmdParserCreate(defs, 3);
    // A quote ends the token, so a response file's name is never quoted.
    std::wstring line = L"@" + m_dir + L"ansi.txt @" + m_dir + L"wide.txt";
    EXPECT_TRUE(CmdParserParse(parser, nullptr, nullptr, line.c_str(), nullptr));
    EXPECT_EQ(CmdParserGetUnsigned(parser, 0), 1u);
    EXPECT_STREQ(CmdParserGetText(parser, 1), L"two words");
    EXPECT_EQ(CmdParserGetUnsigned(parser, 2), 7u);

    struct Error {
        unsigned code = 99;
        std::wstring message;
    } error;
    auto onError = [](const wchar_t message[], unsigned code, const wchar_t*, const wchar_t*, void* param) {
        static_cast<Error*>(param)->code = code;
        static_cast<Error*>(param)->message = message;
    };
    std::wstring missing = m_dir + L"missing.txt";
    line = L"@" + missing;
    EXPECT_FALSE(CmdParserParse(parser, nullptr, onError, line.c_str(), &error));
    EXPECT_EQ(error.code, CMD_ERROR_FILE);
    EXPECT_EQ(error.message, L"Invalid file: " + missing);
    CmdParserClose(parser);
}

TEST_F(OsCmdFile, ReadFileLimits) {
    EXPECT_EQ(OsCmdReadFile((m_dir + L"missing.txt").c_str()), nullptr);
    EXPECT_EQ(OsCmdReadFile(m_dir.c_str()), nullptr);  // a folder

    // One byte past the limit is refused rather than read.
    std::string big(CMD_MAX_RESPONSE_BYTES, 'a');
    TestWriteFile(m_dir + L"limit.txt", big.c_str());
    wchar_t* text = OsCmdReadFile((m_dir + L"limit.txt").c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(wcslen(text), CMD_MAX_RESPONSE_BYTES + 1);
    ExeHeapFree(text);
    big += 'a';
    TestWriteFile(m_dir + L"big.txt", big.c_str());
    EXPECT_EQ(OsCmdReadFile((m_dir + L"big.txt").c_str()), nullptr);
}
