/*
 * Builds the text of a crash report in one fixed buffer and appends it to the log file. The
 * appending functions add text at report->used against a fixed limit, and the writers for header,
 * logs and crash info go through them. The buffer comes straight from the page allocator, so it
 * needs no heap. Two things outlive a report: the system information, kept after the first
 * measurement, and the crash-info sections, which modules add under a lock and crash reports copy.
 */
#include "base/os/win32/exe/errdump/errreport.h"

#include <winsock2.h>

#include <cstdarg>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/errdump/errdump.h"
#include "base/os/win32/exe/errdump/errtest.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/ossysinfo.h"
#include "base/os/win32/oswindow.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"

ErrReport* ErrReportAlloc() {
    // Fresh pages are zeroed, so used starts at 0 and the text is empty without further setup.
    auto report = (ErrReport*)VirtualAlloc(nullptr, sizeof(ErrReport), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!report)
        return nullptr;
    wchar_t folder[ERR_PATH_CHARS];
    OsGetUserDataDir(ERR_PATH_CHARS, folder);
    PathCombine(report->logPath, folder, L"Karnwork.log", ERR_PATH_CHARS);
    return report;
}

void ErrReportFree(ErrReport* report) {
    if (report)
        VirtualFree(report, 0, MEM_RELEASE);
}

void ErrReportPrintf(ErrReport* report, const char format[], ...) {
    unsigned start = report->used;
    if (start >= ERR_REPORT_TEXT_BYTES)
        return;
    va_list args;
    va_start(args, format);
    int len = StrPrintfV(report->text + start, ERR_REPORT_TEXT_BYTES - start, format, args);
    va_end(args);
    report->used += len;
    char* text = report->text;
    // Only the new part is checked. A line feed without a carriage return before it becomes a
    // space, so a bare one between "a" and "b" gives "a b", while a full line end stays.
    for (unsigned i = start; i < report->used; ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            text[i] = ' ';
}

void ErrReportSectionLine(ErrReport* report, const char name[]) {
    ErrReportPrintf(report, "*--> %s <--*\r\n", name);
}

void ErrReportPrintable(ErrReport* report, const uint8_t bytes[], unsigned count) {
    // All or nothing: a run that does not fit, with one byte kept for the terminator, is dropped
    // whole, while ErrReportAppend cuts its text.
    if (report->used + count > ERR_REPORT_TEXT_BYTES - 1)
        return;
    for (unsigned i = 0; i < count; ++i)
        report->text[report->used++] = bytes[i] >= 32 && bytes[i] <= 126 ? (char)bytes[i] : '.';
    report->text[report->used] = 0;
}

void ErrReportAppend(ErrReport* report, const char text[], unsigned bytes) {
    unsigned room = ERR_REPORT_TEXT_BYTES - 1 - report->used;
    if (bytes > room)
        bytes = room;
    for (unsigned i = 0; i < bytes; ++i)
        report->text[report->used++] = text[i];
    report->text[report->used] = 0;
}

bool ErrReadMemory(const void* address, void* dst, unsigned bytes) {
    SIZE_T read = 0;
    // The system call reports a bad address as a failure where a plain read would fault. A partial
    // read counts as a failure too.
    return ReadProcessMemory(GetCurrentProcess(), address, dst, bytes, &read) && read == bytes;
}

// The host's IPv4 addresses, separated by spaces.
static void GetAddresses(char dst[], unsigned chars) {
    dst[0] = 0;
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data))
        return;
    char host[256];
    if (!gethostname(host, sizeof(host))) {
        const hostent* entry = gethostbyname(host);
        if (entry && entry->h_addrtype == AF_INET && entry->h_length == 4) {
            for (unsigned i = 0; entry->h_addr_list[i]; ++i) {
                in_addr addr;
                memcpy(&addr, entry->h_addr_list[i], 4);
                unsigned len = StrLen(dst);
                // inet_ntoa reuses its buffer, so each address is copied out before the next call.
                StrPrintf(dst + len, chars - len, i ? " %s" : "%s", inet_ntoa(addr));
            }
        }
    }
    WSACleanup();
}

