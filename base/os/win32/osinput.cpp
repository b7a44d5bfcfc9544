// The input queue, the translation of window messages into input records,
// the message pump and the hidden cursor.
#include "base/os/win32/osinput.h"

#include <cstdint>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/osfpu.h"
#include "base/os/win32/osinputtest.h"
#include "base/rtl/array.h"

namespace {

// Whole records back to back. Each stale mark remembers the end of the data
// as it was two compactions ago; the selector alternates between them.
struct InputQueue {
    TArray<uint8_t> m_bytes;
    unsigned m_size = 0;
    unsigned m_readOffset = 0;
    int m_closeIndex = -1;
    unsigned m_stale[2] = {};
    unsigned m_selector = 0;
};

InputQueue s_inputQueue;
const OsImeHooks* s_imeHooks;

unsigned s_buttonMask;
bool s_leaveTracking;
bool s_cursorHidden;
POINT s_cursorSaved;
POINT s_clipCenter;

unsigned QueueAppend(const void* record, unsigned size) {
    InputQueue& q = s_inputQueue;
    ASSERT(size);
    ASSERT(!q.m_size || (size == q.m_size));
    q.m_size = size;
    return q.m_bytes.Append((const uint8_t*)record, size);
}

void QueueEmpty() {
    InputQueue& q = s_inputQueue;
    q.m_bytes.SetCount(0);
    q.m_readOffset = 0;
    q.m_closeIndex = -1;
    q.m_stale[0] = q.m_stale[1] = 0;
}

bool QueueRead(void* record, unsigned size) {
    InputQueue& q = s_inputQueue;
    ASSERT(!q.m_size || (size == q.m_size));
    if (q.m_readOffset + size > q.m_bytes.Count())
        return false;
    memcpy(record, q.m_bytes.Ptr() + q.m_readOffset, size);
    q.m_readOffset += size;
    // A close record that was read has done its work when it was translated.
    if (q.m_closeIndex >= 0 && (unsigned)q.m_closeIndex < q.m_readOffset)
        q.m_closeIndex = -1;
    if (q.m_readOffset >= q.m_bytes.Count())
        QueueEmpty();
    return true;
}

// The blocks of records dropped unread have no receiver to free them.
void FreeUnreadBlocks(unsigned from, unsigned to) {
    const InputQueue& q = s_inputQueue;
    for (unsigned offset = from; offset < to; offset += sizeof(OsWndMsg)) {
        OsWndMsg msg;
        memcpy(&msg, q.m_bytes.Ptr() + offset, sizeof(msg));
        if (msg.data)
            FREE(msg.data);
    }
}

unsigned Lower(unsigned value, unsigned cut) {
    return value > cut ? value - cut : 0;
}

unsigned RepeatFlag(LPARAM lParam) {
    return ((unsigned)lParam >> 16) & OS_MSG_FLAG_REPEAT;
}

int Produce(OsMsg* osMsg, unsigned kind) {
    osMsg->kind = kind;
    return 1;
}

int ProduceValue(OsMsg* osMsg, unsigned kind, unsigned value, unsigned flags) {
    osMsg->value = value;
    osMsg->flags = flags;
    return Produce(osMsg, kind);
}

int ProduceCharacter(OsMsg* osMsg, unsigned kind, WPARAM wParam, LPARAM lParam) {
    unsigned ch = (unsigned)wParam & 0xFFFF;
    if (ch < 32 || ch == 127)
        return 0;  // control characters arrive as key records
    return ProduceValue(osMsg, kind, ch, RepeatFlag(lParam));
}

int ProduceBlock(OsMsg* osMsg, unsigned kind, void* data) {
    if (!data)
        return 0;
    osMsg->data = data;
    return Produce(osMsg, kind);
}

int TranslateKey(const OsWndMsg* msg, OsMsg* osMsg, unsigned kind) {
    if (msg->wParam == VK_PROCESSKEY)
        return 0;  // the input method took the key
    unsigned key = OsInputGetKeyNumber(msg->wParam, msg->lParam);
    // Alt+Return and Alt+F4 stay with the system.
    if (msg->message == WM_SYSKEYDOWN && (key == OS_KEY_RETURN || key == OS_KEY_F4))
        return 0;
    return ProduceValue(osMsg, kind, key, RepeatFlag(msg->lParam));
}

int ButtonDown(HWND window, OsMsg* osMsg, unsigned button, unsigned flags) {
    if (!s_buttonMask)
        SetCapture(window);
    s_buttonMask |= 1u << button;
    return ProduceValue(osMsg, OS_MSG_BUTTON_DOWN, button, flags);
}

int ButtonUp(OsMsg* osMsg, unsigned button) {
    unsigned mask = s_buttonMask & ~(1u << button);
    s_buttonMask = mask;
    if (!mask)
        ReleaseCapture();  // sends WM_CAPTURECHANGED, which then finds no button down
    return ProduceValue(osMsg, OS_MSG_BUTTON_UP, button, 0);
}

int MouseButton(const OsWndMsg* msg, OsMsg* osMsg, unsigned button, unsigned first) {
    switch (msg->message - first) {
        case 0: return ButtonDown(msg->hwnd, osMsg, button, 0);
        case 1: return ButtonUp(osMsg, button);
        default: return ButtonDown(msg->hwnd, osMsg, button, 1);  // double click
    }
}

int MouseMove(const OsWndMsg* msg, OsMsg* osMsg, int x, int y) {
    if (!s_leaveTracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, msg->hwnd, 0};
        s_leaveTracking = TrackMouseEvent(&track) != 0;
    }
    if (s_cursorHidden) {
        POINT point = {x, y};
        if (!ClientToScreen(msg->hwnd, &point))
            return 0;
        osMsg->x = point.x - s_clipCenter.x;
        osMsg->y = point.y - s_clipCenter.y;
        POINT center;
        OsInputCenterCursor(&center);
    } else {
        osMsg->x = x;
        osMsg->y = y;
    }
    return Produce(osMsg, OS_MSG_MOUSE_MOVE);
}

