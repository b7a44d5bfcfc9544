#include "base/os/win32/oscmd.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/rtl/cmd.h"

TEST(OsCmd, CommandLineIsTheProcesses) {
    EXPECT_STREQ(OsGetCommandLine(), GetCommandLineW());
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
