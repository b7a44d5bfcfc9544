#include "base/os/win32/osnativewnd.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/oslocale.h"

namespace {

// Records what reaches it; the paint step is set per test.
class TestWindow : public OsWindow {
public:
    ~TestWindow() {
        if (m_slot != ~0u)
            OsWindowDestroy(this);
    }
    void OnIdle() override { ++m_idles; }
    void OnMsg(OsMsg* msg) override {
        m_msgs.push_back(*msg);
        if (msg->kind == OS_MSG_TIMER && ++m_ticks == m_closeAfterTicks)
            OsWindowClose(this);
    }
    void OnPaint(uint8_t* bits, unsigned width) override {
        ++m_paints;
        m_width = width;
        if (m_paint)
            m_paint(this);
        m_surface.assign(bits, bits + (size_t)width * m_height * 3);
    }

    unsigned m_idles = 0;
    unsigned m_paints = 0;
    unsigned m_ticks = 0;
    unsigned m_closeAfterTicks = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    void (*m_paint)(TestWindow*) = nullptr;
    std::vector<OsMsg> m_msgs;
    std::vector<uint8_t> m_surface;
    // Filled by paint steps.
    std::vector<std::string> m_lines;
    unsigned m_font = 0;
    unsigned m_widths[3] = {};
};

HWND Create(TestWindow* wnd, unsigned width, unsigned height, bool closeBox = false) {
    wnd->m_height = (height + 3) & ~3u;
    return OsWindowCreate(wnd, "Native test", width, height, closeBox);
}

void PumpPending() {
    while (OsWindowPump(false)) {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            break;
    }
}

TEST(NativeWindow, SizeIsRoundedAndCentred) {
    TestWindow wnd;
    HWND window = Create(&wnd, 598, 197, true);
    ASSERT_NE(window, nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 200);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, (GetSystemMetrics(SM_CXSCREEN) - 600) >> 1);
    EXPECT_EQ(origin.y, (GetSystemMetrics(SM_CYSCREEN) - 200) >> 1);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU);
    char name[64];
    ASSERT_TRUE(GetClassNameA(window, name, sizeof(name)));
    EXPECT_STREQ(name, "Karnwork_Dialog_Class");
}

TEST(NativeWindow, WiderThanScreenIsCentredOnlyByRequest) {
    TestWindow wnd;
    int screen = GetSystemMetrics(SM_CXSCREEN);
    HWND window = Create(&wnd, (unsigned)screen + 120, 100);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, -60);
    OsWindowCenter(window);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2);
}

TEST(NativeWindow, MinimiseAndRestore) {
    TestWindow wnd;
    HWND window = Create(&wnd, 100, 60);
    ASSERT_NE(window, nullptr);
    OsWindowMinimize(window);
    EXPECT_TRUE(IsIconic(window));
    OsWindowMinimize(window);
    EXPECT_TRUE(IsIconic(window));
    OsWindowRestore(window);
    EXPECT_FALSE(IsIconic(window));
    OsWindowMinimize(nullptr);  // not a window: nothing
    OsWindowRestore(nullptr);
}

TEST(NativeWindow, ActiveIsTheLastCreatedUntilItGoes) {
    EXPECT_EQ(OsWindowGetActive(), nullptr);
    TestWindow first;
    HWND firstWindow = Create(&first, 100, 100);
    EXPECT_EQ(OsWindowGetActive(), firstWindow);
    {
        TestWindow second;
        HWND secondWindow = Create(&second, 100, 100);
        EXPECT_EQ(OsWindowGetActive(), secondWindow);
        OsWindowDestroy(&second);
    }
    EXPECT_EQ(OsWindowGetActive(), nullptr);
    EXPECT_TRUE(IsWindow(firstWindow));
}

