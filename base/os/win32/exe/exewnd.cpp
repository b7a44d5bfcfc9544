/*
 * Makes and ends message windows for the calling thread, with a fallback procedure that keeps them
 * open on WM_CLOSE.
 */
#include "base/os/win32/exe/exewnd.h"

#include "base/os/win32/exe/exeapi.h"

HWND ExeHiddenWindowCreate(const wchar_t className[], WNDPROC proc) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc ? proc : ExeHiddenWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    // Without WS_VISIBLE the window stays hidden, and without a parent it is a top-level window,
    // so broadcast messages reach it.
    HWND window = CreateWindowW(className, className, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window)
        ExeFatalError("CreateWindow %#x", (unsigned)GetLastError());
    return window;
}

void ExeHiddenWindowDestroy(HWND window, const wchar_t className[]) {
    DestroyWindow(window);
    // A class cannot be unregistered while a window of it exists, so the window goes first.
    UnregisterClassW(className, GetModuleHandleW(nullptr));
}

LRESULT CALLBACK ExeHiddenWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The default procedure would destroy the window, and with it every
    // notification still to come.
    if (msg == WM_CLOSE)
        return 0;
    return DefWindowProcW(window, msg, wParam, lParam);
}
