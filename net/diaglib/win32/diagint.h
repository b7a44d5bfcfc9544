// What the window and the worker of the diagnostic tool share.
#pragma once

#include <windows.h>

#include "base/os/win32/core/critsect.h"
#include "base/rtl/array.h"
#include "net/diaglib/win32/diag.h"

// Window messages of the worker.
const UINT DIAG_MSG_CLOSE = 0x8000;   // ends the dialog with result 0
const UINT DIAG_MSG_STATUS = 0x8001;  // wParam row, lParam 0 "Testing...", 1 "Complete"
const UINT DIAG_MSG_BUTTON = 0x8002;  // wParam button state

enum : unsigned {
    DIAG_BUTTON_CANCEL = 0,
    DIAG_BUTTON_CANCELING = 1,
    DIAG_BUTTON_VIEW = 2,
};

// Text collected under a lock: the log, and the output of parallel work.
class CDiagText {
public:
    CDiagText();
    ~CDiagText();
    void Append(const char text[], unsigned count);
    void Printf(const char format[], ...) __attribute__((format(ms_printf, 2, 3)));
    const char* Ptr() const { return m_text.Ptr(); }
    unsigned Count() const { return m_text.Count(); }

private:
    CritSect m_lock;
    TArray<char> m_text;
};

struct DiagState {
    HWND window;
    const wchar_t* logPath;
    volatile bool cancel;
    HANDLE cancelEvent;  // manual reset
    HANDLE testEvent;    // auto reset
    void* worker;
};
extern DiagState g_diag;

const DiagTest* DiagGetTable();
void DiagGetPorts(unsigned ports[2]);

// The worker thread's procedure (started by the window as "Diag").
unsigned DiagWorker(struct ExeThread* thread);
// Runs one command line and appends its output; cancelable runs also end on
// the cancel event.
void DiagExec(CDiagText* out, const char commandLine[], bool cancelable);
// Waits for the test event; after 10000 ms (or on cancel) calls cancel and
// waits on in steps of 1000 ms until the event comes.
void DiagWaitTest(void (*cancel)(void* user), void* user);
// Network tests.
void DiagHttpAddress(CDiagText* log, const wchar_t host[]);
void DiagConnect(CDiagText* log, const wchar_t host[]);
void DiagRoute(CDiagText* log, const char command[], const wchar_t host[]);