int ImeTranslate(const OsWndMsg* msg, OsMsg* osMsg) {
    return s_imeHooks && s_imeHooks->translateMessage ? s_imeHooks->translateMessage(msg, osMsg) : 0;
}

}  // namespace

int OsInputRecord(HWND window, unsigned message, WPARAM wParam, LPARAM lParam) {
    OsWndMsg msg = {window, message, wParam, lParam, nullptr};
    int handled = s_imeHooks && s_imeHooks->filterWindowMessage ? s_imeHooks->filterWindowMessage(&msg) : 0;
    unsigned offset = QueueAppend(&msg, sizeof(msg));
    if (message == WM_CLOSE)
        s_inputQueue.m_closeIndex = (int)offset;
    return handled;
}

void OsInputPost(const OsWndMsg* msg) {
    ASSERT(msg);
    QueueAppend(msg, sizeof(*msg));
}

int OsInputGetRecord(OsMsg* osMsg) {
    ASSERT(osMsg);
    OsWndMsg msg;
    while (QueueRead(&msg, sizeof(msg))) {
        if (OsInputTranslate(&msg, osMsg))
            return 1;
    }
    return 0;
}

int OsInputTranslate(const OsWndMsg* msg, OsMsg* osMsg) {
    int x = (short)LOWORD(msg->lParam);
    int y = (short)HIWORD(msg->lParam);
    switch (msg->message) {
        case WM_MOVE:
            osMsg->x = x;
            osMsg->y = y;
            return Produce(osMsg, OS_MSG_WINDOW_MOVE);
        case WM_SIZE:
            osMsg->x = x;
            osMsg->y = y;
            return Produce(osMsg, OS_MSG_SIZE);
        case WM_ACTIVATE:
            osMsg->value = LOWORD(msg->wParam) != 0;
            return Produce(osMsg, OS_MSG_ACTIVATE);
        case WM_SETFOCUS:
            if (s_imeHooks && s_imeHooks->onSetFocus)
                s_imeHooks->onSetFocus(msg->hwnd);
            return Produce(osMsg, OS_MSG_FOCUS_GAINED);
        case WM_KILLFOCUS:
            if (s_imeHooks && s_imeHooks->onKillFocus)
                s_imeHooks->onKillFocus(msg->hwnd);
            return Produce(osMsg, OS_MSG_FOCUS_LOST);
        case WM_CLOSE:
            DestroyWindow(msg->hwnd);
            return 0;
        case WM_ACTIVATEAPP:
            osMsg->value = (unsigned)msg->wParam;
            return Produce(osMsg, OS_MSG_ACTIVATE_APP);
        case WM_INPUTLANGCHANGE:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_SETCONTEXT:
        case WM_IME_NOTIFY:
        case OS_WM_IME_READING_TEXT:
            return ImeTranslate(msg, osMsg);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return TranslateKey(msg, osMsg, OS_MSG_KEY_DOWN);
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return TranslateKey(msg, osMsg, OS_MSG_KEY_UP);
        case WM_CHAR:
            return ProduceCharacter(osMsg, OS_MSG_CHAR, msg->wParam, msg->lParam);
        case WM_TIMER:
            return Produce(osMsg, OS_MSG_TIMER);
        case WM_MOUSEMOVE:
            return MouseMove(msg, osMsg, x, y);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return MouseButton(msg, osMsg, 0, WM_LBUTTONDOWN);
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return MouseButton(msg, osMsg, 2, WM_RBUTTONDOWN);
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            return MouseButton(msg, osMsg, 1, WM_MBUTTONDOWN);
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP:
        case WM_XBUTTONDBLCLK:
            return MouseButton(msg, osMsg, HIWORD(msg->wParam) == XBUTTON1 ? 3 : 4, WM_XBUTTONDOWN);
        case WM_MOUSEWHEEL: {
            POINT point = {x, y};
            if (!ScreenToClient(msg->hwnd, &point))
                return 0;
            osMsg->x = point.x;
            osMsg->y = point.y;
            osMsg->value = (unsigned)(int)(short)HIWORD(msg->wParam);
            return Produce(osMsg, OS_MSG_WHEEL);
        }
        case WM_CAPTURECHANGED:
            if (!s_buttonMask)
                return 0;
            s_buttonMask = 0;
            return Produce(osMsg, OS_MSG_CAPTURE_LOST);
        case WM_DEVICECHANGE:
            switch (msg->wParam) {
                case 0x8000: osMsg->value = 1; break;  // arrival
                case 0x8004: osMsg->value = 0; break;  // removal complete
                default: return 0;
            }
            return Produce(osMsg, OS_MSG_DEVICE_CHANGE);
        case WM_MOUSELEAVE:
            s_leaveTracking = false;
            memset(osMsg, 0, sizeof(*osMsg));
            return Produce(osMsg, OS_MSG_MOUSE_LEAVE);
        case OS_WM_APP0:
            return Produce(osMsg, OS_MSG_APP0);
        case OS_WM_APP1:
            return Produce(osMsg, OS_MSG_APP1);
        case OS_WM_IME_CHAR:
            return ProduceCharacter(osMsg, OS_MSG_IME_CHAR, msg->wParam, msg->lParam);
        case OS_WM_IME_MSG:
            if (!msg->data)
                return 0;
            memcpy(osMsg, msg->data, sizeof(*osMsg));
            FREE(msg->data);
            return 1;
        case OS_WM_IME_COMPOSITION:
            return ProduceBlock(osMsg, OS_MSG_IME_COMPOSITION, msg->data);
        case OS_WM_IME_CAND_CHANGE:
            return ProduceBlock(osMsg, OS_MSG_IME_CAND_CHANGE, msg->data);
        case OS_WM_IME_CAND_OPEN:
            return ProduceBlock(osMsg, OS_MSG_IME_CAND_OPEN, msg->data);
        case OS_WM_IME_READING:
            return ProduceBlock(osMsg, OS_MSG_IME_READING, msg->data);
        case OS_WM_IME_CAND_CLOSE:
            return ProduceValue(osMsg, OS_MSG_IME_CAND_CLOSE, 0, 0);
        case OS_WM_IME_READING_CLOSE:
            return ProduceValue(osMsg, OS_MSG_IME_READING_CLOSE, 0, 0);
        default:
            return 0;
    }
}

