// Under load Wine now and then fails a process creation that succeeds when
// tried again, and gtest's death tests abort the whole test program on such
// a failure. Every test program takes its CreateProcessA through this retry:
// the import slot the linker would fill from kernel32 is defined here.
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

}  // namespace

#ifdef _WIN64
extern "C" FCreateProcessA __imp_CreateProcessA;
FCreateProcessA __imp_CreateProcessA = CreateProcessRetrying;
#else
extern "C" FCreateProcessA imp_CreateProcessA __asm__("__imp__CreateProcessA@40");
FCreateProcessA imp_CreateProcessA = CreateProcessRetrying;
#endif
