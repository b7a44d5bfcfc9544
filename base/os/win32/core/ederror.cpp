#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/ederrortest.h"

#include <windows.h>

// What reports name when a failed check gives no file: the error module.
static const char s_ownFile[] = "base\\os\\win32\\exe\\errdump\\ederror";
static FErrReport volatile s_report;

void ErrSetReportProc(FErrReport proc) {
    s_report = proc;
}

static LONG volatile s_reportWritten;
static unsigned volatile s_reportLimitMs = ERR_REPORT_LIMIT_MS;

void ErrReportWritten() {
    InterlockedExchange(&s_reportWritten, 1);
}

void ErrTestSetReportLimit(unsigned ms) {
    s_reportLimitMs = ms;
}

void ErrAwaitReport() {
    const unsigned POLL_MS = 20;
    for (unsigned waited = 0; !s_reportWritten && waited < s_reportLimitMs; waited += POLL_MS)
        Sleep(POLL_MS);
    if (!s_reportWritten)
        TerminateProcess(GetCurrentProcess(), 1);
    for (;;)
        Sleep(INFINITE);
}

// Built on the stack without the heap or the C runtime: this runs while memory is exhausted.
static void WriteStdErr(const char expr[], const char file[], int line) {
    char buf[1024];
    unsigned len = 0;
    auto put = [&](const char s[]) {
        while (*s && len < sizeof(buf) - 16)
            buf[len++] = *s++;
    };
    put("Assertion failed: ");
    put(expr ? expr : "");
    put(" (");
    put(file);
    put(":");
    char digits[12];
    unsigned n = line < 0 ? 0u - (unsigned)line : (unsigned)line, d = 0;
    do {
        digits[d++] = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    if (line < 0)
        buf[len++] = '-';
    while (d)
        buf[len++] = digits[--d];
    put(")\r\n");
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), buf, len, &written, nullptr);
}

void ErrAssert(const char expr[], const char file[], int line) {
    if (!file)
        file = s_ownFile;
    WriteStdErr(expr, file, line);
    InterlockedExchange(&s_reportWritten, 0);  // a report that ended earlier without ending the process
    if (FErrReport report = s_report)
        report("Assertion", expr, file, line);
    // Exit-time destructors must not run on a broken program.
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;)
        Sleep(INFINITE);
}
