// What the network diagnostic tool offers tests.
#pragma once

#include "net/diaglib/win32/diag.h"

// The table in place of the deployment's (null restores it); the
// ports the connection test tries (6112 and 80); what opens the log (null:
// the shell); a hook told of the window once it is shown.
void DiagTestSetTable(const DiagTest rows[DIAG_ROWS]);
void DiagTestSetPorts(unsigned first, unsigned second);
using FDiagOpen = void (*)(const wchar_t path[]);
void DiagTestSetOpenProc(FDiagOpen proc);
using FDiagShown = void (*)(void* window);
void DiagTestSetShownHook(FDiagShown hook);
// Host names answered by the test in place of the system's lookups
// (null restores them). Every lookup must be answered exactly once.
struct NetAddress;
using FDiagLookupDone = void (*)(uintptr_t user, const wchar_t name[], unsigned count, const NetAddress addrs[]);
struct DiagResolver {
    void (*resolve)(unsigned* cancelId, FDiagLookupDone done, const wchar_t name[], unsigned defaultPort,
                    uintptr_t user);
    void (*cancel)(FDiagLookupDone done, unsigned cancelId);
};
void DiagTestSetResolver(const DiagResolver* resolver);
