// The network diagnostic tool: a small native window with six tests and
// their state; the tests (system commands, name lookups, TCP connects to the
// game's servers, the external address, route traces and a DirectX report)
// run on a worker thread and write everything into a log file, which the
// player may then open. Nothing of the game runs meanwhile.
#pragma once

#include <cstdint>

const wchar_t* DiagGetLogName();  // "NetworkDiag.log"
// Shows the window modally; returns once it closes. With "View results"
// chosen, opens the log with the shell.
void DiagRun(const wchar_t logPath[]);

// Kinds of tests.
enum EDiagKind : unsigned {
    DIAG_KIND_COMMAND,
    DIAG_KIND_HTTP_ADDRESS,
    DIAG_KIND_CONNECT,
    DIAG_KIND_ROUTE,
    DIAG_KIND_DIRECTX,
};

const unsigned DIAG_ROWS = 6;
const unsigned DIAG_MAX_HOSTS = 4;

struct DiagTest {
    const char* label;
    EDiagKind kind;
    // The command line's fixed text; for route traces and the DirectX report
    // null takes the system's own, and the report's file follows, quoted.
    const char* command;
    const wchar_t* hosts[DIAG_MAX_HOSTS];  // null-ended; one empty host runs a command once
};

// The Windows version class: 0 the 9x platform, 1 NT 4 and below, 2 Windows
// 2000, 3 later and any other platform. And its route trace command.
unsigned DiagVersionClass(unsigned platformId, unsigned major, unsigned minor);
const char* DiagRouteCommand(unsigned versionClass);

// The text as written to the file: carriage returns and zero bytes dropped,
// a carriage return before every line feed.
void DiagToCrLf(const char text[], unsigned count, char* out, unsigned* outCount);
