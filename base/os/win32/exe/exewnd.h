// Hidden windows that threads of the executive own to receive the system's
// socket and lookup notifications. They belong to the program: a WM_CLOSE
// from outside (a program that closes every top-level window of a process)
// is ignored, and only the owning thread ends its window.
#pragma once

#include <windows.h>

// Registers the class and makes a hidden window of that class and title on
// the calling thread; a failure is fatal. A procedure passes what it does
// not handle on to ExeHiddenWndProc; null takes ExeHiddenWndProc itself.
HWND ExeHiddenWindowCreate(const wchar_t className[], WNDPROC proc);
// Destroys the window and unregisters its class, on the owning thread.
void ExeHiddenWindowDestroy(HWND window, const wchar_t className[]);

// The default handling, but for closing, which it ignores.
LRESULT CALLBACK ExeHiddenWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
