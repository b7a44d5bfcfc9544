/*
 * Checks command-line parsing by its results: a test feeds arguments to ParamTestParse, or starts
 * a process with them, and compares what the getters then return. Dump turns the numbered options
 * into one text, so an option set by mistake fails a comparison just as a missing one does. The
 * options live in state shared by the whole process, and a parse resets just those that have a
 * name. A test that sets an unnamed number therefore has to put it back itself. Response-file
 * tests also write real files and an archive in a temporary directory.
 */
#include "qm/param/param.h"
#include "qm/param/paramtest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/cmd.h"
#include "base/rtl/exe/file.h"

namespace {
// The options that differ from their defaults: "f1 f36 s40=text v53=30".
std::wstring Dump() {
    std::wstring dump;
    // The bounds come from the header's constants because the getters end the process on a number
    // outside their range. Each entry ends with a space, so the expected texts do too.
    for (unsigned flag = PARAM_FLAG_FIRST; flag < PARAM_FLAG_FIRST + PARAM_FLAGS; ++flag) {
        if (ParamGetFlag(flag))
            dump += L"f" + std::to_wstring(flag) + L" ";
    }
    for (unsigned string = PARAM_STRING_FIRST; string < PARAM_STRING_FIRST + PARAM_STRINGS; ++string) {
        if (*ParamGetString(string))
            dump += L"s" + std::to_wstring(string) + L"=" + ParamGetString(string) + L" ";
    }
    for (unsigned value = PARAM_VALUE_FIRST; value < PARAM_VALUE_FIRST + PARAM_VALUES; ++value) {
        if (ParamGetValue(value))
            dump += L"v" + std::to_wstring(value) + L"=" + std::to_wstring(ParamGetValue(value)) + L" ";
    }
    return dump;
}
}  // namespace

// The cases run one after another in the same process and each expects its own options alone, so
// the test also shows that a parse first returns the named options to their defaults.
TEST(Param, EveryOptionByName) {
    struct Case {
        const wchar_t* args;
        const wchar_t* dump;
    };
    // Each option appears under its name with the number it must land on. The later rows fix the
    // grammar: a trailing minus clears a flag, names may run together, and a value may follow a
    // space, an equals sign, a colon or nothing. In "-port=12x" the digits before the x count, and
    // the parse still goes on to -mute.
    const Case cases[] = {
        {L"", L""},
        {L"-authsrv 127.0.0.1", L"s40=127.0.0.1 "},
        {L"-bmp", L"f1 "},
        {L"-character \"Some Name\"", L"s41=Some Name "},
        {L"-diag", L"f3 "},
        {L"-dsound", L"f4 "},
        {L"-dx8", L"f6 "},
        {L"-email a@b.example", L"s42=a@b.example "},
        {L"-exit", L"f38 "},
        {L"-fps 30", L"v53=30 "},
        {L"-fps=0x3C", L"v53=60 "},
        {L"-fqdn", L"f9 "},
        {L"-lodfull", L"f12 "},
        {L"-image", L"f5 "},
        {L"-map m1", L"s43=m1 "},
        {L"-mce", L"f25 "},
        {L"-mute", L"f15 "},
        {L"-newauth", L"f35 "},
        {L"-oldauth", L"f23 "},
        {L"-oldfov", L"f21 "},
        {L"-password secret", L"s45=secret "},
        {L"-perf", L"f22 "},
        {L"-port 6112", L"v51=6112 "},
        {L"-portal p", L"s49=p "},
        {L"-portaldll d.dll", L"s48=d.dll "},
        {L"-repair", L"f26 "},
        {L"-resetmap", L"f27 "},
        {L"-nofqdn", L"f8 "},
        {L"-noshaders", L"f18 "},
        {L"-nosound", L"f19 "},
        {L"-noui", L"f20 "},
        {L"-sndasio", L"f28 "},
        {L"-sndfastbuf", L"f29 "},
        {L"-sndwinmm", L"f30 "},
        {L"-uninstall", L"f33 "},
        {L"-update", L"f34 "},
        {L"-windowed", L"f36 "},
        {L"-prefresetlocal", L"f37 "},
        // Case, grouping, switches and the forms of values.
        {L"/WINDOWED -Mute+ -perf-", L"f15 f36 "},
        {L"-mutebmp", L"f1 f15 "},
        {L"-port:99 -fps60", L"v51=99 v53=60 "},
        {L"-image -update -windowed", L"f5 f34 f36 "},
        // The first argument that matches nothing ends the parse.
        {L"-windowed -bogus -mute", L"f36 "},
        {L"stray -mute", L""},
        {L"-port=12x -mute", L"f15 v51=12 "},
        {L"-authsrv", L""},  // waiting for a value at the end
    };
    for (const Case& c : cases) {
        ParamTestParse(c.args);
        // The arguments are printed with a failure, since the line number is the same for every
        // case.
        EXPECT_EQ(Dump(), c.dump) << c.args;
    }
}