TEST(NativeWindow, SlotsAreReusedLastFreedFirst) {
    TestWindow a, b, c;
    Create(&a, 40, 40);
    Create(&b, 40, 40);
    Create(&c, 40, 40);
    EXPECT_EQ(a.m_slot, 0u);
    EXPECT_EQ(c.m_slot, 2u);
    OsWindowDestroy(&a);
    OsWindowDestroy(&c);
    TestWindow d;
    Create(&d, 40, 40);
    EXPECT_EQ(d.m_slot, 2u);
    OsWindowDestroy(&b);
    OsWindowDestroy(&d);
    // All free: the table starts over.
    TestWindow e;
    Create(&e, 40, 40);
    EXPECT_EQ(e.m_slot, 0u);
}

TEST(NativeWindow, ModalPumpRunsUntilTheWindowCloses) {
    TestWindow wnd;
    ASSERT_NE(Create(&wnd, 120, 60), nullptr);
    wnd.m_closeAfterTicks = 3;
    OsWindowSetTimer(&wnd, 5);
    unsigned steps = 0;
    while (OsWindowPump(true))
        ASSERT_LT(++steps, 10000u);
    EXPECT_EQ(wnd.m_ticks, 3u);
    EXPECT_EQ(OsWindowPump(false), 0);
    EXPECT_EQ(OsWindowClose(&wnd), 0);  // already gone; the slot stays
    EXPECT_EQ(OsWindowGetActive(), nullptr);
}

TEST(NativeWindow, CloseMessageEndsThePump) {
    TestWindow wnd;
    HWND window = Create(&wnd, 120, 60, true);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_CLOSE, 0, 0);
    unsigned steps = 0;
    while (OsWindowPump(true))
        ASSERT_LT(++steps, 10000u);
    EXPECT_FALSE(IsWindow(window));
}

TEST(NativeWindow, QuitDuringTheModalPumpIsKeptForTheProgram) {
    TestWindow wnd;
    ASSERT_NE(Create(&wnd, 120, 60), nullptr);
    wnd.m_closeAfterTicks = 2;
    PostQuitMessage(7);
    OsWindowSetTimer(&wnd, 5);
    unsigned steps = 0;
    while (OsWindowPump(true))
        ASSERT_LT(++steps, 10000u);
    EXPECT_EQ(wnd.m_ticks, 2u);  // the dialog ran on to its end
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST(NativeWindow, IdleAndInputReachTheOwner) {
    TestWindow wnd;
    HWND window = Create(&wnd, 120, 60);
    ASSERT_NE(window, nullptr);
    // The display may still send a message or two; once none waits, the
    // owner idles and the pump does not block.
    unsigned idles = wnd.m_idles;
    for (unsigned steps = 0; wnd.m_idles == idles && steps < 10000; ++steps)
        EXPECT_EQ(OsWindowPump(false), 1);
    EXPECT_EQ(wnd.m_idles, idles + 1);

    wnd.m_msgs.clear();
    PostMessageA(window, WM_KEYDOWN, 'A', 0x001E0001);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    PumpPending();
    // Only what was posted counts: the display may add moves or focus changes.
    std::vector<OsMsg> msgs;
    for (const OsMsg& msg : wnd.m_msgs) {
        if (msg.kind == OS_MSG_KEY_DOWN || msg.kind == OS_MSG_CHAR || msg.kind == OS_MSG_BUTTON_DOWN ||
            msg.kind == OS_MSG_BUTTON_UP || msg.kind == OS_MSG_CAPTURE_LOST)
            msgs.push_back(msg);
    }
    std::vector<unsigned> kinds;
    for (const OsMsg& msg : msgs)
        kinds.push_back(msg.kind);
    // The character the key makes is queued behind what was posted; no capture
    // change is reported between the button's press and release.
    const std::vector<unsigned> expected = {OS_MSG_KEY_DOWN, OS_MSG_BUTTON_DOWN, OS_MSG_BUTTON_UP, OS_MSG_CHAR};
    EXPECT_EQ(kinds, expected);
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0].value, 0x41u);
    EXPECT_EQ(msgs[3].value, (unsigned)'a');
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(NativeWindow, Fonts) {
    TestWindow wnd;
    ASSERT_NE(Create(&wnd, 100, 40), nullptr);
    EXPECT_EQ(OsWindowCreateFont(&wnd, -11, false, false), 0u);
    EXPECT_EQ(OsWindowCreateFont(&wnd, 16, true, true), 1u);
    EXPECT_EQ(OsWindowCreateFont(&wnd, -24, false, false), 2u);
    EXPECT_EQ(OsWindowGetFontHeight(&wnd, 0), 11u);
    EXPECT_EQ(OsWindowGetFontHeight(&wnd, 1), 16u);
    EXPECT_EQ(OsWindowGetFontHeight(&wnd, 3), 0u);
    bool known = OsGetCodePageLanguage() && OsGetUserLanguage();
    EXPECT_EQ(OsWindowGetFontClass(&wnd, 0), known ? 1u : 0u);
    EXPECT_EQ(OsWindowGetFontClass(&wnd, 1), known ? 2u : 0u);
    EXPECT_EQ(OsWindowGetFontClass(&wnd, 2), known ? 3u : 0u);
    // Only a paint draws or measures.
    RECT rect = {0, 0, 100, 40};
    EXPECT_EQ(OsWindowDrawText(&wnd, 0, 0, rect, 0, "text", nullptr), 0);
    EXPECT_EQ(OsWindowGetTextWidth(&wnd, 0, "text"), 0u);
}

