// Real input for the screen tests: a game window of the screen's size whose
// procedure hands every message to the window input, so that mouse and key
// messages posted to it become events at the next step of an interactive
// context; and the steps of such a context, at times of the test's own.
#pragma once

// The GDI function of the same name would hide the frames' rectangle.
#define FrameRect WinFrameRect
#include <windows.h>
#undef FrameRect

#include "base/os/win32/osinput.h"
#include "base/rtl/prop.h"
#include "engine/event/evtint.h"
#include "engine/frame/frame.h"

inline LRESULT CALLBACK TestGameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OsInputRecord(window, message, wParam, lParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

// An earlier test's device window, closed as the last one, left a quit on
// this thread: a context's pump would take it as a close.
inline void TestGameWindowDropQuit() {
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// One step of the context, its time moved on by ms; false when the step ended it.
inline bool TestGameWindowStep(EventContext* context, unsigned ms) {
    const bool alive = EventContextRun(context, context->curTime + ms) != 0;
    PropContextSet(nullptr);
    return alive;
}

// The frame system of a context, to ask it something between steps.
class TestInContext {
public:
    explicit TestInContext(EventContext* context) : m_outer(PropContextGet()) { PropContextSet(context->property); }
    ~TestInContext() { PropContextSet(m_outer); }
    TestInContext(const TestInContext&) = delete;
    TestInContext& operator=(const TestInContext&) = delete;

private:
    PropContext* m_outer;
};

// Points are in root units of the frame system of the context the input
// goes to (Attach), or of the one the caller is in.
class TestGameWindow {
public:
    TestGameWindow(unsigned width, unsigned height) : m_width(width), m_height(height) {}
    ~TestGameWindow() { Close(); }
    TestGameWindow(const TestGameWindow&) = delete;
    TestGameWindow& operator=(const TestGameWindow&) = delete;

    // Its client area the screen's size, at the front; null when it cannot be made.
    HWND Open() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = TestGameWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QmTestGameWindow";
        RegisterClassW(&wc);
        RECT rect = {0, 0, (LONG)m_width, (LONG)m_height};
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        m_window = CreateWindowExW(0, L"QmTestGameWindow", L"game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                   rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        return m_window;
    }
    void Close() {
        if (m_window)
            DestroyWindow(m_window);
        m_window = nullptr;
    }
    HWND Handle() const { return m_window; }
    void Attach(EventContext* context) { m_context = context; }

    // The client pixel at a point.
    POINT ClientPixel(FrameVec2 p) const {
        FrameVec2 root;
        if (m_context) {
            TestInContext in(m_context);
            root = FrameGetRootSize();
        } else {
            root = FrameGetRootSize();
        }
        return {(LONG)(p.x / root.x * (float)m_width), (LONG)((float)m_height - p.y / root.y * (float)m_height)};
    }
    LPARAM ClientPoint(FrameVec2 p) const {
        const POINT pixel = ClientPixel(p);
        return MAKELPARAM(pixel.x, pixel.y);
    }

    // The left button: buttons held is MK_LBUTTON while it is down.
    void MoveTo(FrameVec2 at, WPARAM buttons = 0) const { Post(WM_MOUSEMOVE, buttons, ClientPoint(at)); }
    void MoveToPixel(POINT pixel, WPARAM buttons = 0) const {
        Post(WM_MOUSEMOVE, buttons, MAKELPARAM(pixel.x, pixel.y));
    }
    void Press(FrameVec2 at) const { Post(WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(at)); }
    void Release(FrameVec2 at) const { Post(WM_LBUTTONUP, 0, ClientPoint(at)); }
    void Click(FrameVec2 at) const {
        MoveTo(at);
        Press(at);
        Release(at);
    }
    // The wheel message carries screen coordinates.
    void Wheel(FrameVec2 at, int delta) const {
        POINT point = ClientPixel(at);
        ClientToScreen(m_window, &point);
        Post(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)delta), MAKELPARAM(point.x, point.y));
    }

    // A key by its virtual key, with the scan code of the keyboard layout
    // (the key number is read from it); the pump translates a character too.
    void KeyDown(unsigned vk) const { Post(WM_KEYDOWN, vk, KeyData(vk)); }
    void KeyUp(unsigned vk) const { Post(WM_KEYUP, vk, KeyData(vk) | (LPARAM)0xC0000000); }
    void Key(unsigned vk) const {
        KeyDown(vk);
        KeyUp(vk);
    }

    void Post(UINT message, WPARAM wParam, LPARAM lParam) const { PostMessageW(m_window, message, wParam, lParam); }

private:
    // The arrows and the block above them share their scan codes with the
    // pad's keys: a keyboard tells them apart by the extended-key bit.
    static LPARAM KeyData(unsigned vk) {
        const bool extended = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
        return (LPARAM)(1 | MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16 | (extended ? 1 << 24 : 0));
    }

    unsigned m_width, m_height;
    HWND m_window = nullptr;
    EventContext* m_context = nullptr;
};