static bool IsWow64() {
    // A 64-bit build proves a 64-bit system; a 32-bit one has to ask, and a system without the
    // function counts as 32-bit.
    if (sizeof(void*) == 8)
        return true;
    using FIsWow64Process = BOOL(WINAPI*)(HANDLE, BOOL*);
    auto isWow64 = (FIsWow64Process)(void*)GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

// Measuring takes most of a second; the watchdog may dump many times.
static OsSystemInfo s_systemInfo;

void ErrDumpTestSetSystemInfo(const OsSystemInfo& info) {
    s_systemInfo = info;
}

void ErrWriteHeader(ErrReport* report) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    ErrReportPrintf(report,
                    "App: %s\r\nBaseAddr: %p\r\nProgramId: %u\r\nBuild: %u\r\nWhen: %d/%d/%d %02d:%02d:%02d\r\n"
                    "Flags: %#x\r\n\r\n",
                    "Qm.exe", (void*)GetModuleHandleW(nullptr), ProductGetId(), BuildGetNumber(), now.wMonth,
                    now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond, OsGetAppWindow() ? 1u : 0u);

    char name[129];
    DWORD nameChars = sizeof(name) - 1;
    if (!GetComputerNameA(name, &nameChars) || !name[0])
        StrCopy(name, "*unknown*", sizeof(name));
    char addresses[257];
    GetAddresses(addresses, sizeof(addresses));

    OsSystemInfo info = s_systemInfo;
    if (!info.version) {
        OsGetSystemInfo(&info);
        s_systemInfo = info;
    }
    ErrReportSectionLine(report, "System");
    // The signature prints as three 4-bit fields, from bits 8, 4 and 0: 0x6C3 gives 6:12:3. The
    // vendor is printed with a length limit, so it needs no terminator.
    ErrReportPrintf(report,
                    "Name: %s\r\nIpAddr: %s\r\nProcessors: %u [%.*s:%d:%d:%d]\r\nOSVersion: %d.%d (%s bit)\r\n\r\n",
                    name, addresses, info.processors, (int)sizeof(info.cpuVendor), info.cpuVendor,
                    info.cpuSignature >> 8 & 0xF, info.cpuSignature >> 4 & 0xF, info.cpuSignature & 0xF,
                    info.osMajor, info.osMinor, IsWow64() ? "64" : "32");
}

void ErrWriteLogs(ErrReport* report) {
    const unsigned REMEMBERED = 4;
    ErrReportSectionLine(report, "Error Logs");
    // The last texts written; a message equal to one of them is a repeat.
    wchar_t recent[REMEMBERED][LOG_TEXT_CHARS];
    for (unsigned i = 0; i < REMEMBERED; ++i)
        recent[i][0] = 0;
    unsigned next = 0;
    LogQueueStorage storage;  // the heap may be what failed
    if (LogQueue* queue = LogQueueOpen(&storage, LOG_QUEUE_RETAINED)) {
        int severity;
        while (const wchar_t* text = LogQueueGet(queue, &severity)) {
            bool repeat = false;
            for (unsigned i = 0; i < REMEMBERED && !repeat; ++i)
                repeat = StrCmp(recent[i], text) == 0;
            if (repeat)
                continue;
            ErrReportPrintf(report, "(%u) %S\r\n", (unsigned)severity, text);
            StrCopy(recent[next], text, LOG_TEXT_CHARS);
            // The oldest of the four is overwritten, and repeats do not advance the slot. A B A
            // logs A B, but A B C D E A logs the second A as well, because E took its place.
            next = (next + 1) % REMEMBERED;
        }
        LogQueueClose(queue);
    }
    ErrReportPrintf(report, "\r\n");
}

// The crash-info text that modules add sections to. The reporter reads it
// under whatever locks the failing thread held, so its lock has no rank.
static CritSect* CrashInfoLock() {
    static CritSect s_lock;
    // Runs once, on the first call, so the lock is set up before the first caller can enter it.
    static CritSect* s_init = CritSectInit(&s_lock, CRITSECT_RANK_ANY);
    return s_init;
}
static TArray<char> s_crashInfo;

void ErrReportSection(const char title[], const char text[]) {
    ASSERT(title);
    ASSERT(text);
    CCritSectLock lock(CrashInfoLock());
    // Sections add up in order of arrival; the lock keeps a title and its text together when
    // several threads add at once.
    StrAppendPrintf(&s_crashInfo, "*--> %s <--*\r\n", title);
    StrAppendPrintf(&s_crashInfo, "%s\r\n", text);
}

void ErrWriteCrashInfo(ErrReport* report) {
    CCritSectLock lock(CrashInfoLock());
    // The count is checked first because an empty array holds no terminated text to measure.
    if (s_crashInfo.Count())
        ErrReportAppend(report, s_crashInfo.Ptr(), StrLen(s_crashInfo.Ptr()));
}

void ErrReportAppendToLog(const ErrReport* report) {
    // Creates the file when it is missing and keeps the earlier reports otherwise. If it cannot be
    // opened, the text is not logged and the caller is not told.
    HANDLE file = CreateFileW(report->logPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // The file opens at its start, so without this move the new report would overwrite the oldest.
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written;
    WriteFile(file, report->text, report->used, &written, nullptr);
    CloseHandle(file);
}