// A pixel differs from the face colour.
bool IsInk(const std::vector<uint8_t>& surface, unsigned width, int x, int y, COLORREF face) {
    const uint8_t* p = &surface[((size_t)y * width + x) * 3];
    return p[0] != GetBValue(face) || p[1] != GetGValue(face) || p[2] != GetRValue(face);
}

unsigned InkIn(const TestWindow& wnd, RECT rect) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    unsigned count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            count += IsInk(wnd.m_surface, wnd.m_width, x, y, face);
    return count;
}

const RECT WRAP_LINE1 = {10, 10, 0, 30};  // right edge set from the text's width
const int LINE_HEIGHT = 20;
const RECT CLIP_RECT = {10, 70, 60, 90};

void PaintText(TestWindow* wnd) {
    wnd->m_lines.clear();
    wnd->m_widths[0] = OsWindowGetTextWidth(wnd, wnd->m_font, "Hello");
    wnd->m_widths[1] = OsWindowGetTextWidth(wnd, wnd->m_font, "Hello wrapped");
    wnd->m_widths[2] = OsWindowGetTextWidth(wnd, wnd->m_font, "wrapped ok");
    // "Hello wrapped" does not fit, so the second word moves down a line.
    RECT rect = WRAP_LINE1;
    rect.right = rect.left + (int)wnd->m_widths[1] - 1;
    const char* text = "Hello wrapped ok";
    for (int more = 1; more;) {
        const char* rest = nullptr;
        more = OsWindowDrawText(wnd, wnd->m_font, 0xFF000000, rect, OS_TEXT_WRAP, text, &rest);
        wnd->m_lines.emplace_back(text, rest);
        text = rest;
        rect.top += LINE_HEIGHT;
        rect.bottom += LINE_HEIGHT;
    }
    // Without wrapping the text is clipped to its rectangle.
    OsWindowDrawText(wnd, wnd->m_font, 0x00C00000, CLIP_RECT, OS_TEXT_VCENTER,
                     "A line far too long for its box", nullptr);
}

