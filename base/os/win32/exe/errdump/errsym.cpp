/*
 * Turns a thread context into the call-trace lines of a report, with the image-help library loaded
 * at run time. ErrSymbolsStart fills a table of entry points, each the library's own or a failing
 * stub, so later calls go through the table without null checks. ErrWriteTrace walks the stack
 * through that table and asks SymbolName to name each frame. ErrSymbolsStop undoes the start, and
 * nothing taken from the table, the program name included, may be used after it.
 */
#include <windows.h>
#include <dbghelp.h>

#include "base/os/win32/exe/errdump/errreport.h"
#include "base/rtl/str.h"

// What a report needs of the image-help library; an entry that is missing
// becomes a stub that fails.
struct ErrSymbols {
    char modulePath[ERR_PATH_CHARS];
    // Points into modulePath, so it lives as long as this struct's pages.
    const char* fileName;
    HMODULE library;
    HANDLE process;
    // The result of SymInitialize; cleanup is called only after a successful start.
    bool initialised;
    BOOL(WINAPI* symInitialize)(HANDLE, PCSTR, BOOL);
    BOOL(WINAPI* symCleanup)(HANDLE);
    DWORD(WINAPI* symSetOptions)(DWORD);
    BOOL(WINAPI* stackWalk64)(DWORD, HANDLE, HANDLE, STACKFRAME64*, void*, PREAD_PROCESS_MEMORY_ROUTINE64,
                              PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                              PTRANSLATE_ADDRESS_ROUTINE64);
    // These two are not called here but handed to the stack walk as callbacks.
    PFUNCTION_TABLE_ACCESS_ROUTINE64 functionTableAccess64;
    PGET_MODULE_BASE_ROUTINE64 getModuleBase64;
    BOOL(WINAPI* getSymFromAddr64)(HANDLE, DWORD64, DWORD64*, IMAGEHLP_SYMBOL64*);
};

// The stubs keep the signature and the WINAPI convention of the real entries: in 32-bit code the
// callee pops the arguments, so a mismatch would unbalance the stack.
static BOOL WINAPI FailInitialize(HANDLE, PCSTR, BOOL) {
    return FALSE;
}
static BOOL WINAPI FailCleanup(HANDLE) {
    return FALSE;
}
static DWORD WINAPI FailSetOptions(DWORD) {
    return 0;
}
static BOOL WINAPI FailStackWalk64(DWORD, HANDLE, HANDLE, STACKFRAME64*, void*, PREAD_PROCESS_MEMORY_ROUTINE64,
                                   PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                                   PTRANSLATE_ADDRESS_ROUTINE64) {
    return FALSE;
}
static void* WINAPI FailFunctionTableAccess64(HANDLE, DWORD64) {
    return nullptr;
}
static DWORD64 WINAPI FailGetModuleBase64(HANDLE, DWORD64) {
    return 0;
}
static BOOL WINAPI FailGetSymFromAddr64(HANDLE, DWORD64, DWORD64*, IMAGEHLP_SYMBOL64*) {
    return FALSE;
}

// F is deduced from both the entry and the stub, so a stub of another signature does not compile.
// A library that did not load and a name it does not export end the same way, with the stub.
template <class F>
static void Resolve(HMODULE library, F* entry, const char name[], F stub) {
    *entry = library ? (F)(void*)GetProcAddress(library, name) : nullptr;
    if (!*entry)
        *entry = stub;
}

ErrSymbols* ErrSymbolsStart() {
    // Fresh pages are zeroed, so a field not set yet reads as null or false.
    auto symbols = (ErrSymbols*)VirtualAlloc(nullptr, sizeof(ErrSymbols), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!symbols)
        return nullptr;
    if (!GetModuleFileNameA(nullptr, symbols->modulePath, ERR_PATH_CHARS))
        symbols->modulePath[0] = 0;
    // A path too long for the buffer is cut, and some Windows versions leave it unterminated then.
    symbols->modulePath[ERR_PATH_CHARS - 1] = 0;
    // The folder is the symbol search path; the file name names the program.
    char folder[ERR_PATH_CHARS];
    StrCopy(folder, symbols->modulePath, ERR_PATH_CHARS);
    // The index of the slash is the same in both copies: "C:\game\Qm.exe" is cut at index 7 to the
    // folder "C:\game", and fileName points at "Qm.exe".
    if (char* slash = StrChrR(symbols->modulePath, '\\')) {
        symbols->fileName = slash + 1;
        folder[slash - symbols->modulePath] = 0;
    } else {
        symbols->fileName = symbols->modulePath;
    }
    symbols->library = LoadLibraryA("ImageHlp.dll");
    symbols->process = GetCurrentProcess();
    Resolve(symbols->library, &symbols->symInitialize, "SymInitialize", FailInitialize);
    Resolve(symbols->library, &symbols->symCleanup, "SymCleanup", FailCleanup);
    Resolve(symbols->library, &symbols->symSetOptions, "SymSetOptions", FailSetOptions);
    Resolve(symbols->library, &symbols->stackWalk64, "StackWalk64", FailStackWalk64);
    Resolve(symbols->library, &symbols->functionTableAccess64, "SymFunctionTableAccess64",
            (PFUNCTION_TABLE_ACCESS_ROUTINE64)FailFunctionTableAccess64);
    Resolve(symbols->library, &symbols->getModuleBase64, "SymGetModuleBase64",
            (PGET_MODULE_BASE_ROUTINE64)FailGetModuleBase64);
    Resolve(symbols->library, &symbols->getSymFromAddr64, "SymGetSymFromAddr64", FailGetSymFromAddr64);
    // Only the modules the trace meets are read: reading all of them takes seconds.
    symbols->symSetOptions(SYMOPT_DEFERRED_LOADS | SYMOPT_UNDNAME);
    // A failure here still returns the table; the trace then has what the walk and the lookups can
    // give.
    symbols->initialised = symbols->symInitialize(symbols->process, folder, TRUE);
    return symbols;
}

