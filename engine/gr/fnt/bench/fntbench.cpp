// Text measuring and rendering: a 60-character line measured and rendered
// into glyph pages, against GDI measuring and drawing the same line into a
// DIB section with an anti-aliased face of the same cell height. Prints:
// what, ours per second, peer per second, ratio (best of five turns each).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>

#include "base/rtl/handle.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fnttext.h"

namespace {

const wchar_t LINE[] = L"The quick brown fox jumps over the lazy dog, AVATAR 0123456";
// Subtracting one drops the terminating zero, so both sides are given the same count of
// characters.
const unsigned CHARS = (unsigned)(sizeof(LINE) / sizeof(LINE[0]) - 1);

// Runs f count times in each of five turns and keeps the highest rate, since interruptions by
// other work can only slow a turn down. With count 2000, a turn of 0.5 seconds scores 4000.
template <class F>
double BestRate(unsigned count, F&& f) {
    double best = 0;
    for (unsigned turn = 0; turn < 5; ++turn) {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned i = 0; i < count; ++i)
            f();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (count / seconds > best)
            best = count / seconds;
    }
    return best;
}

}  // namespace

int main() {
    HGrFont font = GrFontCreateBuiltin();
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 512;
    // A negative height makes the DIB top-down, so its top row comes first in memory.
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, dib);
    HFONT face = CreateFontW(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, L"Tahoma");
    SelectObject(dc, face);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));

    // Volatile, so the compiler must keep the reads and writes, and with them the results of the
    // timed calls.
    volatile float sink = 0;
    const double measureOurs = BestRate(20000, [&] {
        float width;
        GrFontMeasureText(font, LINE, CHARS, 1e12f, 21, 0, nullptr, &width);
        sink = sink + width;
    });
    const double measurePeer = BestRate(20000, [&] {
        SIZE size;
        GetTextExtentPoint32W(dc, LINE, CHARS, &size);
        sink = sink + (float)size.cx;
    });
    printf("lines measured per second, %.0f, %.0f, %.2f\n", measureOurs, measurePeer, measureOurs / measurePeer);

    const float origin[3] = {0, 0, 0};
    const float clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    const double renderOurs = BestRate(2000, [&] {
        // Built and destroyed inside the timed call, so creating and releasing the pages counts
        // towards the rate.
        FontText text;
        FontRenderText(font, LINE, CHARS, 21, origin, clip, 0xFFFFFFFF, 0, &text);
        sink = sink + (float)text.pages.Count();
    });
    const double renderPeer = BestRate(2000, [&] {
        // The background mode is transparent, so without this clearing each line would blend over
        // the one before.
        memset(bits, 0, 512 * 32 * 4);
        TextOutW(dc, 0, 0, LINE, CHARS);
        // GDI may batch calls. Flushing keeps the drawing inside the timed call and completes it
        // before the next memset writes to the same memory.
        GdiFlush();
    });
    printf("lines rendered per second (pages vs DIB), %.0f, %.0f, %.2f\n", renderOurs, renderPeer,
           renderOurs / renderPeer);

    DeleteObject(face);
    DeleteObject(dib);
    DeleteDC(dc);
    HandleClose(HandleToRec(font));
    // Ramps stay cached until a purge, so this frees them whatever their age.
    FontRampPurge(true);
    return 0;
}