TEST(NativeWindow, TextIsDrawnWrappedIntoTheSurface) {
    TestWindow wnd;
    HWND window = Create(&wnd, 240, 100);
    ASSERT_NE(window, nullptr);
    wnd.m_font = OsWindowCreateFont(&wnd, -16, false, false);
    wnd.m_paint = PaintText;
    OsWindowRedraw(&wnd);
    ASSERT_GE(wnd.m_paints, 1u);
    ASSERT_EQ(wnd.m_width, 240u);
    ASSERT_EQ(wnd.m_surface.size(), 240u * 100 * 3);

    const std::vector<std::string> lines = {"Hello ", "wrapped ok"};
    EXPECT_EQ(wnd.m_lines, lines);
    ASSERT_GT(wnd.m_widths[0], 0u);
    ASSERT_LT(wnd.m_widths[2], wnd.m_widths[1]);

    // Ink in each line's band, within the words' widths; nothing elsewhere.
    int right = WRAP_LINE1.left + (int)wnd.m_widths[1] - 1;
    RECT line1 = {WRAP_LINE1.left, WRAP_LINE1.top, WRAP_LINE1.left + (int)wnd.m_widths[0] + 1, WRAP_LINE1.bottom};
    RECT line2 = {WRAP_LINE1.left, WRAP_LINE1.top + LINE_HEIGHT, WRAP_LINE1.left + (int)wnd.m_widths[2] + 1,
                  WRAP_LINE1.bottom + LINE_HEIGHT};
    unsigned ink1 = InkIn(wnd, line1);
    unsigned ink2 = InkIn(wnd, line2);
    unsigned inkClip = InkIn(wnd, CLIP_RECT);
    EXPECT_GT(ink1, 20u);
    EXPECT_GT(ink2, 20u);
    EXPECT_GT(inkClip, 20u);
    EXPECT_EQ(InkIn(wnd, {0, 0, 240, 100}), ink1 + ink2 + inkClip);
    EXPECT_EQ(InkIn(wnd, {line1.right, line1.top, right + 1, line1.bottom}), 0u);  // no "wrapped" on line 1

    // Text colour: black ink in the wrapped lines, red in the clipped one.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    bool black = false, red = false;
    for (int y = line1.top; y < line1.bottom; ++y)
        for (int x = line1.left; x < line1.right; ++x) {
            const uint8_t* p = &wnd.m_surface[((size_t)y * 240 + x) * 3];
            black |= p[0] < 40 && p[1] < 40 && p[2] < 40;
        }
    for (int y = CLIP_RECT.top; y < CLIP_RECT.bottom; ++y)
        for (int x = CLIP_RECT.left; x < CLIP_RECT.right; ++x) {
            const uint8_t* p = &wnd.m_surface[((size_t)y * 240 + x) * 3];
            red |= IsInk(wnd.m_surface, 240, x, y, face) && p[2] > 150 && p[1] < 60 && p[0] < 60;
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(red);

    // The window shows the surface: read its client area back from the screen.
    HDC windowDc = GetDC(window);
    ASSERT_NE(windowDc, nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 240;
    info.bmiHeader.biHeight = -100;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(shot, nullptr);
    HDC memDc = CreateCompatibleDC(windowDc);
    HGDIOBJ old = SelectObject(memDc, shot);
    BitBlt(memDc, 0, 0, 240, 100, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    EXPECT_EQ(memcmp(bits, wnd.m_surface.data(), wnd.m_surface.size()), 0);
    SelectObject(memDc, old);
    DeleteDC(memDc);
    DeleteObject(shot);
    ReleaseDC(window, windowDc);
}

// Ink's bounding box in the surface; empty when there is none.
RECT InkBox(const TestWindow& wnd) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    RECT box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < (int)wnd.m_height; ++y)
        for (int x = 0; x < (int)wnd.m_width; ++x)
            if (IsInk(wnd.m_surface, wnd.m_width, x, y, face)) {
                box.left = x < box.left ? x : box.left;
                box.top = y < box.top ? y : box.top;
                box.right = x + 1 > box.right ? x + 1 : box.right;
                box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
            }
    return box;
}

const RECT ALIGN_RECT = {20, 20, 220, 80};
unsigned s_alignFlags;

void PaintAligned(TestWindow* wnd) {
    OsWindowDrawText(wnd, wnd->m_font, 0xFF000000, ALIGN_RECT, s_alignFlags, "MM", nullptr);
}

TEST(NativeWindow, TextAlignment) {
    TestWindow wnd;
    ASSERT_NE(Create(&wnd, 240, 100), nullptr);
    wnd.m_font = OsWindowCreateFont(&wnd, -16, false, false);
    wnd.m_paint = PaintAligned;
    struct Case {
        unsigned flags;
        int xCentre;  // of the ink, within 3 pixels
        int yCentre;
    };
    // "MM" is about 30 pixels wide and its capitals about 12 high.
    RECT probe;
    s_alignFlags = 0;
    OsWindowRedraw(&wnd);
    probe = InkBox(wnd);
    ASSERT_LT(probe.left, probe.right);
    int halfWidth = (probe.right - probe.left) / 2;
    int capTop = probe.top - ALIGN_RECT.top;  // ink starts this far below the cell top
    int halfCap = (probe.bottom - probe.top) / 2;
    const int midX = (ALIGN_RECT.left + ALIGN_RECT.right) / 2;
    const int midY = (ALIGN_RECT.top + ALIGN_RECT.bottom) / 2;
    const Case cases[] = {
        {0, ALIGN_RECT.left + halfWidth, ALIGN_RECT.top + capTop + halfCap},
        {OS_TEXT_RIGHT, ALIGN_RECT.right - halfWidth, ALIGN_RECT.top + capTop + halfCap},
        {OS_TEXT_CENTER, midX, ALIGN_RECT.top + capTop + halfCap},
        {OS_TEXT_CENTER | OS_TEXT_VCENTER, midX, midY - 8 + capTop + halfCap},
        {OS_TEXT_RIGHT | OS_TEXT_CENTER, ALIGN_RECT.right - halfWidth, ALIGN_RECT.top + capTop + halfCap},
    };
    for (const Case& c : cases) {
        s_alignFlags = c.flags;
        OsWindowRedraw(&wnd);
        RECT box = InkBox(wnd);
        EXPECT_NEAR((box.left + box.right) / 2, c.xCentre, 3) << c.flags;
        EXPECT_NEAR((box.top + box.bottom) / 2, c.yCentre, 3) << c.flags;
    }
    // Bottom-aligned: the cell ends at the rectangle's bottom, the ink just above it.
    s_alignFlags = OS_TEXT_BOTTOM;
    OsWindowRedraw(&wnd);
    RECT box = InkBox(wnd);
    EXPECT_LE(box.bottom, ALIGN_RECT.bottom);
    EXPECT_GT(box.bottom, ALIGN_RECT.bottom - 8);
}

struct WrapCase {
    const char* text;
    unsigned fit;
    unsigned codePage;
    bool atBlanks;
    unsigned expected;
};

TEST(NativeWindowWrap, Rule) {
    // Shift-JIS: three double-byte characters, then with a blank between.
    const char* japanese = "\x93\xfa\x96\x7b\x8c\xea";
    const char* japaneseBlank = "\x93\xfa \x96\x7b\x8c\xea";
    const WrapCase cases[] = {
        {"hello world", 11, 1252, true, 11},   // all fits
        {"hello world", 8, 1252, true, 6},     // back to the word start
        {"hello world", 8, 1252, false, 8},    // East Asian users: any character
        {"helloworld", 7, 1252, true, 7},      // no blank: the character cut stands
        {" helloworld", 5, 1252, true, 5},     // a leading blank is no break
        {"ab cd", 2, 1252, true, 2},           // the word ends right at the cut
        {"ab cd ef", 7, 1252, true, 6},
        {"hello", 0, 1252, true, 1},           // at least one character
        {japanese, 3, 932, false, 2},          // a double-byte character is never split
        {japanese, 5, 932, false, 4},
        {japanese, 1, 932, false, 2},
        {japaneseBlank, 6, 932, true, 3},
        {japaneseBlank, 6, 932, false, 5},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(OsWindowWrapLength(c.text, (unsigned)strlen(c.text), c.fit, c.codePage, c.atBlanks), c.expected)
            << c.text << " fit " << c.fit;
    }
}

void DestroyWhilePainting(TestWindow* wnd) {
    OsWindowDestroy(wnd);
}

TEST(NativeWindowDeath, DestroyDuringPaint) {
    EXPECT_EXIT(
        {
            TestWindow wnd;
            Create(&wnd, 40, 40);
            wnd.m_paint = DestroyWhilePainting;
            OsWindowRedraw(&wnd);
        },
        testing::ExitedWithCode(1), "!data->memDc");
}

}  // namespace
