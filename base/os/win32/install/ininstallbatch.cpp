#include "base/os/win32/install/ininstallaction.h"
#include "base/os/win32/install/inansi.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osfile.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

// About a minute for the program to end.
static const unsigned BATCH_ROUNDS = 8;
static const unsigned BATCH_PER_ROUND = 8;

static void Append(TArray<char>* text, const char string[]) {
    text->Append(string, StrLen(string));
}

// The path between double quotes, in the ANSI code page with '%' doubled so
// that the script reads it literally. A character that could end the quotes,
// start a command or match other files, or one the code page lacks, refuses.
static bool AppendQuoted(TArray<char>* text, const wchar_t path[]) {
    for (const wchar_t* cursor = path; *cursor; ++cursor) {
        if (*cursor < 0x20 || StrChr(L"\"*?<>|", *cursor))
            return false;
    }
    bool utf8 = GetACP() == CP_UTF8;
    BOOL lossy = FALSE;
    char ansi[PATH_MAX_CHARS * 2];
    int bytes = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, path, -1, ansi, sizeof(ansi), nullptr,
                                    utf8 ? nullptr : &lossy);
    if (bytes <= 1 || lossy)
        return false;
    text->Add('"');
    for (const char* cursor = ansi; *cursor; ++cursor) {
        if (*cursor == '%')
            text->Add('%');
        text->Add(*cursor);
    }
    text->Add('"');
    return true;
}

bool InstallFormatUninstallBatch(const wchar_t program[], const wchar_t batch[], unsigned rounds,
                                 unsigned perRound, TArray<char>* text) {
    ASSERT(program);
    ASSERT(batch);
    ASSERT(text);
    ASSERT(rounds && perRound);
    wchar_t folder[PATH_MAX_CHARS];
    PathGetDirectory(folder, program, PATH_MAX_CHARS);
    unsigned len = StrLen(folder);
    if (len > 1 && PathIsSlash(folder[len - 1]) && folder[len - 2] != L':')
        folder[len - 1] = 0;

    // Two short counters: the 9x command interpreter cuts long lines.
    TArray<char> outer, inner;
    outer.Add('"');
    for (unsigned i = 0; i < rounds; ++i)
        outer.Add('x');
    outer.Add('"');
    outer.Add(0);
    inner.Add('"');
    for (unsigned i = 0; i < perRound; ++i)
        inner.Add('x');
    inner.Add('"');
    inner.Add(0);

    text->Clear();
    // A user's setting may turn on delayed expansion, which reads '!' in a
    // path as a variable; the 9x interpreter lacks setlocal and goes on.
    Append(text, "@echo off\r\nsetlocal DisableDelayedExpansion\r\n");
    Append(text, "set qma=\r\n:a\r\nset qma=%qma%x\r\nset qmb=\r\n:b\r\ndel ");
    if (!AppendQuoted(text, program))
        return false;
    Append(text, "\r\nif not exist ");
    AppendQuoted(text, program);
    Append(text, " goto d\r\nping -n 2 127.0.0.1 >nul\r\nset qmb=%qmb%x\r\nif not \"%qmb%\"==");
    Append(text, inner.Ptr());
    Append(text, " goto b\r\nif not \"%qma%\"==");
    Append(text, outer.Ptr());
    Append(text, " goto a\r\n:d\r\nset qma=\r\nset qmb=\r\nrmdir ");
    if (!AppendQuoted(text, folder))
        return false;
    Append(text, "\r\ndel ");
    if (!AppendQuoted(text, batch))
        return false;
    Append(text, "\r\n");
    return true;
}

bool InstallStartUninstallBatch(const wchar_t program[], HANDLE* process) {
    if (process)
        *process = nullptr;
    wchar_t temp[PATH_MAX_CHARS], batch[PATH_MAX_CHARS];
    OsPathGetTempDir(temp, PATH_MAX_CHARS);

    // A name of its own, made anew: never one that is already there.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned n = 0; n < 100 && file == INVALID_HANDLE_VALUE; ++n) {
        wchar_t name[64];
        StrPrintf(name, 64, L"_uninqm$%u-%u.bat", (unsigned)GetCurrentProcessId(), n);
        PathCombine(batch, temp, name, PATH_MAX_CHARS);
        file = OsCreateFile(batch, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE)
        return false;
    TArray<char> text;
    DWORD written = 0;
    bool ready = InstallFormatUninstallBatch(program, batch, BATCH_ROUNDS, BATCH_PER_ROUND, &text) &&
                 WriteFile(file, text.Ptr(), text.Count(), &written, nullptr) && written == text.Count();
    CloseHandle(file);

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_UNICODE | SEE_MASK_NO_CONSOLE;
    info.lpVerb = L"open";
    info.lpFile = batch;
    info.lpDirectory = temp;
    info.nShow = SW_HIDE;
    if (!ready || !InstallShellExecute(&info)) {
        OsDeleteFile(batch);
        return false;
    }
    if (info.hProcess) {
        SetPriorityClass(info.hProcess, IDLE_PRIORITY_CLASS);
        if (process)
            *process = info.hProcess;
        else
            CloseHandle(info.hProcess);
    }
    return true;
}
