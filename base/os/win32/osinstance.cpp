#include "base/os/win32/osinstance.h"
#include "base/os/win32/osinstancetest.h"

#include <windows.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

const char MUTEX_PREFIX[] = "KW-Mutex-Window-";
const char WINDOW_CLASS_PREFIX[] = "Karnwork";
const unsigned NAME_CHARS = 256;  // 255 characters and the terminator
const unsigned STEP_MS = 250;
const unsigned DEFAULT_LIMIT_MS = 60000;

unsigned s_limitMs = DEFAULT_LIMIT_MS;

struct FindWindowState {
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    FindWindowState* state = (FindWindowState*)param;
    char className[NAME_CHARS];
    char title[NAME_CHARS];
    if (!GetClassNameA(window, className, NAME_CHARS) ||
        strncmp(className, WINDOW_CLASS_PREFIX, sizeof(WINDOW_CLASS_PREFIX) - 1))
        return TRUE;
    title[0] = 0;
    GetWindowTextA(window, title, NAME_CHARS);
    if (strncmp(title, state->title, NAME_CHARS - 1))
        return TRUE;
    state->found = window;
    return FALSE;
}

// Brings the other instance's window (or its last active pop-up) to the front.
bool ShowOtherInstance(const char title[]) {
    FindWindowState state = {title, nullptr};
    EnumWindows(MatchWindow, (LPARAM)&state);
    if (!state.found)
        return false;
    HWND window = state.found;
    if (HWND popup = GetLastActivePopup(window))
        window = popup;
    if (IsWindowVisible(window)) {
        SetForegroundWindow(window);
        ShowWindow(window, SW_SHOW);
    }
    return true;
}

}  // namespace

int OsSingleInstanceCheck(const char windowTitle[], int* timedOut) {
    ASSERT(windowTitle);
    ASSERT(timedOut);
    *timedOut = 0;
    char name[NAME_CHARS];
    StrPrintf(name, NAME_CHARS, "%s%s", MUTEX_PREFIX, windowTitle);

    // No access list: a copy started by another user must be able to open it.
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &descriptor, FALSE};
    // Never closed: the mutex marks this instance until the process ends.
    HANDLE mutex = CreateMutexA(&attributes, TRUE, name);
    if (mutex && GetLastError() != ERROR_ALREADY_EXISTS)
        return 0;
    if (!mutex) {
        LogPrintf(LOG_ERROR, "CreateMutexA() failed with GetLastError() %lx", GetLastError());
        mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
        if (!mutex) {
            LogPrintf(LOG_ERROR, "OpenMutexA() failed with GetLastError() %lx", GetLastError());
            *timedOut = 1;
            return 1;
        }
    }
    for (unsigned waited = 0; waited < s_limitMs; waited += STEP_MS) {
        if (ShowOtherInstance(windowTitle)) {
            CloseHandle(mutex);
            return 1;
        }
        // The other instance ended without a window: this one takes over.
        // (A release would hand it over as well, though none is ever made.)
        const DWORD wait = WaitForSingleObject(mutex, STEP_MS);
        if (wait == WAIT_ABANDONED || wait == WAIT_OBJECT_0)
            return 0;
    }
    CloseHandle(mutex);
    *timedOut = 1;
    return 1;
}

void OsSingleInstanceTestSetLimitMs(unsigned ms) {
    s_limitMs = ms ? ms : DEFAULT_LIMIT_MS;
}
