#include "base/os/win32/oscmd.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/cmd.h"

TEST(OsCmd, CommandLineIsTheProcesses) {
    EXPECT_STREQ(OsGetCommandLine(), GetCommandLineW());
}

// The wide line when there is one, else the narrow one converted; a parent
// may start the program with an empty line, which is no arguments (it
// stopped the program at start-up).
TEST(OsCmd, CaptureTakesTheLineThereIs) {
    const struct {
        const wchar_t* wide;
        const char* narrow;
        const wchar_t* text;
        bool copied;
    } cases[] = {
        {L"game.exe -windowed", "other", L"game.exe -windowed", false},
        {L"", "game.exe -w", L"game.exe -w", true},
        {nullptr, "game.exe", L"game.exe", true},
        {L"", "", L"", false},
        {nullptr, nullptr, L"", false},
    };
    for (const auto& c : cases) {
        wchar_t* owned = (wchar_t*)1;
        EXPECT_STREQ(OsCmdCapture(c.wide, c.narrow, &owned), c.text) << c.text;
        EXPECT_EQ(owned != nullptr, c.copied) << c.text;
        FREE(owned);
    }
}

// The parser's own reading of the process's line: the program's path is skipped.
TEST(OsCmd, ParserTakesTheProcessesLine) {
    OsCmdInstall();
    const CmdDef defs[] = {{CMD_TYPE_FLAG, L"windowed", 0}};
    HCmdParser parser = CmdParserCreate(defs, 1);
    CmdParserParse(parser, [](const wchar_t[], void*) { return true; }, nullptr, nullptr, nullptr);
    EXPECT_EQ(CmdParserGetUnsigned(parser, 0), 0u);
    CmdParserClose(parser);
}