// Covers both ways a text gets in, the parse and the setter, and which settings outlive a parse.
TEST(Param, StringsAreCutAndSettersAreOverwritten) {
    std::wstring longName(400, L'x');
    ParamTestParse((L"-email " + longName).c_str());
    // 400 characters go in and 259 come out, because the room of 260 includes the terminator.
    EXPECT_EQ(std::wstring(ParamGetString(PARAM_STRING_EMAIL)), longName.substr(0, 259));

    // Setting options of the table before the parse is lost; others stay.
    EXPECT_EQ(ParamSetString(PARAM_STRING_MAP, longName.c_str()), 1u);
    EXPECT_EQ(std::wstring(ParamGetString(PARAM_STRING_MAP)), longName.substr(0, 259));
    // 44 lies within the string numbers 39 to 50 but has no option name, so a parse does not touch
    // it.
    EXPECT_EQ(ParamSetString(44, L"kept"), 1u);
    // Any nonzero value is stored as 1: the 5 set here reads back as 1 below.
    EXPECT_EQ(ParamSetFlag(PARAM_FLAG_FQDN, 5), 1u);
    EXPECT_EQ(ParamSetFlag(PARAM_FLAG_FIRST, 1), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_FQDN), 1u);
    // Even an empty command line resets the named options, so the map, email and FQDN settings
    // vanish while flag 0 and string 44 stay.
    ParamTestParse(L"");
    EXPECT_EQ(Dump(), L"f0 s44=kept ");
    // No later parse would clear these two, and they would show up in the Dump of every test that
    // runs after this one.
    ParamSetString(44, L"");
    ParamSetFlag(PARAM_FLAG_FIRST, 0);
}

TEST(Param, ParsesTheProcessCommandLineOnce) {
    // The test program's own arguments (none, or gtest's, which stop the
    // parse at once) leave the defaults; a second call changes nothing.
    ParamTestParse(L"-windowed");
    // Mute has an option name, so a real second parse would reset it. Finding it still set shows
    // that ParamParse returned without parsing.
    ParamSetFlag(PARAM_FLAG_MUTE, 1);
    ParamParse();  // already parsed: nothing happens
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_WINDOWED), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_MUTE), 1u);
}

// Started by the test below with options ahead of gtest's own arguments.
TEST(ParamChild, DISABLED_ParsesItsOwnCommandLine) {
    // This must be the first parse in the process, which holds because the parent's filter runs
    // this test alone. The DISABLED_ prefix keeps it out of ordinary runs, whose command line
    // lacks these options.
    ParamParse();
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_WINDOWED), 1u);
    EXPECT_EQ(ParamGetValue(PARAM_VALUE_FPS), 60u);
    EXPECT_STREQ(ParamGetString(PARAM_STRING_CHARACTER), L"Two Words");
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_MUTE), 0u);  // after the unknown option
}

