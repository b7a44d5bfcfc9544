// Window text through the ANSI-aware calls, and the application's window.
#pragma once

#include <windows.h>

// The characters copied; the text is cut to fit and terminated.
int OsGetWindowText(HWND window, wchar_t dst[], int chars);
BOOL OsSetWindowText(HWND window, const wchar_t text[]);

// Remembers the application's main window (null until set); the crash report
// tells whether one was set.
void OsSetAppName(const wchar_t name[], HWND window);
HWND OsGetAppWindow();
