/*
 * Starts a copy of Qm.exe in a folder of its own, gathers what it prints and lets a test wait for
 * lines of that output. Start launches the process with its output on a pipe, and a reader thread
 * appends the pipe's bytes to m_log under m_lock, while Log hands out copies to the waits. WaitLog
 * and WaitExit work on the process and reader handles, so they need a Start that returned true
 * before them; End gives the handles up and empties the log. The free functions generate the
 * program's content, find its windows and search a log.
 */
#include "qm/main/tests/qmrun.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "tools/hostrun/hostfolder.h"
#include "tools/standin/servers/sisettings.h"
#include "testpaths.h"

namespace {

const char WINDOW_CLASS[] = "Karnwork_Dx_Window_Class";
const char WINDOW_TITLE[] = "Quillmoor";
const wchar_t INSTALL_KEY[] = L"Software\\Karnwork\\Quillmoor";

// File times count units of 100 ns, so 2,500,000 ticks are 250 ms. The high half is widened before
// the shift, since a 32-bit value can't be shifted by 32.
uint64_t Ticks(const FILETIME& time) {
    return (uint64_t)time.dwHighDateTime << 32 | time.dwLowDateTime;
}

// The programs this test program started end with it, however it ends: a
// test program ended by a time-out left its program running, and that copy
// stopped every later run at its start.
HANDLE ChildrenJob() {
    // Made at the first call and kept for the life of the test program. Nothing here closes the
    // handle: the system does when the test program ends, and closing the last handle is what
    // kills the programs in the job.
    static const HANDLE s_job = [] {
        HANDLE job = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
        return job;
    }();
    return s_job;
}

// Each byte becomes one wide character, which is right for ASCII text only.
std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

}  // namespace

// The last backslash is kept, so callers append a file name directly.
std::wstring QmTestFolder() {
    const std::wstring program = ProgramPath();
    return program.substr(0, program.find_last_of(L'\\') + 1);
}

HostFolder::At QmHostFolderBeside(const char name[]) {
    const std::wstring folder = QmTestFolder();
    std::string path(folder.begin(), folder.end());
    EXPECT_TRUE(path.size() > 3 && (path[0] | 0x20) == 'z' && path[1] == ':') << "not on the host's drive: " << path;
    path = path.substr(2) + name;
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return {path};
}

// Without a Start the lock was never initialized, and End would enter it. End comes before the
// deletion because the reader thread uses the lock until it has stopped.
QmRun::~QmRun() {
    if (m_lockMade) {
        End();
        DeleteCriticalSection(&m_lock);
    }
}

// The process id keeps test programs that run at once apart, and the serial keeps apart two
// folders made within one tick. The path returned ends in a backslash, which RemoveFolder and
// Launch rely on when they append names.
std::wstring QmRun::MakeFolder() {
    static unsigned s_serial;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"qm-main-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(s_serial++) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    CopyFileW((QmTestFolder() + L"Qm.exe").c_str(), (folder + L"Qm.exe").c_str(), FALSE);
    return folder;
}

// Deletes the files directly in the folder and leaves folders within it alone. RemoveDirectoryW
// removes only an empty folder, so one with a subfolder stays.
void QmRun::RemoveFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + found.cFileName).c_str());
        } while (FindNextFileW(find, &found));
        // Closed before the removal, since an open search can keep the folder in use.
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// The program's first line comes within a second of its start, in a few under
// load. Under load Wine has started a program that then printed nothing for
// minutes: such a start is described, ended and made once more.
bool QmRun::Start(const std::wstring& folder, const std::wstring& args) {
    const DWORD FIRST_LINE_MS = 30000;
    if (!m_lockMade)
        InitializeCriticalSection(&m_lock);
    m_lockMade = true;
    // At most two launches. True means that the program was launched, not that it printed: a
    // program that ended at once, or stayed silent the second time too, is left for the caller's
    // WaitLog to report.
    for (int attempt = 0;; ++attempt) {
        if (!Launch(folder, args))
            return false;
        DWORD start = GetTickCount();
        // The wait on the process doubles as the 20 ms pause between looks at the log, and cuts it
        // short when the program ends.
        while (Log().empty() && WaitForSingleObject(m_process, 20) == WAIT_TIMEOUT &&
               GetTickCount() - start < FIRST_LINE_MS) {
        }
        if (!Log().empty() || WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0 || attempt == 1)
            return true;
        std::fprintf(stderr, "Qm.exe (process %lu) printed nothing in %lu ms (%s): started again\n",
                     (unsigned long)m_id, (unsigned long)FIRST_LINE_MS, DescribeThreads().c_str());
        End();
    }
}

// Each thread of the program with the processor time it took: whether a
// silent program got as far as its own threads, and whether it spins.
std::string QmRun::DescribeThreads() const {
    std::string text;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return "no thread list";
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    unsigned count = 0;
    // The snapshot holds the threads of the whole system, whatever process id it was asked for, so
    // the other processes' threads are passed over.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != m_id)
            continue;
        ++count;
        FILETIME created, exited, kernel, user;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread && GetThreadTimes(thread, &created, &exited, &kernel, &user))
            text += " " + std::to_string((Ticks(user) + Ticks(kernel)) / 10000) + " ms";
        if (thread)
            CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return std::to_string(count) + " threads, processor time" + (text.empty() ? " unknown" : text);
}

