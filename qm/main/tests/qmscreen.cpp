#include "qm/main/tests/qmscreen.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/frame/tests/imagejudge.h"
#include "qm/main/tests/qmrun.h"
#include "testpaths.h"

WindowShot QmCapture(HWND window) {
    WindowShot shot;
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    if (client.right <= 0 || client.bottom <= 0)
        return shot;
    shot.width = (unsigned)client.right;
    shot.height = (unsigned)client.bottom;
    shot.stride = (shot.width * 3 + 3) & ~3u;
    const uint32_t pixels = shot.stride * shot.height, fileSize = 54 + pixels;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = (LONG)shot.width;
    info.bmiHeader.biHeight = (LONG)shot.height;  // bottom up, as a file keeps it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = bitmap ? SelectObject(memory, bitmap) : nullptr;
    const bool read = bitmap && BitBlt(memory, 0, 0, client.right, client.bottom, screen, origin.x, origin.y,
                                       SRCCOPY | CAPTUREBLT);
    GdiFlush();
    EXPECT_TRUE(read) << "the display was not read";
    if (read) {
        // A whole file, so that a picture is kept or judged as it was read.
        const BITMAPFILEHEADER header = {0x4d42, fileSize, 0, 0, 54};
        shot.file.resize(fileSize);
        memcpy(shot.file.data(), &header, 14);
        memcpy(shot.file.data() + 14, &info.bmiHeader, 40);
        memcpy(shot.file.data() + 54, bits, pixels);
    }
    if (old)
        SelectObject(memory, old);
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!read)
        shot = {};
    return shot;
}

void QmSave(const WindowShot& shot, const char name[], bool palette) {
    if (ImageJudgeAvailable()) {
        const std::string path = std::string(palette ? "PNG8:" : "") + QM_SOURCE_DIR + "/" + name;
        EXPECT_TRUE(ImageJudgeConvert(shot.file, "bmp", path.c_str()));
    }
}

void CPlayer::Move(float x, float y) const {
    std::vector<INPUT> mouse;
    Mouse(&mouse, x, y, MOUSEEVENTF_MOVE);
    Send(mouse);
}

const DWORD CLICK_STEP_MS = 40;
const DWORD DROP_HOLD_MS = 250;

