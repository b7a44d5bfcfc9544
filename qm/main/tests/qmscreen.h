// What the program's screen tests share: pictures of the game window read
// from the display, waiting for a picture to settle, the pictures kept
// beside the tests, and a player's real input through the system's queue.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/hand/sihand.h"

const DWORD QM_STEP_MS = 60000;

// The window's client area as the display shows it: a 24-bit bitmap file,
// rows from the bottom.
struct WindowShot {
    std::vector<uint8_t> file;
    unsigned width = 0, height = 0, stride = 0;
    uint32_t Pixel(unsigned x, unsigned y) const {  // y from the top
        const uint8_t* p = &file[54 + (height - 1 - y) * (size_t)stride + x * 3];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
};

// Direct3D draws past the window system's own copy of the window: the
// display itself is read, through the screen's device context.
WindowShot QmCapture(HWND window);

// Pictures of the window until look finds what it waits for, the same for
// SETTLE_MS (a fade or a card's growth has ended, and a client stalled for a
// moment under load is not taken for one at rest): the last of them, or an
// empty picture after QM_STEP_MS. look answers nothing while the picture is
// not yet what it waits for.
template <class Look>
WindowShot WaitForPicture(HWND window, Look look) {
    const DWORD SETTLE_MS = 700;
    WindowShot shot = QmCapture(window);
    auto seen = look(shot);
    DWORD since = GetTickCount();
    for (const DWORD start = since; GetTickCount() - start < QM_STEP_MS;) {
        shot = QmCapture(window);
        const auto now = look(shot);
        if (!now || !seen || *now != *seen) {
            seen = now;
            since = GetTickCount();
        } else if (GetTickCount() - since >= SETTLE_MS) {
            return shot;
        }
    }
    ADD_FAILURE() << "the window's picture did not settle in " << QM_STEP_MS << " ms";
    return {};
}

// Kept as a PNG under the tree's folder (a path from the tree's root); with
// palette in 256 colours, for the pictures of the world, whose shaded ground
// weighs several times more in full colour.
void QmSave(const WindowShot& shot, const char name[], bool palette = false);

// Where the HUD stands over the world in the 1280 x 1024 window: the row
// along the bottom (the skill bar over the level bar, the start menu's
// button) and the chat at the lower left (420 x 260 at 10 from the corner).
bool QmInHud(unsigned x, unsigned y);

// Where a colour shows in the columns x0..x1 (all of them by default): its
// pixels' count and middle.
struct QmSpot {
    unsigned count = 0;
    float x = 0, y = 0;
};
QmSpot QmFindColour(const WindowShot& shot, uint32_t rgb, unsigned x0 = 0, unsigned x1 = ~0u);

// Brings the window to the front and waits until the system has it there:
// under load the activation lands later, and a program test's window
// made meanwhile may take the front. False when it never came.
bool QmBringToFront(HWND window);

// The stand-ins' player hand (real input to the game window, see sihand.h),
// whose every input the system did not take fails the test.
class CPlayer : public CHand {
public:
    explicit CPlayer(HWND window) : CHand(window) {}

protected:
    void Failed(const char what[]) const override { ADD_FAILURE() << what; }
};

// The pixels of exactly that colour in the rectangle.
unsigned ColorIn(const WindowShot& shot, unsigned x0, unsigned x1, unsigned y0, unsigned y1, uint32_t rgb);
// A colour's channels.
inline unsigned R(uint32_t c) {
    return c >> 16 & 255;
}
inline unsigned G(uint32_t c) {
    return c >> 8 & 255;
}
inline unsigned B(uint32_t c) {
    return c & 255;
}
// Within a few steps of a colour in every channel, as the display blends it;
// within tolerance steps.
bool Near(uint32_t a, uint32_t b);
bool Near(uint32_t a, uint32_t b, int tolerance);
// A colour drawn at a share of its brightness (shaded, covered), within tolerance.
bool Shaded(uint32_t c, uint32_t rgb, float share, int tolerance);
// An icon's colour where it is sampled clear of its mark: about a fifth darker.
inline bool IconColour(uint32_t c, uint32_t rgb) {
    return Shaded(c, rgb, 0.8f, 24);
}
// A pixel a window or text drew over the world, not one whose shade the
// moving light took across a colour's bounds.
bool Drawn(uint32_t now, uint32_t was);
bool NearAt(const WindowShot& shot, unsigned x, unsigned y, uint32_t rgb);
bool Dark(uint32_t c);
// Mending Word's icon, shaded as it is drawn (greyed, it is not).
bool MendingGreen(uint32_t c);

// The pixels that pass in an area {x0, y0, x1, y1} (x1 and y1 past its
// end): their count and the outermost of them.
struct QmBox {
    unsigned x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0, count = 0;
    void Add(unsigned x, unsigned y) {
        x0 = x < x0 ? x : x0, y0 = y < y0 ? y : y0, x1 = x > x1 ? x : x1, y1 = y > y1 ? y : y1, ++count;
    }
    float MidX() const { return (float)(x0 + x1) / 2; }
    float MidY() const { return (float)(y0 + y1) / 2; }
};
// The box of the pixels that differ between two pictures of the window in
// its rows from row down and its columns left of right (a menu dropped, rows
// moved); its count 0 when none does.
QmBox ChangedBelow(const WindowShot& a, const WindowShot& b, unsigned row, unsigned right);
template <class Pass>
QmBox BoxOf(const unsigned area[4], Pass pass) {
    QmBox box;
    for (unsigned y = area[1]; y < area[3]; ++y)
        for (unsigned x = area[0]; x < area[2]; ++x)
            if (pass(x, y))
                box.Add(x, y);
    return box;
}

// The standing figure of the world the program tests enter: its blue tunic
// (before it is selected: selected, it is tinted).
bool Tunic(uint32_t c);
// The world at rest with the figure standing in the area: the picture, or an
// empty one when it never stood there.
WindowShot WaitForFigure(HWND window, const unsigned area[4]);