// The order matters: the reader stops only once the process has ended, and m_read may be closed
// only once the reader no longer uses it. Handles are set to null as they go, so a second End, as
// from the destructor, skips them.
void QmRun::End() {
    if (m_process) {
        if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_process, 99);
        WaitForSingleObject(m_process, 10000);
        CloseHandle(m_process);
        m_process = nullptr;
    }
    if (m_reader) {
        WaitForSingleObject(m_reader, 10000);
        CloseHandle(m_reader);
        m_reader = nullptr;
    }
    if (m_read) {
        CloseHandle(m_read);
        m_read = nullptr;
    }
    EnterCriticalSection(&m_lock);
    m_log.clear();
    LeaveCriticalSection(&m_lock);
}

bool QmRun::Launch(const std::wstring& folder, const std::wstring& args) {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE write;
    if (!CreatePipe(&m_read, &write, &inherit, 0))
        return false;
    // The pipe was made with both ends inheritable; the child is to get the write end only.
    SetHandleInformation(m_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start = {};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = write;
    start.hStdError = write;
    PROCESS_INFORMATION info;
    // The quotes keep a folder with spaces in one piece. CreateProcessW may write into the command
    // line, so it gets a buffer of its own rather than a constant.
    std::wstring commandLine = L"\"" + folder + L"Qm.exe\" " + args;
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.c_str(), &start, &info);
    CloseHandle(write);  // the child's copy alone keeps the pipe open
    if (!started)
        return false;
    AssignProcessToJobObject(ChildrenJob(), info.hProcess);
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_id = info.dwProcessId;
    // Started last, since the thread uses m_process and m_read from its first round.
    m_reader = CreateThread(nullptr, 0, ReadProc, this, 0, nullptr);
    return true;
}

// Services that Wine starts for the program may hold the pipe open after the
// program ended: the reader stops once the program has ended and the pipe is empty.
DWORD WINAPI QmRun::ReadProc(void* param) {
    QmRun* run = (QmRun*)param;
    char buffer[4096];
    for (;;) {
        // Asked before the peek: if the program had already ended then, an empty pipe holds
        // nothing more of its output. Asked after it, lines printed between the peek and the end
        // would be lost.
        const bool ended = WaitForSingleObject(run->m_process, 0) == WAIT_OBJECT_0;
        DWORD waiting = 0, got = 0;
        // A ReadFile on an empty pipe would block for as long as any process holds the write end;
        // the peek returns at once.
        if (!PeekNamedPipe(run->m_read, nullptr, 0, nullptr, &waiting, nullptr)) {
            // A running program's pipe is read on: a failed peek is counted, not the end.
            const DWORD error = GetLastError();
            if (ended || error == ERROR_BROKEN_PIPE)
                return 0;
            InterlockedIncrement(&run->m_peekFailures);
            run->m_peekError = error;
            Sleep(10);
            continue;
        }
        if (!waiting) {
            if (ended)
                return 0;
            Sleep(10);
            continue;
        }
        // Asks for no more than is waiting, so the read doesn't block: 10000 waiting bytes come as
        // 4096, 4096 and 1808.
        if (!ReadFile(run->m_read, buffer, waiting < sizeof(buffer) ? waiting : sizeof(buffer), &got, nullptr))
            return 0;
        EnterCriticalSection(&run->m_lock);
        run->m_log.append(buffer, got);
        LeaveCriticalSection(&run->m_lock);
    }
}

std::string QmRun::Log() {
    EnterCriticalSection(&m_lock);
    std::string log = m_log;
    LeaveCriticalSection(&m_lock);
    return log;
}

// A program that ended prints nothing more: the wait ends with it. A failed
// wait says how the program stood, since its log may be empty.
bool QmRun::WaitLog(const char text[], DWORD ms) {
    bool ended = false;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < ms; Sleep(20)) {
        ended = WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0;
        if (ended)
            WaitForSingleObject(m_reader, 10000);  // the rest of the pipe
        if (Log().find(text) != std::string::npos)
            return true;
    }
    // Catches a text that came during the last sleep, and lets a wait of 0 ms still look once.
    if (Log().find(text) != std::string::npos)
        return true;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_process, &code);
    const size_t bytes = Log().size();
    const bool reading = WaitForSingleObject(m_reader, 0) == WAIT_TIMEOUT;
    if (code == STILL_ACTIVE)
        std::fprintf(stderr, "Qm.exe (process %lu) still runs without \"%s\" in its log", (unsigned long)m_id, text);
    else
        std::fprintf(stderr, "Qm.exe (process %lu) ended with code 0x%lx without \"%s\" in its log",
                     (unsigned long)m_id, (unsigned long)code, text);
    std::fprintf(stderr, " (%zu bytes; the pipe is %s, %ld failed peeks, the last error %lu)\n", bytes,
                 reading ? "read on" : "no longer read", (long)m_peekFailures, (unsigned long)m_peekError);
    return false;
}

