// What every test program needs of Wine around its child processes.
//
// Under load Wine now and then fails a process creation that succeeds when
// tried again, and gtest's death tests abort the whole test program on such
// a failure. Every test program takes its CreateProcessA through this retry:
// the import slot the linker would fill from kernel32 is defined here.
//
// A death test's child that crashes on purpose would have Wine start its
// debugger, a process that inherits the test's output pipe: where that start
// hangs (under load it has), CTest waits on the pipe after every test passed.
// An unhandled exception ends the process at once instead; a program that
// installs a filter of its own (the crash reporter) still gets its own.
#include <windows.h>

#include <cstdio>

namespace {

using FCreateProcessA = decltype(&CreateProcessA);

BOOL WINAPI CreateProcessRetrying(LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta,
                                  BOOL inherit, DWORD flags, LPVOID env, LPCSTR dir, LPSTARTUPINFOA si,
                                  LPPROCESS_INFORMATION pi) {
    static const auto real = reinterpret_cast<FCreateProcessA>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateProcessA")));
    for (DWORD attempt = 1;; ++attempt) {
        if (real(app, cmd, pa, ta, inherit, flags, env, dir, si, pi))
            return TRUE;
        const DWORD error = GetLastError();
        fprintf(stderr, "CreateProcessA failed (error %lu, attempt %lu)\n", error, attempt);
        if (attempt == 5 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FALSE;
        Sleep(50 * attempt);
        SetLastError(error);
    }
}

LONG WINAPI EndOnUnhandledException(EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

[[maybe_unused]] const LPTOP_LEVEL_EXCEPTION_FILTER s_previousFilter =
    SetUnhandledExceptionFilter(EndOnUnhandledException);

}  // namespace

#ifdef _WIN64
extern "C" FCreateProcessA __imp_CreateProcessA;
FCreateProcessA __imp_CreateProcessA = CreateProcessRetrying;
#else
extern "C" FCreateProcessA imp_CreateProcessA __asm__("__imp__CreateProcessA@40");
FCreateProcessA imp_CreateProcessA = CreateProcessRetrying;
#endif
