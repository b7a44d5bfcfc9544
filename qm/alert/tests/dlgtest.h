// What the tests of the native dialogs share: the last painted surface,
// input posted to a dialog's window as the system would send it, and
// screenshots written beside the tests.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/frame/tests/imagejudge.h"
#include "qm/alert/alertdlg.h"
#include "qm/alert/alerttest.h"

struct DlgShot {
    std::vector<uint8_t> bits;  // blue, green, red; rows top first
    unsigned width = 0;
    unsigned height = 0;
    unsigned paints = 0;

    uint32_t Pixel(unsigned x, unsigned y) const {
        const uint8_t* p = &bits[((size_t)y * width + x) * 3];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
    // A 24-bit bitmap file of the surface, rows from the bottom.
    std::vector<uint8_t> Bmp() const {
        std::vector<uint8_t> file(54 + bits.size());
        auto put32 = [&](size_t at, uint32_t v) { memcpy(&file[at], &v, 4); };
        file[0] = 'B';
        file[1] = 'M';
        put32(2, (uint32_t)file.size());
        put32(10, 54);
        put32(14, 40);
        put32(18, width);
        put32(22, height);
        file[26] = 1;
        file[28] = 24;
        for (unsigned y = 0; y < height; ++y)
            memcpy(&file[54 + (size_t)(height - 1 - y) * width * 3], &bits[(size_t)y * width * 3], width * 3);
        return file;
    }
};

// The surface of the last paint of any dialog; paints may come from the
// dialog's thread while a test thread reads.
class DlgSurface {
public:
    DlgSurface() {
        s_current = this;
        DlgTestSetPaintHook(OnPaint);
    }
    ~DlgSurface() {
        DlgTestSetPaintHook(nullptr);
        s_current = nullptr;
    }
    DlgShot Last() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_shot;
    }
    unsigned Paints() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_shot.paints;
    }
    HWND Window() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_window;
    }

private:
    static void OnPaint(CDlg* dlg, const uint8_t* bits, unsigned width, unsigned height) {
        DlgSurface* self = s_current;
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_shot.bits.assign(bits, bits + (size_t)width * height * 3);
        self->m_shot.width = width;
        self->m_shot.height = height;
        ++self->m_shot.paints;
        self->m_window = dlg->GetWindow();
    }
    static inline DlgSurface* s_current = nullptr;
    std::mutex m_lock;
    DlgShot m_shot;
    HWND m_window = nullptr;
};

// Waits (up to 20 s) until more than `after` paints happened.
inline bool DlgWaitPaint(DlgSurface* surface, unsigned after) {
    for (unsigned i = 0; i < 2000; ++i) {
        if (surface->Paints() > after)
            return true;
        Sleep(10);
    }
    return false;
}

// The pointer moves there too: the system sends moves of its own where the
// real pointer is (a window shown under it), which must agree with ours.
inline void DlgPostMove(HWND window, int x, int y, WPARAM buttons = 0) {
    POINT at = {x, y};
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    PostMessageA(window, WM_MOUSEMOVE, buttons, MAKELPARAM(x, y));
}

inline void DlgPostClick(HWND window, int x, int y, bool release = true) {
    DlgPostMove(window, x, y);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    if (release)
        PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

inline void DlgPostKey(HWND window, UINT vk, bool up = true) {
    const UINT scan = MapVirtualKeyA(vk, 0);
    const bool extended = vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT;
    const LPARAM lParam = 1 | (LPARAM)scan << 16 | (extended ? 1 << 24 : 0);
    PostMessageA(window, WM_KEYDOWN, vk, lParam);
    if (up)
        PostMessageA(window, WM_KEYUP, vk, lParam | (LPARAM)0xC0000000);
}

// Runs what the window was sent, then its idle work.
inline void DlgPump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!OsWindowPump(false))
            return;
    }
    OsWindowPump(false);
}

// Writes the shot as a PNG beside the tests (ImageMagick converts).
inline void DlgSaveShot(const DlgShot& shot, const std::string& unixPath) {
    if (!ImageJudgeAvailable())
        return;
    EXPECT_TRUE(ImageJudgeConvert(shot.Bmp(), "bmp", unixPath.c_str())) << unixPath;
}
