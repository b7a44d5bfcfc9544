#include "base/os/win32/oscmd.h"

#include <windows.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/osansi.h"
#include "base/rtl/cmd.h"
#include "base/rtl/str.h"

const wchar_t* OsCmdCapture(const wchar_t* wide, const char* narrow, wchar_t** owned) {
    ASSERT(owned);
    *owned = nullptr;
    if (wide && *wide)
        return wide;
    // A parent may start the program with an empty line: no arguments, and
    // not even the program's path for the parser to skip.
    if (!narrow || !*narrow)
        return L"";
    const unsigned chars = StrLen(narrow) + 1;
    *owned = (wchar_t*)ALLOC(chars * sizeof(wchar_t));
    OsStrFromAnsi(*owned, narrow, chars);
    return *owned;
}

namespace {
struct CCommandLine {
    const wchar_t* m_text;
    wchar_t* m_owned;  // the converted narrow line

    CCommandLine() { m_text = OsCmdCapture(GetCommandLineW(), GetCommandLineA(), &m_owned); }
    ~CCommandLine() { FREE(m_owned); }
} s_commandLine;
}  // namespace

const wchar_t* OsGetCommandLine() {
    return s_commandLine.m_text;
}

void OsCmdInstall() {
    CmdSetCommandLineProc(OsGetCommandLine);
}