void OsInputCompact(HWND window) {
    InputQueue& q = s_inputQueue;
    q.m_selector ^= 1;
    unsigned& mark = q.m_stale[q.m_selector];
    unsigned cut = mark > q.m_readOffset ? mark : q.m_readOffset;
    unsigned count = q.m_bytes.Count();
    mark = count;
    if (!cut)
        return;
    ASSERT(cut <= count);
    if (q.m_readOffset < cut)
        FreeUnreadBlocks(q.m_readOffset, cut);
    memmove(q.m_bytes.Ptr(), q.m_bytes.Ptr() + cut, count - cut);
    q.m_bytes.SetCount(count - cut);

    // A close record cut away unread still closes the window.
    bool destroy = false;
    if (q.m_closeIndex >= 0) {
        if ((unsigned)q.m_closeIndex >= cut) {
            q.m_closeIndex -= (int)cut;
        } else {
            q.m_closeIndex = -1;
            destroy = true;
        }
    }
    q.m_readOffset = Lower(q.m_readOffset, cut);
    q.m_stale[0] = Lower(q.m_stale[0], cut);
    q.m_stale[1] = Lower(q.m_stale[1], cut);
    if (destroy)
        DestroyWindow(window);
}

int OsPumpMessage(int* quit) {
    ASSERT(quit);
    *quit = 0;
    MSG msg;
    bool hooked = s_imeHooks && s_imeHooks->peekMessage && s_imeHooks->getMessage;
    int heldBack = 0;
    int result;
    if (hooked) {
        if (!s_imeHooks->peekMessage(&msg))
            return 0;
        result = s_imeHooks->getMessage(&msg, &heldBack);
    } else {
        // Taken by the look that saw it: a message gone before a second call
        // (input handed to another program's window) would make it wait.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            return 0;
        result = msg.message != WM_QUIT;
    }
    if (!result)
        *quit = 1;
    if (result > 0 && !heldBack) {
        // Window procedures and the drivers they call may change the precision.
        unsigned precision = OsFpuGetPrecision();
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        OsFpuSetPrecision(precision);
    }
    return 1;
}

