#include "qm/param/param.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {
// The options that differ from their defaults: "f1 f36 s40=text v53=30".
std::wstring Dump() {
    std::wstring dump;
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

TEST(Param, EveryOptionByName) {
    struct Case {
        const wchar_t* args;
        const wchar_t* dump;
    };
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
        EXPECT_EQ(Dump(), c.dump) << c.args;
    }
}

TEST(Param, StringsAreCutAndSettersAreOverwritten) {
    std::wstring longName(400, L'x');
    ParamTestParse((L"-email " + longName).c_str());
    EXPECT_EQ(std::wstring(ParamGetString(PARAM_STRING_EMAIL)), longName.substr(0, 259));

    // Setting options of the table before the parse is lost; others stay.
    EXPECT_EQ(ParamSetString(PARAM_STRING_MAP, longName.c_str()), 1u);
    EXPECT_EQ(std::wstring(ParamGetString(PARAM_STRING_MAP)), longName.substr(0, 259));
    EXPECT_EQ(ParamSetString(44, L"kept"), 1u);
    EXPECT_EQ(ParamSetFlag(PARAM_FLAG_FQDN, 5), 1u);
    EXPECT_EQ(ParamSetFlag(PARAM_FLAG_FIRST, 1), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_FQDN), 1u);
    ParamTestParse(L"");
    EXPECT_EQ(Dump(), L"f0 s44=kept ");
    ParamSetString(44, L"");
    ParamSetFlag(PARAM_FLAG_FIRST, 0);
}

TEST(Param, ParsesTheProcessCommandLineOnce) {
    // The test program's own arguments (none, or gtest's, which stop the
    // parse at once) leave the defaults; a second call changes nothing.
    ParamTestParse(L"-windowed");
    ParamSetFlag(PARAM_FLAG_MUTE, 1);
    ParamParse();  // already parsed: nothing happens
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_WINDOWED), 1u);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_MUTE), 1u);
}

// Started by the test below with options ahead of gtest's own arguments.
TEST(ParamChild, DISABLED_ParsesItsOwnCommandLine) {
    ParamParse();
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_WINDOWED), 1u);
    EXPECT_EQ(ParamGetValue(PARAM_VALUE_FPS), 60u);
    EXPECT_STREQ(ParamGetString(PARAM_STRING_CHARACTER), L"Two Words");
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_MUTE), 0u);  // after the unknown option
}

TEST(Param, ParsesTheProcessesOwnArguments) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(exe) +
                        L"\" -windowed -fps=0x3C -character \"Two Words\" -bogus -mute"
                        L" --gtest_also_run_disabled_tests --gtest_filter=ParamChild.*";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(exe, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

TEST(ParamDeath, NumbersOutOfRange) {
    EXPECT_EXIT(ParamGetFlag(39), testing::ExitedWithCode(1), "flag - PARAM_FLAG_FIRST < ");
    EXPECT_EXIT(ParamGetString(38), testing::ExitedWithCode(1), "string - PARAM_STRING_FIRST < ");
    EXPECT_EXIT(ParamSetString(51, L"x"), testing::ExitedWithCode(1), "string - PARAM_STRING_FIRST < ");
    EXPECT_EXIT(ParamGetValue(55), testing::ExitedWithCode(1), "value - PARAM_VALUE_FIRST < ");
}
