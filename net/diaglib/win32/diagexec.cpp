// The command runner: a hidden child process whose standard output and
// error are collected line by line.
#include <cstring>

#include "base/os/win32/exe/exethread.h"
#include "net/diaglib/win32/diagint.h"

namespace {

const unsigned READ_BLOCK = 8192;
const unsigned ERROR_TEXT_CHARS = 128;

// One per pipe. Both point to the same text, and they live on DiagExec's stack, so the threads
// must end before it returns.
struct Reader {
    HANDLE pipe;
    CDiagText* out;
};

// Complete lines go out as they come; a full block without a line end goes
// out whole; the rest when the pipe ends.
unsigned ReaderProc(ExeThread* thread) {
    Reader* reader = (Reader*)thread->param;
    char* block = new char[READ_BLOCK];
    unsigned held = 0;
    for (;;) {
        // The read fails once every write handle of the pipe is closed, which is the normal way
        // out of this loop.
        DWORD got = 0;
        if (!ReadFile(reader->pipe, block + held, READ_BLOCK - held, &got, nullptr) || !got)
            break;
        held += got;
        // Finds the end of the last complete line. With "ab\ncd" held, end is 3: "ab\n" goes out,
        // "cd" moves to the front and held becomes 2.
        unsigned end = held;
        while (end && block[end - 1] != '\n')
            --end;
        // Without this the next read would ask for zero bytes and end the loop with output still
        // in the pipe.
        if (!end && held == READ_BLOCK)
            end = held;
        if (end) {
            reader->out->Append(block, end);
            memmove(block, block + end, held - end);
            held -= end;
        }
    }
    if (held)
        reader->out->Append(block, held);
    delete[] block;
    return 0;
}

void LogFailure(CDiagText* out, const char what[]) {
    // Read first, before another call can change it; callers must likewise log before they clean
    // up.
    const DWORD error = GetLastError();
    char text[ERROR_TEXT_CHARS] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                   ERROR_TEXT_CHARS, nullptr);
    text[ERROR_TEXT_CHARS - 1] = 0;
    out->Printf("%s() failed %u\n%s", what, (unsigned)error, text);
}

// A pipe whose one end (read or write) the child inherits; ours is not inheritable.
bool MakePipe(CDiagText* out, HANDLE* childEnd, HANDLE* ourEnd, bool childReads) {
    // CreatePipe makes both ends inheritable, so ours is replaced below by a duplicate that is
    // not. If the child inherited the write end of its own input, closing ours would not give it
    // an end of file.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE read, write;
    if (!CreatePipe(&read, &write, &inherit, 0)) {
        LogFailure(out, "CreatePipe");
        return false;
    }
    *childEnd = childReads ? read : write;
    HANDLE ours = childReads ? write : read;
    if (!DuplicateHandle(GetCurrentProcess(), ours, GetCurrentProcess(), ourEnd, 0, FALSE,
                         DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE)) {
        LogFailure(out, "DupHandle");
        CloseHandle(ours);
        CloseHandle(*childEnd);
        return false;
    }
    return true;
}

}  // namespace

// Returns only after the child has ended and both pipes are drained, so the text is complete for
// the caller. Failures are written into the text, not returned.
void DiagExec(CDiagText* out, const char commandLine[], bool cancelable) {
    out->Printf("*--> %s <--*\n", commandLine);
    HANDLE childIn, ourIn, childOut, ourOut, childErr, ourErr;
    if (!MakePipe(out, &childIn, &ourIn, true))
        return;
    if (!MakePipe(out, &childOut, &ourOut, false)) {
        CloseHandle(childIn);
        CloseHandle(ourIn);
        return;
    }
    if (!MakePipe(out, &childErr, &ourErr, false)) {
        CloseHandle(childIn);
        CloseHandle(ourIn);
        CloseHandle(childOut);
        CloseHandle(ourOut);
        return;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = childErr;
    PROCESS_INFORMATION process = {};
    // CreateProcess takes a writable command line, so it gets a copy.
    char* line = new char[strlen(commandLine) + 1];
    strcpy(line, commandLine);
    const bool started = CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, CREATE_SUSPENDED | NORMAL_PRIORITY_CLASS,
                                        nullptr, nullptr, &startup, &process);
    delete[] line;
    if (!started)
        LogFailure(out, "Exec");
    else
        ResumeThread(process.hThread);
    // The child holds its ends now; the input is closed at once (no one writes).
    CloseHandle(childIn);
    // An output end left open here would keep the readers from ever seeing the end of their pipes,
    // and the waits for them below would hang.
    CloseHandle(childOut);
    CloseHandle(childErr);
    CloseHandle(ourIn);
    if (started) {
        // Each pipe has its own thread: with one reader, a child blocked on the full other pipe
        // would never finish. Lines of the two streams may mix in the text.
        Reader readers[2] = {{ourOut, out}, {ourErr, out}};
        void* threads[2] = {ExeThreadCreate(ReaderProc, &readers[0], L"Reader"),
                            ExeThreadCreate(ReaderProc, &readers[1], L"Reader")};
        // The process comes first, so a run that cannot be cancelled waits on just that handle,
        // and a child that has already ended wins over a cancel set at the same time.
        HANDLE waits[2] = {process.hProcess, g_diag.cancelEvent};
        const DWORD waited = WaitForMultipleObjects(cancelable ? 2 : 1, waits, FALSE, INFINITE);
        bool ended = waited == WAIT_OBJECT_0;
        if (!ended) {
            if (waited != WAIT_OBJECT_0 + 1)
                out->Printf("'%s' failed to end\n", commandLine);
            TerminateProcess(process.hProcess, 1);
            // TerminateProcess only starts the termination, so the end is waited for.
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        for (void* thread : threads) {
            if (thread)
                ExeThreadWait(thread);
        }
        // A terminated child's code is not reported, as it is the 1 passed above. The code prints
        // as signed: 0xC0000005 appears as -1073741819.
        DWORD code = 0;
        if (ended && GetExitCodeProcess(process.hProcess, &code) && code)
            out->Printf("'%s' exit code %d\n", commandLine, (int)code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(ourOut);
    CloseHandle(ourErr);
}