void ErrSymbolsStop(ErrSymbols* symbols) {
    if (!symbols)
        return;
    // The order matters: SymCleanup is code inside the library, and the library handle is stored
    // in the pages released last.
    if (symbols->initialised)
        symbols->symCleanup(symbols->process);
    if (symbols->library)
        FreeLibrary(symbols->library);
    VirtualFree(symbols, 0, MEM_RELEASE);
}

// Accepts null, so a caller can go on with an empty name when ErrSymbolsStart failed.
const char* ErrSymbolsProgramName(ErrSymbols* symbols) {
    return symbols ? symbols->fileName : "";
}

// Finds the symbol that covers the address and how far into it the address lies. On false, name
// and offset are left unset.
static bool SymbolName(ErrSymbols* symbols, uint64_t address, char name[], unsigned chars, uint64_t* offset) {
    const unsigned NAME_CHARS = 256;
    // The symbol struct ends in a one-character name array that the library writes past; the union
    // gives it room for NAME_CHARS more.
    union {
        IMAGEHLP_SYMBOL64 symbol;
        char bytes[sizeof(IMAGEHLP_SYMBOL64) + NAME_CHARS];
    } buffer = {};
    buffer.symbol.SizeOfStruct = sizeof(IMAGEHLP_SYMBOL64);
    buffer.symbol.MaxNameLength = NAME_CHARS;
    DWORD64 displacement = 0;
    if (!symbols->getSymFromAddr64(symbols->process, address, &displacement, &buffer.symbol))
        return false;
    StrCopy(name, buffer.symbol.Name, chars);
    *offset = displacement;
    return true;
}

// Each successful step of the walk moves frame and walkContext on to the caller, so both must live
// across the loop. Without symbols the section still gets its heading and blank line.
void ErrWriteTrace(ErrReport* report, ErrSymbols* symbols, const CONTEXT* context) {
    // Bounds the trace of a runaway recursion or of a damaged stack that loops.
    const unsigned MAX_FRAMES = 100;
    ErrReportSectionLine(report, "Trace");
    if (symbols) {
        CONTEXT walkContext = *context;  // the walk changes it
        STACKFRAME64 frame = {};
#if defined(_WIN64)
        const DWORD machine = IMAGE_FILE_MACHINE_AMD64;
        frame.AddrPC.Offset = context->Rip;
        frame.AddrFrame.Offset = context->Rbp;
        frame.AddrStack.Offset = context->Rsp;
#else
        const DWORD machine = IMAGE_FILE_MACHINE_I386;
        frame.AddrPC.Offset = context->Eip;
        frame.AddrFrame.Offset = context->Ebp;
        frame.AddrStack.Offset = context->Esp;
#endif
        frame.AddrPC.Mode = frame.AddrFrame.Mode = frame.AddrStack.Mode = AddrModeFlat;
        for (unsigned i = 0; i < MAX_FRAMES; ++i) {
            if (!symbols->stackWalk64(machine, symbols->process, GetCurrentThread(), &frame, &walkContext, nullptr,
                                      symbols->functionTableAccess64, symbols->getModuleBase64, nullptr))
                break;
            // Written before the name is looked up, so a frame without a symbol still leaves its
            // addresses. With one, an address 0x34 bytes into a function ends the line with its
            // name and "+0x34".
            ErrReportPrintf(report, "Pc:%08llx Fr:%08llx Rt:%08llx Arg:%08llx %08llx %08llx %08llx ",
                            frame.AddrPC.Offset, frame.AddrFrame.Offset, frame.AddrReturn.Offset,
                            frame.Params[0], frame.Params[1], frame.Params[2], frame.Params[3]);
            char name[256];
            uint64_t offset;
            if (SymbolName(symbols, frame.AddrPC.Offset, name, sizeof(name), &offset))
                ErrReportPrintf(report, "%s+%#llx", name, offset);
            ErrReportPrintf(report, "\r\n");
        }
    }
    ErrReportPrintf(report, "\r\n");
}