TEST(Param, ParsesTheProcessesOwnArguments) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // The path is quoted because it may contain spaces. The unknown -bogus ends the parse before
    // -mute and before gtest's own arguments.
    std::wstring line = L"\"" + std::wstring(exe) +
                        L"\" -windowed -fps=0x3C -character \"Two Words\" -bogus -mute"
                        L" --gtest_also_run_disabled_tests --gtest_filter=ParamChild.*";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into its command line, so it gets the string's own writable buffer
    // and not a constant.
    ASSERT_TRUE(CreateProcessW(exe, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
    // Starts at a value other than 0, so that a failed query cannot pass for success. The child's
    // failed expectations arrive here as a nonzero exit code.
    DWORD code = 99;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

namespace {
// Gives each test a temporary directory and removes it with the files listed in m_names.
class ParamResponseFile : public testing::Test {
protected:
    static void SetUpTestSuite() { W9xInstall(); }
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs running at the same time out of each other's
        // directory. GetTempPathW ends its result with a backslash, so names can be appended
        // directly.
        m_dir = std::wstring(temp) + L"qmparam-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    void TearDown() override {
        // RemoveDirectoryW takes an empty directory only, so any file a test creates must be in
        // m_names.
        for (const std::wstring& name : m_names)
            DeleteFileW((m_dir + name).c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    // Writes the bytes unchanged, zeros included, and returns the full path, ready to follow an @
    // in the arguments.
    std::wstring Write(const wchar_t name[], const std::string& bytes) {
        m_names.push_back(name);
        HANDLE file = CreateFileW((m_dir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        // The file was opened without sharing, so it has to be closed before the parser can open
        // it.
        CloseHandle(file);
        return m_dir + name;
    }
    std::wstring m_dir;
    std::vector<std::wstring> m_names;
};
}  // namespace

// Response files come through the file layer: disk files in every text form,
// and archive content by its pseudo path.
TEST_F(ParamResponseFile, DiskFilesAndArchivePseudoPaths) {
    std::wstring ansi = Write(L"ansi.txt", "-windowed\r\n-character \"two words\"\r\n");
    std::wstring wide = Write(L"wide.txt", std::string("\xFF\xFE-\0f\0p\0s\0=\0\x37\0", 16));
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: 2 bytes of byte-order mark and 5 characters of 2 bytes make 12.
    std::wstring swapped = Write(L"swapped.txt", std::string("\xFE\xFF\0-\0m\0u\0t\0e", 12));
    ParamTestParse((L"@" + ansi + L" @" + wide + L" @" + swapped).c_str());
    EXPECT_EQ(Dump(), L"f15 f36 s41=two words v53=7 ");

    unsigned error = 0;
    // The archive is not made by Write, so it is listed by hand for TearDown, before anything can
    // stop the test.
    m_names.push_back(L"content.dat");
    HArchive archive = FileArchiveOpen((m_dir + L"content.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(archive);
    // The parser is handed a path and no archive handle, so the archive has to be the default one
    // to be found.
    FileArchiveSetDefault(archive);
    HFile file = FileOpen(nullptr, 7, 0, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(FileWrite(file, "-perf -port 6112", 16));
    HandleClose(HandleToRec(file));
    wchar_t pseudo[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(7, pseudo, FILE_PSEUDO_PATH_CHARS);
    // The content takes the place of its @ argument: the options before and after it count as
    // well.
    ParamTestParse((L"-bmp @" + std::wstring(pseudo) + L" -mute").c_str());
    EXPECT_EQ(Dump(), L"f1 f15 f22 v51=6112 ");
    // A missing file ends the parse.
    ArchiveFileIdToPath(8, pseudo, FILE_PSEUDO_PATH_CHARS);
    ParamTestParse((L"-bmp @" + std::wstring(pseudo) + L" -mute").c_str());
    EXPECT_EQ(Dump(), L"f1 ");
    HandleClose(HandleToRec(archive));

    ParamTestParse((L"-bmp @" + m_dir + L"missing.txt -mute").c_str());
    EXPECT_EQ(Dump(), L"f1 ");
}

TEST_F(ParamResponseFile, LargestFile) {
    // Spaces pad the text so that the five characters of -mute fill it to exactly the limit. One
    // more space below makes the file too long, and its -mute is not taken.
    std::string text(CMD_MAX_RESPONSE_CHARS - 5, ' ');
    std::wstring limit = Write(L"limit.txt", text + "-mute");
    ParamTestParse((L"@" + limit).c_str());
    EXPECT_EQ(Dump(), L"f15 ");
    std::wstring over = Write(L"over.txt", text + " -mute");
    ParamTestParse((L"-bmp @" + over).c_str());
    EXPECT_EQ(Dump(), L"f1 ");
}

// The numbers lie just outside the ranges 0 to 38, 39 to 50 and 51 to 54. The check subtracts
// unsigned numbers, so one comparison covers both ends: 38 - 39 wraps to 4294967295, which is not
// below 12.
TEST(ParamDeath, NumbersOutOfRange) {
    EXPECT_EXIT(ParamGetFlag(39), testing::ExitedWithCode(1), "flag - PARAM_FLAG_FIRST < ");
    EXPECT_EXIT(ParamGetString(38), testing::ExitedWithCode(1), "string - PARAM_STRING_FIRST < ");
    EXPECT_EXIT(ParamSetString(51, L"x"), testing::ExitedWithCode(1), "string - PARAM_STRING_FIRST < ");
    EXPECT_EXIT(ParamGetValue(55), testing::ExitedWithCode(1), "value - PARAM_VALUE_FIRST < ");
}
