// Native dialog windows: small windows drawn in software into a 24-bit
// surface, used before the game window exists or when it cannot be used.
// They belong to the thread that creates and pumps them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/os/win32/osmsg.h"

// Base class of every native dialog window.
class OsWindow {
public:
    OsWindow() = default;
    OsWindow(const OsWindow&) = delete;
    OsWindow& operator=(const OsWindow&) = delete;

    // Called by the pump when no message waits.
    virtual void OnIdle();
    // Every window message that translates into an input record.
    virtual void OnMsg(OsMsg* msg);
    // Draws the whole client area: 3 bytes per pixel (blue, green, red), rows
    // of `width` pixels back to back, top row first.
    virtual void OnPaint(uint8_t* bits, unsigned width);

    unsigned m_slot = ~0u;  // index of the window's drawing state

protected:
    ~OsWindow() = default;
};

// Text flags of OsWindowDrawText.
const unsigned OS_TEXT_CENTER = 0x1;
const unsigned OS_TEXT_RIGHT = 0x2;
const unsigned OS_TEXT_VCENTER = 0x4;
const unsigned OS_TEXT_BOTTOM = 0x8;
const unsigned OS_TEXT_WRAP = 0x10;

// The client size is rounded up to multiples of 4. Returns the window, 0 on failure.
HWND OsWindowCreate(OsWindow* wnd, const char title[], unsigned width, unsigned height, bool closeBox);
// Releases the surface, fonts and window; the object may then be deleted.
void OsWindowDestroy(OsWindow* wnd);
// Destroys the window now and keeps the drawing state: 1, or 0 when it is already gone.
int OsWindowClose(OsWindow* wnd);
// The window's one timer; each tick reaches OnMsg as OS_MSG_TIMER.
void OsWindowSetTimer(OsWindow* wnd, unsigned ms);
void OsWindowKillTimer(OsWindow* wnd);

// height as in Win32: negative for the character height. Returns the font index.
unsigned OsWindowCreateFont(OsWindow* wnd, int height, bool bold, bool underline);
// During OnPaint only: draws one line of ANSI text (up to the first '\n') into
// rect = {left, top, right, bottom}, colour 0xAARRGGBB (alpha ignored). With
// rest, receives where the remaining text starts; non-zero while text remains.
int OsWindowDrawText(OsWindow* wnd, unsigned font, uint32_t color, const RECT& rect, unsigned flags,
                     const char text[], const char** rest);
// During OnPaint only; 0 otherwise or for a bad font index.
unsigned OsWindowGetTextWidth(OsWindow* wnd, unsigned font, const char text[]);
unsigned OsWindowGetFontHeight(OsWindow* wnd, unsigned font);
// 0 without a known code page and user language; else 1 small, 2 medium, 3 large.
unsigned OsWindowGetFontClass(OsWindow* wnd, unsigned font);
// Paints at once.
void OsWindowRedraw(OsWindow* wnd);

// One step of the modal pump: 0 when no native window is open. Without a
// waiting message it runs every window's OnIdle, then returns 1 unless block
// is set, in which case it waits for a message.
int OsWindowPump(bool block);
// The most recently created native window, or 0 once that one is destroyed;
// the parent for system dialogs shown meanwhile.
HWND OsWindowGetActive();
// Any window: to the centre of the primary screen, never past its left or top edge.
void OsWindowCenter(HWND window);
void OsWindowMinimize(HWND window);
void OsWindowRestore(HWND window);

// The wrapping rule apart from the system: how many bytes of a line of count
// bytes to draw when the first fit bytes fit. Never splits a double-byte
// character of the code page; atBlanks moves the cut back to a word start.
unsigned OsWindowWrapLength(const char text[], unsigned count, unsigned fit, unsigned codePage, bool atBlanks);

LRESULT CALLBACK OsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