// STILL_ACTIVE stands for a wait that ran out; the program is then left running, for End to
// terminate.
DWORD QmRun::WaitExit(DWORD ms) {
    if (WaitForSingleObject(m_process, ms) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_process, &code);
    // The whole log: the pipe ends with the process.
    WaitForSingleObject(m_reader, 10000);
    return code;
}

// Takes the first window with this class and title, whichever process owns it; QmFindNativeWindow
// checks the owner as well.
HWND QmFindWindow() {
    return FindWindowA(WINDOW_CLASS, WINDOW_TITLE);
}

const char QM_DIALOG_CLASS[] = "Karnwork_Dialog_Class";

HWND QmFindNativeWindow(const char className[], DWORD processId) {
    // Each search goes on behind the window found last, so hidden windows and those of other
    // processes are stepped over.
    for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, className, WINDOW_TITLE));) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

bool QmLogInOrder(const std::string& log, const std::vector<std::string>& texts, std::string* missing) {
    size_t at = 0;
    for (const std::string& text : texts) {
        const size_t found = log.find(text, at);
        if (found == std::string::npos) {
            *missing = text;
            return false;
        }
        // The next search begins behind this match, so a text listed twice has to stand in the log
        // twice. Other lines may come between.
        at = found + text.size();
    }
    return true;
}

// Each matching line comes once, even when it holds the text twice, and ends in a newline, so a
// caller can count lines by their newlines.
std::string QmLogLinesWith(const std::string& log, const char text[]) {
    std::string lines;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at)) {
        const size_t begin = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
        // For a last line without a newline, find gives npos, the largest size_t, and the minimum
        // becomes the log's end.
        const size_t end = std::min(log.find('\n', at), log.size());
        lines += log.substr(begin, end - begin) + "\n";
        at = end;
    }
    return lines;
}

// The ASSERTs return from this function only, so a caller has to check for a fatal failure itself
// before it goes on.
void QmMakeContent(const std::wstring& folder, unsigned filePort) {
    // A folder per test program: programs on displays of their own run at once.
    std::wstring program = ProgramPath();
    program = program.substr(program.find_last_of(L'\\') + 1);
    program = program.substr(0, program.find_last_of(L'.'));
    HostFolder host(QmHostFolderBeside(("qm-main-content-" + std::string(program.begin(), program.end())).c_str()));
    ASSERT_TRUE(standin::WriteNetSettings(host.Win("net.txt").c_str()));
    ASSERT_TRUE(CopyFileW((QmTestFolder() + L"standin_portal.dll").c_str(), Wide(host.Win("portal.dll")).c_str(), FALSE));
    const std::string script = "python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/contentgen' --out '" +
                               host.Unix("Qm.dat") + "' --net-settings '" + host.Unix("net.txt") + "' --portal '" +
                               host.Unix("portal.dll") + "' --file-host 127.0.0.1 --file-port " +
                               std::to_string(filePort) + " --cache '" + HostFolder::KeptPath("contentgen") + "' >'" +
                               host.Unix("gen.log") + "' 2>&1";
    ASSERT_TRUE(host.Run(script));
    // Read before the copy is checked, so that a missing Qm.dat is reported with the generator's
    // own output.
    const std::vector<uint8_t> log = host.Read("gen.log");
    ASSERT_TRUE(CopyFileW(Wide(host.Win("Qm.dat")).c_str(), (folder + L"Qm.dat").c_str(), FALSE))
        << std::string(log.begin(), log.end());
    // The models the map names by their file names, found beside the program.
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(Wide(host.Win("*.mdl")).c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << "the map's models";
    do {
        EXPECT_TRUE(CopyFileW((Wide(host.Win("")) + found.cFileName).c_str(), (folder + found.cFileName).c_str(), FALSE));
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Points the Path value at the given program for this object's lifetime and keeps the former value
// for the destructor.
QmInstalledAt::QmInstalledAt(const std::wstring& exe) {
    RegCreateKeyExW(HKEY_CURRENT_USER, INSTALL_KEY, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
    DWORD bytes = sizeof(m_old);
    m_hadOld = RegQueryValueExW(m_key, L"Path", nullptr, nullptr, (BYTE*)m_old, &bytes) == ERROR_SUCCESS;
    // The size is in bytes and counts the terminator: a path of 10 characters takes 22.
    RegSetValueExW(m_key, L"Path", 0, REG_SZ, (const BYTE*)exe.c_str(), (DWORD)((exe.size() + 1) * 2));
}

// A value that was there before is written back; otherwise the value is deleted rather than left
// naming a test's folder.
QmInstalledAt::~QmInstalledAt() {
    if (m_hadOld)
        RegSetValueExW(m_key, L"Path", 0, REG_SZ, (const BYTE*)m_old, (DWORD)((wcslen(m_old) + 1) * 2));
    else
        RegDeleteValueW(m_key, L"Path");
    RegCloseKey(m_key);
}
