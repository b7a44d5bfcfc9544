/*
 * Reads a window's client area off the display into an in-memory bitmap file and judges it pixel
 * by pixel. QmCapture makes the picture; the colour tests take single 0xRRGGBB values from its
 * Pixel, and the searches run such tests or plain comparisons over a rectangle and give back a
 * count, a middle or a box. WaitForFigure joins the two, handing WaitForPicture a look that turns
 * each fresh capture into a comparable position. A picture of width 0 stands for no picture, so
 * width is checked before pixels are read.
 */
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
    // The copy below reads from the whole screen's context, so the client area's corner is needed
    // in screen coordinates.
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    if (client.right <= 0 || client.bottom <= 0)
        return shot;
    shot.width = (unsigned)client.right;
    shot.height = (unsigned)client.bottom;
    // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives 16.
    shot.stride = (shot.width * 3 + 3) & ~3u;
    // The pixels follow 14 bytes of file header and 40 of info header, hence 54, the same offset
    // Pixel starts from.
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
    // GDI may batch its calls, so the copy has to be finished before bits is read directly.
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
    // A bitmap still selected into a context cannot be deleted, so the old one goes back first.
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

bool QmInHud(unsigned x, unsigned y) {
    // The bottom row begins at y = 894; the chat covers x below 440 from y = 744 down.
    const unsigned HEIGHT = 1024, BOTTOM_ROW = 130, CHAT_RIGHT = 440, CHAT_TOP = 744;
    return y >= HEIGHT - BOTTOM_ROW || (x < CHAT_RIGHT && y >= CHAT_TOP);
}

QmSpot QmFindColour(const WindowShot& shot, uint32_t rgb, unsigned x0, unsigned x1) {
    QmSpot spot;
    // Sums over a full window can pass the whole numbers a float holds exactly, so they are kept
    // in double until the division.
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
    return HandBringToFront(window, QM_STEP_MS);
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
        // The channels are made signed before subtracting, since an unsigned difference below zero
        // would wrap to a huge value.
        const int d = (int)(a >> shift & 255) - (int)(b >> shift & 255);
        if (d < -tolerance || d > tolerance)
            return false;
    }
    return true;
}
bool Shaded(uint32_t c, uint32_t rgb, float share, int tolerance) {
    for (unsigned shift : {0u, 8u, 16u}) {
        // A channel of 200 at share 0.8 wants 160, so a tolerance of 24 takes 136 to 184.
        const int want = (int)((float)(rgb >> shift & 255) * share), got = (int)(c >> shift & 255);
        if (got < want - tolerance || got > want + tolerance)
            return false;
    }
    return true;
}
bool Drawn(uint32_t now, uint32_t was) {
    // The three channels' changes are summed: 20 in each makes 60 and does not pass, 21 in each
    // makes 63 and does.
    return std::abs((int)R(now) - (int)R(was)) + std::abs((int)G(now) - (int)G(was)) +
               std::abs((int)B(now) - (int)B(was)) > 60;
}
bool NearAt(const WindowShot& shot, unsigned x, unsigned y, uint32_t rgb) {
    // The bounds come first because Pixel indexes the file unchecked.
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
        // WaitForPicture compares with the position that last restarted its clock, not with the
        // previous picture, so a slow glide adds up until it passes 4 pixels and the wait begins
        // again.
        return hundreds != o.hundreds || std::abs(x - o.x) > 4 || std::abs(y - o.y) > 4;
    }
};

}  // namespace

// The area must lie inside the window, as BoxOf does not clip it to the picture.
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

QmBox ChangedBelow(const WindowShot& a, const WindowShot& b, unsigned row, unsigned right) {
    QmBox box;
    // Pictures of different sizes are compared where they overlap; the rest does not count as
    // changed.
    for (unsigned y = row; y < a.height && y < b.height; ++y)
        for (unsigned x = 0; x < right && x < a.width && x < b.width; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                box.Add(x, y);
    return box;
}