int OsInputCenterCursor(POINT* center) {
    ASSERT(center);
    RECT clip;
    if (!GetClipCursor(&clip))
        return 0;
    s_clipCenter.x = (clip.left + clip.right) / 2;
    s_clipCenter.y = (clip.top + clip.bottom) / 2;
    *center = s_clipCenter;
    SetCursorPos(s_clipCenter.x, s_clipCenter.y);
    return 1;
}

int OsInputHideCursor() {
    if (s_cursorHidden)
        return 1;
    POINT center;
    if (!GetCursorPos(&s_cursorSaved) || !OsInputCenterCursor(&center))
        return 0;
    ShowCursor(FALSE);
    s_cursorHidden = true;
    return 1;
}

void OsInputShowCursor() {
    if (!s_cursorHidden)
        return;
    SetCursorPos(s_cursorSaved.x, s_cursorSaved.y);
    s_cursorHidden = false;
    ShowCursor(TRUE);
}

void OsInputSetImeHooks(const OsImeHooks* hooks) {
    s_imeHooks = hooks;
}

void OsInputImeSetText(const wchar_t text[], unsigned count) {
    if (s_imeHooks && s_imeHooks->setText)
        s_imeHooks->setText(text, count);
}

void OsInputImeSetTextRect(int left, int top, int right, int bottom) {
    if (s_imeHooks && s_imeHooks->setTextRect)
        s_imeHooks->setTextRect(left, top, right, bottom);
}

void OsInputImeSetSelection(unsigned caret, unsigned selStart, unsigned selEnd) {
    if (s_imeHooks && s_imeHooks->setSelection)
        s_imeHooks->setSelection(caret, selStart, selEnd);
}

unsigned OsInputTestQueueBytes() {
    return s_inputQueue.m_bytes.Count();
}

unsigned OsInputTestReadOffset() {
    return s_inputQueue.m_readOffset;
}

int OsInputTestCloseIndex() {
    return s_inputQueue.m_closeIndex;
}

unsigned OsInputTestButtonMask() {
    return s_buttonMask;
}

void OsInputTestReset() {
    InputQueue& q = s_inputQueue;
    FreeUnreadBlocks(q.m_readOffset, q.m_bytes.Count());
    QueueEmpty();
    q.m_selector = 0;
    s_buttonMask = 0;
    s_leaveTracking = false;
}