// As a hand clicks: the pointer arrives, rests, presses and lets go a
// moment later, so the program sees each in a frame of its own as it would
// a player's, not three events in one look at the queue.
void CPlayer::Click(float x, float y) const {
    Steps(x, y, {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

void CPlayer::DoubleClick(float x, float y) const {
    Steps(x, y, {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

void CPlayer::Steps(float x, float y, std::initializer_list<DWORD> steps) const {
    for (const DWORD flags : steps) {
        std::vector<INPUT> mouse;
        Mouse(&mouse, x, y, flags);
        Send(mouse);
        Sleep(CLICK_STEP_MS);
    }
}

void CPlayer::Drag(float x0, float y0, float x1, float y1) const {
    const unsigned STEPS = 8;
    std::vector<INPUT> mouse;
    for (const DWORD flags : {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN}) {
        Mouse(&mouse, x0, y0, flags);
        Send(mouse);
        mouse.clear();
        Sleep(CLICK_STEP_MS);
    }
    for (unsigned i = 1; i <= STEPS; ++i) {
        const float t = (float)i / STEPS;
        Mouse(&mouse, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, MOUSEEVENTF_MOVE);
        Send(mouse);
        mouse.clear();
        Sleep(CLICK_STEP_MS);
    }
    // The target under the pointer is found on a frame: held there a few
    // frames' time before letting go, as a hand does, or a busy client may
    // take the release before it knows what is under it.
    Sleep(DROP_HOLD_MS);
    Mouse(&mouse, x1, y1, MOUSEEVENTF_LEFTUP);
    Send(mouse);
    Sleep(CLICK_STEP_MS);
}

void CPlayer::Wheel(float x, float y, int notches) const {
    Steps(x, y, {MOUSEEVENTF_MOVE});
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        std::vector<INPUT> mouse;
        Mouse(&mouse, x, y, MOUSEEVENTF_WHEEL);
        mouse.back().mi.mouseData = (DWORD)(notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA);
        Send(mouse);
        Sleep(CLICK_STEP_MS);
    }
}

void CPlayer::Type(const wchar_t text[]) const {
    std::vector<INPUT> keys;
    for (const wchar_t* c = text; *c; ++c) {
        const SHORT scan = VkKeyScanW(*c);
        if (scan & 0x100)
            Press(&keys, VK_SHIFT, true);
        Press(&keys, scan & 0xFF, true);
        Press(&keys, scan & 0xFF, false);
        if (scan & 0x100)
            Press(&keys, VK_SHIFT, false);
    }
    Send(keys);
}

void CPlayer::Key(unsigned vk) const {
    std::vector<INPUT> keys;
    Press(&keys, vk, true);
    Press(&keys, vk, false);
    Send(keys);
}

void CPlayer::Hold(unsigned vk, bool down) const {
    std::vector<INPUT> keys;
    Press(&keys, vk, down);
    Send(keys);
}

bool QmInHud(unsigned x, unsigned y) {
    const unsigned HEIGHT = 1024, BOTTOM_ROW = 130, CHAT_RIGHT = 440, CHAT_TOP = 744;
    return y >= HEIGHT - BOTTOM_ROW || (x < CHAT_RIGHT && y >= CHAT_TOP);
}

QmSpot QmFindColour(const WindowShot& shot, uint32_t rgb, unsigned x0, unsigned x1) {
    QmSpot spot;
    double sx = 0, sy = 0;
    for (unsigned y = 0; y < shot.height; ++y)
        for (unsigned x = x0; x < shot.width && x < x1; ++x)
            if (Near(shot.Pixel(x, y), rgb)) {
                ++spot.count;
                sx += x;
                sy += y;
            }
    if (spot.count) {
        spot.x = (float)(sx / spot.count);
        spot.y = (float)(sy / spot.count);
    }
    return spot;
}

bool QmBringToFront(HWND window) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS; Sleep(20)) {
        if (GetForegroundWindow() == window)
            return true;
        SetForegroundWindow(window);
    }
    return false;
}

void CPlayer::Send(std::vector<INPUT>& inputs) const {
    EXPECT_TRUE(QmBringToFront(m_window)) << "the game window never came to the front";
    EXPECT_EQ(SendInput((UINT)inputs.size(), inputs.data(), sizeof(INPUT)), inputs.size());
}

void CPlayer::Mouse(std::vector<INPUT>* inputs, float x, float y, DWORD flags) const {
    POINT at = {(LONG)x, (LONG)y};
    ClientToScreen(m_window, &at);
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (LONG)(((int64_t)at.x * 65536 + width - 1) / width);
    input.mi.dy = (LONG)(((int64_t)at.y * 65536 + height - 1) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    inputs->push_back(input);
}

void CPlayer::Press(std::vector<INPUT>* keys, unsigned vk, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = (WORD)vk;
    input.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    keys->push_back(input);
}

// The pixels of exactly that colour in the rectangle.
unsigned ColorIn(const WindowShot& shot, unsigned x0, unsigned x1, unsigned y0, unsigned y1, uint32_t rgb) {
    unsigned count = 0;
    for (unsigned y = y0; y < y1 && y < shot.height; ++y)
        for (unsigned x = x0; x < x1 && x < shot.width; ++x)
            count += shot.Pixel(x, y) == rgb;
    return count;
}

// Within a few steps of a colour in every channel, as the display blends it.
bool Near(uint32_t a, uint32_t b) {
    return Near(a, b, 4);
}
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (unsigned shift : {0u, 8u, 16u}) {
        const int d = (int)(a >> shift & 255) - (int)(b >> shift & 255);
        if (d < -tolerance || d > tolerance)
            return false;
    }
    return true;
}
bool Shaded(uint32_t c, uint32_t rgb, float share, int tolerance) {
    for (unsigned shift : {0u, 8u, 16u}) {
        const int want = (int)((float)(rgb >> shift & 255) * share), got = (int)(c >> shift & 255);
        if (got < want - tolerance || got > want + tolerance)
            return false;
    }
    return true;
}
bool Drawn(uint32_t now, uint32_t was) {
    return std::abs((int)R(now) - (int)R(was)) + std::abs((int)G(now) - (int)G(was)) +
               std::abs((int)B(now) - (int)B(was)) > 60;
}
bool NearAt(const WindowShot& shot, unsigned x, unsigned y, uint32_t rgb) {
    return x < shot.width && y < shot.height && Near(shot.Pixel(x, y), rgb);
}

bool MendingGreen(uint32_t c) {
    return G(c) > R(c) + 50 && G(c) > B(c) + 50;
}

bool Dark(uint32_t c) {
    return (c >> 16 & 255) < 16 && (c >> 8 & 255) < 16 && (c & 255) < 16;
}

bool Tunic(uint32_t c) {
    return B(c) > R(c) + 40 && B(c) > G(c);
}

namespace {

// Where the figure stands, the same while it breathes: a camera still
// gliding into place moves it further.
struct FigureAt {
    unsigned hundreds;
    float x, y;
    bool operator!=(const FigureAt& o) const {
        return hundreds != o.hundreds || std::abs(x - o.x) > 4 || std::abs(y - o.y) > 4;
    }
};

}  // namespace

WindowShot WaitForFigure(HWND window, const unsigned area[4]) {
    return WaitForPicture(window, [&](const WindowShot& shot) -> std::optional<FigureAt> {
        if (!shot.width)
            return std::nullopt;
        const QmBox tunic = BoxOf(area, [&](unsigned x, unsigned y) { return Tunic(shot.Pixel(x, y)); });
        // A figure's tunic, not the loading screen's blue sky that still
        // fills the whole area for a while after the world has come.
        if (tunic.count <= 400 || tunic.x1 - tunic.x0 > 100 || tunic.y1 - tunic.y0 < 20)
            return std::nullopt;
        return FigureAt{tunic.count / 100, tunic.MidX(), tunic.MidY()};
    });
}
