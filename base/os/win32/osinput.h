// Window input: the process-wide queue of window messages, their translation
// into OsMsg records, the message pump, key numbers and key states.
// Game thread only.
#pragma once

#include <windows.h>

#include "base/os/win32/osmsg.h"

// The window procedure hands every message here. Returns non-zero when the
// input-method layer handled it (then it is not passed to DefWindowProc).
int OsInputRecord(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);
// Appends a prepared record without filtering (input-method layer).
void OsInputPost(const OsWndMsg* msg);
// 1 when a record was produced, 0 when the queue is exhausted.
int OsInputGetRecord(OsMsg* osMsg);
// 1 when the record produced a message in *osMsg.
int OsInputTranslate(const OsWndMsg* msg, OsMsg* osMsg);
// Once per presented frame: drops what was read and what has gone stale.
void OsInputCompact(HWND window);
// One step of the message pump: 1 when a message was taken, 0 when none waits.
int OsPumpMessage(int* quit);

// Asynchronous key state: OS_KEY_ALT, OS_KEY_CONTROL, OS_KEY_SHIFT, OS_KEY_SPACE, OS_KEY_RIGHT.
int OsInputIsKeyPressed(unsigned key);
int OsInputIsShiftDown(unsigned key);    // OS_KEY_SHIFT only
int OsInputIsCapsLockOn(unsigned key);   // OS_KEY_CAPS_LOCK only

// Hidden cursor with relative movement.
int OsInputHideCursor();
void OsInputShowCursor();
int OsInputCenterCursor(POINT* center);

// The character the key gives under the user's layout, 0 when none.
wchar_t OsInputGetKeyChar(unsigned key);
// Key number of a key message (Print Screen, scan code under the US layout,
// extended bit); OS_KEY_UNKNOWN for keys the table lacks.
unsigned OsInputGetKeyNumber(WPARAM wParam, LPARAM lParam);
// The key combinations an input method must not swallow when it reports
// VK_PROCESSKEY: the real virtual key with the exact Control and Shift states.
bool OsInputIsImeHotKey(unsigned vKey, bool control, bool shift);

// Forwarded from the engine's edit and candidate controls.
void OsInputImeNextPage();
void OsInputImePrevPage();
void OsInputImeSetText(const wchar_t text[], unsigned count);
void OsInputImeSetTextRect(int left, int top, int right, int bottom);
void OsInputImeSetSelection(unsigned caret, unsigned selStart, unsigned selEnd);

// The input-method layer lives above this library and registers here. Null
// entries (or no registration) mean: nothing handled, nothing produced, the
// plain PeekMessage/GetMessage pump.
struct OsImeHooks {
    // Non-zero = handled. May attach a block to *msg and post records before it.
    int (*filterWindowMessage)(OsWndMsg* msg);
    // WM_INPUTLANGCHANGE, WM_IME_* and OS_WM_IME_READING_TEXT; 1 when *osMsg was produced.
    int (*translateMessage)(const OsWndMsg* msg, OsMsg* osMsg);
    void (*onSetFocus)(HWND window);
    void (*onKillFocus)(HWND window);
    // Peek without removing: non-zero when a message waits.
    int (*peekMessage)(MSG* msg);
    // Take one message; the result is GetMessage's (0 for WM_QUIT). *heldBack
    // set means the input method consumed it and it is not dispatched.
    int (*getMessage)(MSG* msg, int* heldBack);
    void (*setText)(const wchar_t text[], unsigned count);
    void (*setTextRect)(int left, int top, int right, int bottom);
    void (*setSelection)(unsigned caret, unsigned selStart, unsigned selEnd);
};
// The table must outlive its use; null unregisters.
void OsInputSetImeHooks(const OsImeHooks* hooks);
