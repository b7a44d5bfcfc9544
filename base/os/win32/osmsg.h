// The input records: window messages as queued, and the translated record
// the event system builds its keyboard, mouse, window and input-method events from.
#pragma once

#include <windows.h>

// A window message as received, or an application record (numbers from 0x8000).
struct OsWndMsg {
    HWND hwnd;
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    void* data;  // 0 for window messages; a program-heap block that travels with an application record
};
#if !defined(_WIN64)
static_assert(sizeof(OsWndMsg) == 20);
#endif

// The translated record. Fields a kind does not name keep what the caller put
// there, except OS_MSG_MOUSE_LEAVE, which zeroes the whole record.
struct OsMsg {
    unsigned kind;
    int x;
    int y;
    unsigned value;
    unsigned flags;
    void* data;  // a program-heap block of the input-method kinds; the receiver frees it
};
#if !defined(_WIN64)
static_assert(sizeof(OsMsg) == 24);
#endif

// OsMsg kinds.
enum EOsMsgKind : unsigned {
    OS_MSG_CHAR = 0,               // value: UTF-16 character, flags: OS_MSG_FLAG_REPEAT
    OS_MSG_DEVICE_CHANGE = 1,      // value: 1 arrival, 0 removal complete
    OS_MSG_APP0 = 2,               // from OS_WM_APP0, queued by the graphics back-end
    OS_MSG_APP1 = 3,               // from OS_WM_APP1
    OS_MSG_IME_CAND_OPEN = 4,      // data: candidate block
    OS_MSG_IME_CAND_CHANGE = 5,    // data: candidate block
    OS_MSG_IME_CAND_CLOSE = 6,
    OS_MSG_IME_CHAR = 7,           // value: UTF-16 character, flags: OS_MSG_FLAG_REPEAT
    OS_MSG_IME_STATUS = 8,         // x: source, value: open status and indicator, flags: input language
    OS_MSG_IME_READING = 9,        // data: reading block
    OS_MSG_IME_READING_CLOSE = 10,
    OS_MSG_IME_SELECTION = 11,     // x: caret, value: selection start, flags: selection end
    OS_MSG_IME_COMPOSITION = 12,   // data: composition block
    OS_MSG_KEY_DOWN = 13,          // value: key number (OS_KEY_...), flags: OS_MSG_FLAG_REPEAT
    OS_MSG_KEY_UP = 14,            // the same
    OS_MSG_FOCUS_LOST = 15,
    OS_MSG_BUTTON_DOWN = 16,       // value: button (0 left, 1 middle, 2 right, 3 and 4 extra), flags: 1 double click
    OS_MSG_MOUSE_LEAVE = 17,
    OS_MSG_MOUSE_MOVE = 18,        // x, y: client position, or the movement while the cursor is hidden
    OS_MSG_BUTTON_UP = 19,         // value: button
    OS_MSG_CAPTURE_LOST = 20,      // the mouse was taken away while a button was down
    OS_MSG_WHEEL = 21,             // x, y: client position, value: signed wheel delta
    OS_MSG_WINDOW_MOVE = 22,       // x, y
    OS_MSG_ACTIVATE_APP = 23,      // value: 1 when the application becomes active
    OS_MSG_ACTIVATE = 24,          // value: 1 when the window becomes active
    OS_MSG_FOCUS_GAINED = 25,
    OS_MSG_SIZE = 26,              // x: width, y: height
    OS_MSG_TIMER = 27,
};

const unsigned OS_MSG_FLAG_REPEAT = 0x4000;

// Application record numbers of the input queue.
enum : unsigned {
    OS_WM_APP0 = 0x8000,              // graphics back-end; gives OS_MSG_APP0
    OS_WM_APP1 = 0x8001,              // graphics back-end; gives OS_MSG_APP1
    OS_WM_IME_READING_TEXT = 0x8002,  // input-method layer translates it (reading block in data)
    OS_WM_IME_CHAR = 0x8003,          // wParam, lParam as WM_CHAR; gives OS_MSG_IME_CHAR
    OS_WM_IME_MSG = 0x8004,           // data: a prepared OsMsg, copied whole and freed
    OS_WM_IME_COMPOSITION = 0x8005,   // data: composition block
    OS_WM_IME_CAND_CHANGE = 0x8006,   // data: candidate block
    OS_WM_IME_CAND_OPEN = 0x8007,     // data: candidate block
    OS_WM_IME_CAND_CLOSE = 0x8008,
    OS_WM_IME_READING = 0x8009,       // data: reading block
    OS_WM_IME_READING_CLOSE = 0x800A,
};

// Key numbers (the engine's key codes, by physical key position).
enum : unsigned {
    OS_KEY_ALT = 0x00,
    OS_KEY_CONTROL = 0x01,
    OS_KEY_SHIFT = 0x02,
    OS_KEY_CAPS_LOCK = 0x05,
    OS_KEY_ESCAPE = 0x09,
    OS_KEY_PRINT_SCREEN = 0x10,
    OS_KEY_BACKSPACE = 0x12,
    OS_KEY_RETURN = 0x14,
    OS_KEY_SPACE = 0x15,
    OS_KEY_TAB = 0x16,
    OS_KEY_LEFT = 0x1D,
    OS_KEY_RIGHT = 0x1E,
    OS_KEY_F1 = 0x20,
    OS_KEY_F4 = 0x23,
    OS_KEY_PAD_RETURN = 0x69,
    OS_KEY_RIGHT_ALT = 0x72,
    OS_KEY_RIGHT_CONTROL = 0x73,
    OS_KEY_UNKNOWN = 0x74,  // any key the table lacks
    OS_KEYS = 0x75,
};
