#include "base/os/win32/oscmd.h"

#include <windows.h>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/osansi.h"
#include "base/rtl/cmd.h"
#include "base/rtl/str.h"

namespace {
struct CCommandLine {
    const wchar_t* m_text = nullptr;
    wchar_t* m_owned = nullptr;  // the converted narrow line

    CCommandLine() {
        m_text = GetCommandLineW();
        if (m_text && *m_text)
            return;
        const char* ansi = GetCommandLineA();
        ASSERT(ansi);
        ASSERT(*ansi);
        unsigned chars = StrLen(ansi) + 1;
        m_owned = (wchar_t*)ALLOC(chars * sizeof(wchar_t));
        OsStrFromAnsi(m_owned, ansi, chars);
        m_text = m_owned;
    }
    ~CCommandLine() { FREE(m_owned); }
} s_commandLine;
}  // namespace

const wchar_t* OsGetCommandLine() {
    return s_commandLine.m_text;
}

void OsCmdInstall() {
    CmdSetCommandLineProc(OsGetCommandLine);
}
