/*
 * Drives the input module with a real window and checks the records that come out. Messages reach
 * its queue in three ways: posted to the window and pumped through TestInputProc, handed straight
 * to OsInputRecord, or queued with OsInputPost. Tests then read the translated OsMsg records with
 * Drain or OsInputGetRecord. The module's queue, button mask and hooks are global, so the fixtures
 * empty and reset them around each test. The InputKeys and InputDeath tests need no window and use
 * no fixture.
 */
#include "base/os/win32/osinput.h"
#include "base/os/win32/osinputtest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "base/os/win32/core/exeheap.h"

namespace {

// Offers each message to the module first; a nonzero result means it was taken. The listed
// messages are swallowed even when it returns 0, because the default procedure would act on them:
// WM_CLOSE would destroy the window at once, before the queued close record is read.
LRESULT CALLBACK TestInputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OsInputRecord(window, message, wParam, lParam))
        return 0;
    switch (message) {
        case WM_CLOSE:  // the queue's translation closes the window
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The window class is registered once per process and shared by all windows made here. The flag is
// set only on success, so a failed registration is tried again with the next window.
HWND CreateInputWindow() {
    static bool registered;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = TestInputProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QmInputTest";
        registered = RegisterClassW(&wc) != 0;
    }
    return CreateWindowExW(0, L"QmInputTest", L"input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320, 240,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Runs until no message is waiting or a quit message arrives; without the second test a quit would
// not end the loop.
void PumpAll() {
    int quit = 0;
    while (OsPumpMessage(&quit) && !quit) {
    }
}

// Reads records until the queue is empty. The record is cleared after each read, so a field that
// one translation leaves alone cannot show the value of the record before.
std::vector<OsMsg> Drain() {
    std::vector<OsMsg> out;
    OsMsg msg = {};
    while (OsInputGetRecord(&msg)) {
        out.push_back(msg);
        memset(&msg, 0, sizeof(msg));
    }
    return out;
}

// Keeps the order of arrival, which lets tests compare by index.
std::vector<OsMsg> OfKind(const std::vector<OsMsg>& msgs, unsigned kind) {
    std::vector<OsMsg> out;
    for (const OsMsg& msg : msgs) {
        if (msg.kind == kind)
            out.push_back(msg);
    }
    return out;
}

// Takes a reference so that tests can pass a braced message directly.
void Post(const OsWndMsg& msg) {
    OsInputPost(&msg);
}

// A real window under the display; each test starts with an empty queue.
class Input : public testing::Test {
protected:
    static void SetUpTestSuite() { s_window = CreateInputWindow(); }
    // Destroying the window sends it further messages; they are pumped before the reset so that
    // nothing stays queued for later suites.
    static void TearDownTestSuite() {
        DestroyWindow(s_window);
        PumpAll();
        OsInputTestReset();
    }
    // A window that could not be created fails each test here. Creation and earlier tests leave
    // activation, focus or mouse records behind, so these are read away before the module is
    // reset.
    void SetUp() override {
        ASSERT_NE(s_window, nullptr);
        PumpAll();
        Drain();
        OsInputTestReset();
    }
    void TearDown() override { OsInputTestReset(); }

    // The result may also hold records from real activity on the display, such as mouse moves over
    // the window; tests therefore pick out the kinds they check.
    std::vector<OsMsg> PostAndDrain(UINT message, WPARAM wParam, LPARAM lParam) {
        PostMessageW(s_window, message, wParam, lParam);
        PumpAll();
        return Drain();
    }
    static HWND s_window;
};
HWND Input::s_window;

// Wine's US layout maps the numeric-pad '*' scan code to Print Screen's virtual key.
bool RunningUnderWine() {
    // Wine's ntdll exports this function, and the one in Windows does not.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Builds a key message's lParam: repeat count 1, the scan code from bit 16, the extended bit 24
// and the "was already down" bit 30. Scan code 0x1E with repeat gives 0x401E0001.
LPARAM KeyParam(unsigned scanCode, bool extended, bool repeat = false) {
    return (LPARAM)(1 | (scanCode << 16) | (extended ? 1u << 24 : 0) | (repeat ? 1u << 30 : 0));
}

struct KeyCase {
    unsigned scanCode;
    bool extended;
    // The expected key number: the character itself for letters and digits, the module's own
    // numbering for the rest.
    unsigned key;
};

// Scan codes of the US keyboard, the main block first, then the numeric pad
// (Num Lock off: the navigation keys without the extended bit).
const KeyCase s_keyCases[] = {
    {0x1E, false, 'A'}, {0x30, false, 'B'}, {0x2E, false, 'C'}, {0x20, false, 'D'}, {0x12, false, 'E'},
    {0x21, false, 'F'}, {0x22, false, 'G'}, {0x23, false, 'H'}, {0x17, false, 'I'}, {0x24, false, 'J'},
    {0x25, false, 'K'}, {0x26, false, 'L'}, {0x32, false, 'M'}, {0x31, false, 'N'}, {0x18, false, 'O'},
    {0x19, false, 'P'}, {0x10, false, 'Q'}, {0x13, false, 'R'}, {0x1F, false, 'S'}, {0x14, false, 'T'},
    {0x16, false, 'U'}, {0x2F, false, 'V'}, {0x11, false, 'W'}, {0x2D, false, 'X'}, {0x15, false, 'Y'},
    {0x2C, false, 'Z'}, {0x0B, false, '0'}, {0x02, false, '1'}, {0x03, false, '2'}, {0x04, false, '3'},
    {0x05, false, '4'}, {0x06, false, '5'}, {0x07, false, '6'}, {0x08, false, '7'}, {0x09, false, '8'},
    {0x0A, false, '9'}, {0x3B, false, 0x20}, {0x3C, false, 0x21}, {0x3D, false, 0x22}, {0x3E, false, 0x23},
    {0x3F, false, 0x24}, {0x40, false, 0x25}, {0x41, false, 0x26}, {0x42, false, 0x27}, {0x43, false, 0x28},
    {0x44, false, 0x29}, {0x57, false, 0x2A}, {0x58, false, 0x2B},
    {0x38, false, 0x00}, {0x38, true, 0x72},  // left and right Alt
    {0x1D, false, 0x01}, {0x1D, true, 0x73},  // left and right Control
    {0x2A, false, 0x02}, {0x36, false, 0x02}, // both Shifts
    {0x28, false, 0x03}, {0x2B, false, 0x04}, {0x3A, false, 0x05}, {0x33, false, 0x06}, {0x0C, false, 0x07},
    {0x0D, false, 0x08}, {0x01, false, 0x09}, {0x1A, false, 0x0A}, {0x34, false, 0x0C}, {0x1B, false, 0x0D},
    {0x27, false, 0x0E}, {0x35, false, 0x0F}, {0x29, false, 0x11}, {0x0E, false, 0x12}, {0x53, true, 0x13},
    {0x1C, false, 0x14}, {0x39, false, 0x15}, {0x0F, false, 0x16}, {0x4F, true, 0x17}, {0x47, true, 0x18},
    {0x52, true, 0x19}, {0x51, true, 0x1A}, {0x49, true, 0x1B}, {0x50, true, 0x1C}, {0x4B, true, 0x1D},
    {0x4D, true, 0x1E}, {0x48, true, 0x1F},
    {0x4E, false, 0x5B}, {0x53, false, 0x5C}, {0x35, true, 0x5D}, {0x37, false, 0x5E}, {0x52, false, 0x5F},
    {0x4F, false, 0x60}, {0x50, false, 0x61}, {0x51, false, 0x62}, {0x4B, false, 0x63}, {0x4C, false, 0x64},
    {0x4D, false, 0x65}, {0x47, false, 0x66}, {0x48, false, 0x67}, {0x49, false, 0x68}, {0x1C, true, 0x69},
    {0x4A, false, 0x6A},
    {0x00, false, OS_KEY_UNKNOWN}, {0x5B, true, OS_KEY_UNKNOWN},  // no key; left Windows key
};

// Each case is sent with the virtual key 'Q', so a correct result can only come from the scan code
// and the extended bit.
TEST_F(Input, KeyNumbersByScanCode) {
    for (const KeyCase& c : s_keyCases) {
        PostMessageW(s_window, WM_KEYDOWN, 'Q', KeyParam(c.scanCode, c.extended));
        PostMessageW(s_window, WM_KEYUP, 'Q', KeyParam(c.scanCode, c.extended));
    }
    // The whole table is queued before the first read, which also shows that a long run of records
    // keeps its order.
    PumpAll();
    std::vector<OsMsg> msgs = Drain();
    std::vector<OsMsg> downs = OfKind(msgs, OS_MSG_KEY_DOWN);
    std::vector<OsMsg> ups = OfKind(msgs, OS_MSG_KEY_UP);
    const unsigned cases = sizeof(s_keyCases) / sizeof(s_keyCases[0]);
    // Fatal checks, because the loop below indexes both lists by case number.
    ASSERT_EQ(downs.size(), cases);
    ASSERT_EQ(ups.size(), cases);
    for (unsigned i = 0; i < cases; ++i) {
        SCOPED_TRACE(testing::Message() << "scan code 0x" << std::hex << s_keyCases[i].scanCode
                                        << (s_keyCases[i].extended ? " extended" : ""));
        unsigned key = s_keyCases[i].scanCode == 0x37 && RunningUnderWine() ? OS_KEY_UNKNOWN : s_keyCases[i].key;
        EXPECT_EQ(downs[i].value, key);
        EXPECT_EQ(ups[i].value, key);
    }
}

// Covers how repeat, the Alt combinations and keys taken by an input method change what is
// reported. Each size check is fatal because the next line reads element 0.
TEST_F(Input, KeyMessageRules) {
    // The physical position decides: the key left of S is 'A' whatever the layout types.
    std::vector<OsMsg> msgs = PostAndDrain(WM_KEYDOWN, 'Q', KeyParam(0x1E, false, true));
    ASSERT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN).size(), 1u);
    EXPECT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN)[0].value, 0x41u);
    EXPECT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN)[0].flags, OS_MSG_FLAG_REPEAT);

    // Scan code 0x37 with the extended bit is Print Screen; without it the table above expects the
    // numeric pad's '*', 0x5E.
    msgs = PostAndDrain(WM_KEYDOWN, VK_SNAPSHOT, KeyParam(0x37, true));
    ASSERT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN).size(), 1u);
    EXPECT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN)[0].value, OS_KEY_PRINT_SCREEN);
    EXPECT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN)[0].flags, 0u);

    // Alt+F4 and Alt+Return stay with the system; their key-ups still come.
    msgs = PostAndDrain(WM_SYSKEYDOWN, VK_F4, KeyParam(0x3E, false));
    EXPECT_TRUE(OfKind(msgs, OS_MSG_KEY_DOWN).empty());
    msgs = PostAndDrain(WM_SYSKEYDOWN, VK_RETURN, KeyParam(0x1C, false));
    EXPECT_TRUE(OfKind(msgs, OS_MSG_KEY_DOWN).empty());
    msgs = PostAndDrain(WM_SYSKEYUP, VK_F4, KeyParam(0x3E, false));
    ASSERT_EQ(OfKind(msgs, OS_MSG_KEY_UP).size(), 1u);
    EXPECT_EQ(OfKind(msgs, OS_MSG_KEY_UP)[0].value, OS_KEY_F4);
    // Other Alt keys are ordinary key downs.
    msgs = PostAndDrain(WM_SYSKEYDOWN, 'X', KeyParam(0x2D, false));
    ASSERT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN).size(), 1u);
    EXPECT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN)[0].value, (unsigned)'X');
    // The numeric-pad Enter is no system key.
    msgs = PostAndDrain(WM_SYSKEYDOWN, VK_RETURN, KeyParam(0x1C, true));
    // It shares scan code 0x1C with the main Return key; the extended bit alone keeps it from
    // being left to the system.
    ASSERT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN).size(), 1u);
    EXPECT_EQ(OfKind(msgs, OS_MSG_KEY_DOWN)[0].value, OS_KEY_PAD_RETURN);

    // Keys the input method took.
    msgs = PostAndDrain(WM_KEYDOWN, VK_PROCESSKEY, KeyParam(0x1E, false));
    // The scan code is that of 'A', so the virtual key VK_PROCESSKEY must be what suppresses the
    // record, for the key-up as well.
    EXPECT_TRUE(OfKind(msgs, OS_MSG_KEY_DOWN).empty());
    msgs = PostAndDrain(WM_KEYUP, VK_PROCESSKEY, KeyParam(0x1E, false));
    EXPECT_TRUE(OfKind(msgs, OS_MSG_KEY_UP).empty());
}

// A character's value passes through unchanged, and bit 30 of its lParam becomes the repeat flag.
TEST_F(Input, Characters) {
    std::vector<OsMsg> msgs = OfKind(PostAndDrain(WM_CHAR, 0xE9, KeyParam(0x12, false, true)), OS_MSG_CHAR);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].value, 0xE9u);
    EXPECT_EQ(msgs[0].flags, OS_MSG_FLAG_REPEAT);
    // Control characters yield no record; 31 is the last below the space, which is tested next as
    // the first that passes.
    for (WPARAM ch : {WPARAM(13), WPARAM(8), WPARAM(31), WPARAM(127)})
        EXPECT_TRUE(OfKind(PostAndDrain(WM_CHAR, ch, 1), OS_MSG_CHAR).empty()) << ch;
    msgs = OfKind(PostAndDrain(WM_CHAR, ' ', 1), OS_MSG_CHAR);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].value, (unsigned)' ');
}

TEST_F(Input, MouseCaptureAndButtons) {
    // A capture left from before would produce a change message in the middle of the steps, so it
    // is given up and its records are read away first.
    ReleaseCapture();
    PumpAll();
    Drain();
    // One mouse message with the record it must produce and the state it must leave: mask and
    // captured are read after the message.
    struct Step {
        UINT message;
        WPARAM wParam;
        unsigned kind;
        unsigned button;
        unsigned flags;
        // Bit n stands for button n: left 1, middle 2, right 4, and the two extra buttons 8 and
        // 16.
        unsigned mask;
        bool captured;
    };
    // The steps build on each other. Left then right gives 1 and then 1 + 4 = 5; releasing left
    // leaves 4, so the capture is held until the right button goes up too. A double click counts
    // as a button down with flag 1, and both extra buttons together give 8 + 16 = 24.
    const Step steps[] = {
        {WM_LBUTTONDOWN, 0, OS_MSG_BUTTON_DOWN, 0, 0, 1, true},
        {WM_RBUTTONDOWN, 0, OS_MSG_BUTTON_DOWN, 2, 0, 5, true},
        {WM_LBUTTONUP, 0, OS_MSG_BUTTON_UP, 0, 0, 4, true},
        {WM_RBUTTONUP, 0, OS_MSG_BUTTON_UP, 2, 0, 0, false},
        {WM_MBUTTONDBLCLK, 0, OS_MSG_BUTTON_DOWN, 1, 1, 2, true},
        {WM_MBUTTONUP, 0, OS_MSG_BUTTON_UP, 1, 0, 0, false},
        {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), OS_MSG_BUTTON_DOWN, 3, 0, 8, true},
        {WM_XBUTTONDBLCLK, MAKEWPARAM(0, XBUTTON2), OS_MSG_BUTTON_DOWN, 4, 1, 24, true},
        {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), OS_MSG_BUTTON_UP, 4, 0, 8, true},
        {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), OS_MSG_BUTTON_UP, 3, 0, 0, false},
        {WM_RBUTTONDBLCLK, 0, OS_MSG_BUTTON_DOWN, 2, 1, 4, true},
        {WM_RBUTTONUP, 0, OS_MSG_BUTTON_UP, 2, 0, 0, false},
    };
    unsigned captureChanges = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << step.message);
        std::vector<OsMsg> buttons;
        // Moves and capture records may arrive alongside, so only the button records are kept.
        for (const OsMsg& msg : PostAndDrain(step.message, step.wParam, MAKELPARAM(7, 9))) {
            if (msg.kind == OS_MSG_BUTTON_DOWN || msg.kind == OS_MSG_BUTTON_UP)
                buttons.push_back(msg);
        }
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].kind, step.kind);
        EXPECT_EQ(buttons[0].value, step.button);
        EXPECT_EQ(buttons[0].flags, step.flags);
        EXPECT_EQ(OsInputTestButtonMask(), step.mask);
        EXPECT_EQ(GetCapture() == s_window, step.captured);
        // The release's own capture change finds no button down and yields nothing.
        PumpAll();
        captureChanges += (unsigned)OfKind(Drain(), OS_MSG_CAPTURE_LOST).size();
    }
    EXPECT_EQ(captureChanges, 0u);
}

// The module takes the capture when a button goes down. Releasing it from outside plays the part
// of another window taking it away.
TEST_F(Input, CaptureLost) {
    // Taken away while a button is down: reported once, the mask is cleared.
    std::vector<OsMsg> msgs = PostAndDrain(WM_LBUTTONDOWN, 0, 0);
    ASSERT_EQ(GetCapture(), s_window);
    ReleaseCapture();
    PumpAll();
    msgs = Drain();
    ASSERT_EQ(OfKind(msgs, OS_MSG_CAPTURE_LOST).size(), 1u);
    // With the mask left set, a later release would be matched to a press that had already been
    // given up.
    EXPECT_EQ(OsInputTestButtonMask(), 0u);
    // No button down: nothing.
    EXPECT_TRUE(OfKind(PostAndDrain(WM_CAPTURECHANGED, 0, 0), OS_MSG_CAPTURE_LOST).empty());
}

// Wheel messages carry screen coordinates and move messages client ones, but both records must
// hold client coordinates.
TEST_F(Input, WheelAndMove) {
    POINT origin = {0, 0};
    // The client area's origin on the screen; adding 10 and 20 to it must come back as just 10 and
    // 20.
    ASSERT_TRUE(ClientToScreen(s_window, &origin));
    std::vector<OsMsg> msgs = OfKind(PostAndDrain(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-240),
                                                  MAKELPARAM(origin.x + 10, origin.y + 20)),
                                     OS_MSG_WHEEL);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].x, 10);
    EXPECT_EQ(msgs[0].y, 20);
    EXPECT_EQ((int)msgs[0].value, -240);

    // The coordinates are signed 16-bit halves: -6 travels as 0xFFFA and has to be sign-extended,
    // or it would read 65530.
    msgs = PostAndDrain(WM_MOUSEMOVE, 0, MAKELPARAM(5, (WORD)-6));
    ASSERT_EQ(OfKind(msgs, OS_MSG_MOUSE_MOVE).size(), 1u);
    EXPECT_EQ(OfKind(msgs, OS_MSG_MOUSE_MOVE)[0].x, 5);
    EXPECT_EQ(OfKind(msgs, OS_MSG_MOUSE_MOVE)[0].y, -6);

    // The leave record is zeroed whole.
    PostMessageW(s_window, WM_MOUSELEAVE, 0, 0);
    PumpAll();
    OsMsg msg;
    // Fills the record with a pattern first, so that any byte the read leaves unwritten makes the
    // comparison fail.
    memset(&msg, 0x5A, sizeof(msg));
    ASSERT_TRUE(OsInputGetRecord(&msg));
    OsMsg zero = {};
    zero.kind = OS_MSG_MOUSE_LEAVE;
    EXPECT_EQ(memcmp(&msg, &zero, sizeof(msg)), 0);
}

// While the cursor is hidden, a move is reported as its distance from the center of the clip
// rectangle, and the cursor is put back there after each one.
TEST_F(Input, HiddenCursorGivesMovement) {
    POINT before;
    ASSERT_TRUE(GetCursorPos(&before));
    ASSERT_TRUE(OsInputHideCursor());
    POINT center;
    ASSERT_TRUE(OsInputCenterCursor(&center));
    RECT clip;
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_EQ(center.x, (clip.left + clip.right) / 2);
    EXPECT_EQ(center.y, (clip.top + clip.bottom) / 2);

    // The message needs client coordinates, so the screen point 3 right of and 4 above the center
    // is converted before it is posted.
    POINT point = {center.x + 3, center.y - 4};
    ASSERT_TRUE(ScreenToClient(s_window, &point));
    std::vector<OsMsg> msgs = PostAndDrain(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    ASSERT_FALSE(OfKind(msgs, OS_MSG_MOUSE_MOVE).empty());
    // Only the first move is checked, since putting the cursor back can cause further move
    // messages.
    EXPECT_EQ(OfKind(msgs, OS_MSG_MOUSE_MOVE)[0].x, 3);
    EXPECT_EQ(OfKind(msgs, OS_MSG_MOUSE_MOVE)[0].y, -4);
    POINT now;
    ASSERT_TRUE(GetCursorPos(&now));
    EXPECT_EQ(now.x, center.x);
    EXPECT_EQ(now.y, center.y);

    OsInputShowCursor();
    // Showing the cursor returns it to where it was before it was hidden.
    ASSERT_TRUE(GetCursorPos(&now));
    EXPECT_EQ(now.x, before.x);
    EXPECT_EQ(now.y, before.y);
}

// Checks that focus records keep the order of the messages across two windows that share one
// queue.
TEST_F(Input, FocusChanges) {
    HWND other = CreateInputWindow();
    ASSERT_NE(other, nullptr);
    // Creating a window can move the real focus, so those records are read away before the
    // sequence starts.
    PumpAll();
    Drain();
    // The focus messages of a switch and back, sent as the system sends them:
    // on the shared display, other test programs' windows may take the real
    // focus at any moment.
    SendMessageW(s_window, WM_KILLFOCUS, (WPARAM)other, 0);
    SendMessageW(other, WM_SETFOCUS, (WPARAM)s_window, 0);
    SendMessageW(other, WM_KILLFOCUS, (WPARAM)s_window, 0);
    SendMessageW(s_window, WM_SETFOCUS, (WPARAM)other, 0);
    PumpAll();
    std::vector<OsMsg> msgs = Drain();
    std::vector<unsigned> focus;
    for (const OsMsg& msg : msgs) {
        if (msg.kind == OS_MSG_FOCUS_LOST || msg.kind == OS_MSG_FOCUS_GAINED)
            focus.push_back(msg.kind);
    }
    // Lost by the first window, gained and lost by the other, gained again.
    const std::vector<unsigned> expected = {OS_MSG_FOCUS_LOST, OS_MSG_FOCUS_GAINED, OS_MSG_FOCUS_LOST,
                                            OS_MSG_FOCUS_GAINED};
    EXPECT_EQ(focus, expected);
    DestroyWindow(other);
    PumpAll();
}

struct TranslateCase {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    // The expected return value; with 0 no record is given out and expected is not compared.
    int produced;
    OsMsg expected;
};

// Calls the translation directly, without queue or window procedure, so each row depends on its
// own message alone.
TEST_F(Input, TranslationTable) {
    // The expected records list kind, x, y, value, flags and data. WM_ACTIVATE is judged by its
    // low word only: WA_CLICKACTIVE, which is 2, becomes 1, and WA_INACTIVE becomes 0 although the
    // high word is set. For WM_DEVICECHANGE, 0x8000 gives 1, 0x8004 gives 0 and 0x0007 gives no
    // record. An input-method character of 9 is dropped as a control character.
    const TranslateCase cases[] = {
        {WM_MOVE, 0, MAKELPARAM(-5, 7), 1, {OS_MSG_WINDOW_MOVE, -5, 7, 0, 0, nullptr}},
        {WM_SIZE, 0, MAKELPARAM(640, 480), 1, {OS_MSG_SIZE, 640, 480, 0, 0, nullptr}},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, 1, {OS_MSG_ACTIVATE, 0, 0, 1, 0, nullptr}},
        {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, 1, {OS_MSG_ACTIVATE, 0, 0, 0, 0, nullptr}},
        {WM_ACTIVATEAPP, 1, 0, 1, {OS_MSG_ACTIVATE_APP, 0, 0, 1, 0, nullptr}},
        {WM_TIMER, 1, 0, 1, {OS_MSG_TIMER, 0, 0, 0, 0, nullptr}},
        {WM_DEVICECHANGE, 0x8000, 0, 1, {OS_MSG_DEVICE_CHANGE, 0, 0, 1, 0, nullptr}},
        {WM_DEVICECHANGE, 0x8004, 0, 1, {OS_MSG_DEVICE_CHANGE, 0, 0, 0, 0, nullptr}},
        {WM_DEVICECHANGE, 0x0007, 0, 0, {}},
        {OS_WM_APP0, 0, 0, 1, {OS_MSG_APP0, 0, 0, 0, 0, nullptr}},
        {OS_WM_APP1, 0, 0, 1, {OS_MSG_APP1, 0, 0, 0, 0, nullptr}},
        {OS_WM_IME_CHAR, 0x4E2D, 1 << 30, 1, {OS_MSG_IME_CHAR, 0, 0, 0x4E2D, OS_MSG_FLAG_REPEAT, nullptr}},
        {OS_WM_IME_CHAR, 9, 0, 0, {}},
        {OS_WM_IME_CAND_CLOSE, 0, 0, 1, {OS_MSG_IME_CAND_CLOSE, 0, 0, 0, 0, nullptr}},
        {OS_WM_IME_READING_CLOSE, 0, 0, 1, {OS_MSG_IME_READING_CLOSE, 0, 0, 0, 0, nullptr}},
        // Blocks are required.
        {OS_WM_IME_MSG, 0, 0, 0, {}},
        {OS_WM_IME_COMPOSITION, 0, 0, 0, {}},
        {OS_WM_IME_CAND_CHANGE, 0, 0, 0, {}},
        {OS_WM_IME_CAND_OPEN, 0, 0, 0, {}},
        {OS_WM_IME_READING, 0, 0, 0, {}},
        // The input-method layer's own, and anything unknown.
        {WM_IME_NOTIFY, 3, 1, 0, {}},
        {WM_INPUTLANGCHANGE, 0, 0, 0, {}},
        {OS_WM_IME_READING_TEXT, 0, 0, 0, {}},
        {WM_PAINT, 0, 0, 0, {}},
        {0x800B, 0, 0, 0, {}},
    };
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.message);
        // The null last member is the data block, which is why the rows that need a block expect
        // nothing.
        OsWndMsg msg = {s_window, c.message, c.wParam, c.lParam, nullptr};
        OsMsg out = {};
        EXPECT_EQ(OsInputTranslate(&msg, &out), c.produced);
        if (c.produced) {
            EXPECT_EQ(memcmp(&out, &c.expected, sizeof(out)), 0) << out.kind << " " << out.value;
        }
    }
}

// Messages from an input method can carry a heap block. For OS_WM_IME_MSG the block is itself a
// finished OsMsg whose content becomes the record; for the others the pointer is passed on to the
// reader.
TEST_F(Input, BlocksTravelWithRecords) {
    OsMsg* prepared = (OsMsg*)ALLOCZERO(sizeof(OsMsg));
    prepared->kind = OS_MSG_IME_STATUS;
    prepared->value = 0x30001;
    prepared->flags = 3;
    Post({nullptr, OS_WM_IME_MSG, 0, 0, prepared});
    void* composition = ALLOC(64);
    Post({nullptr, OS_WM_IME_COMPOSITION, 0, 0, composition});
    void* candidates = ALLOC(64);
    Post({nullptr, OS_WM_IME_CAND_OPEN, 0, 0, candidates});
    Post({nullptr, OS_WM_IME_CAND_CHANGE, 0, 0, nullptr});  // dropped
    void* reading = ALLOC(16);
    Post({nullptr, OS_WM_IME_READING, 0, 0, reading});

    std::vector<OsMsg> msgs = Drain();
    // Five messages were posted; the candidate change without a block produces no record.
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0].kind, (unsigned)OS_MSG_IME_STATUS);
    EXPECT_EQ(msgs[0].value, 0x30001u);
    EXPECT_EQ(msgs[0].flags, 3u);
    EXPECT_EQ(msgs[1].kind, (unsigned)OS_MSG_IME_COMPOSITION);
    EXPECT_EQ(msgs[1].data, composition);
    EXPECT_EQ(msgs[2].kind, (unsigned)OS_MSG_IME_CAND_OPEN);
    EXPECT_EQ(msgs[2].data, candidates);
    EXPECT_EQ(msgs[3].kind, (unsigned)OS_MSG_IME_READING);
    EXPECT_EQ(msgs[3].data, reading);
    // The reader owns the blocks of records 1 to 3 and frees them. Record 0 is left out because
    // its content arrived in the record itself.
    for (unsigned i = 1; i < 4; ++i)
        FREE(msgs[i].data);
    // Reading the last record empties the queue.
    EXPECT_EQ(OsInputTestQueueBytes(), 0u);
    EXPECT_EQ(OsInputTestReadOffset(), 0u);
}

// Follows the queue's size in bytes through repeated compactions. Records already read go at the
// next one; an unread record stays through two and goes with the third.
TEST_F(Input, UnreadRecordSurvivesTwoCompactions) {
    const unsigned size = sizeof(OsWndMsg);
    for (unsigned i = 0; i < 3; ++i)
        Post({nullptr, OS_WM_APP0, i, 0, nullptr});
    OsMsg msg = {};
    ASSERT_TRUE(OsInputGetRecord(&msg));
    // The read offset counts bytes, so after one of three records it equals one record's size.
    EXPECT_EQ(OsInputTestReadOffset(), size);

    OsInputCompact(s_window);  // drops the record that was read
    EXPECT_EQ(OsInputTestQueueBytes(), 2 * size);
    EXPECT_EQ(OsInputTestReadOffset(), 0u);
    // This record joins after the first compaction, so it is one compaction younger than the two
    // before it and outlasts them.
    Post({nullptr, OS_WM_APP1, 0, 0, nullptr});
    OsInputCompact(s_window);  // nothing is stale yet
    EXPECT_EQ(OsInputTestQueueBytes(), 3 * size);
    OsInputCompact(s_window);  // the two from before the first compaction go
    EXPECT_EQ(OsInputTestQueueBytes(), size);
    ASSERT_TRUE(OsInputGetRecord(&msg));
    EXPECT_EQ(msg.kind, (unsigned)OS_MSG_APP1);
    // The newest record was the only one left.
    EXPECT_FALSE(OsInputGetRecord(&msg));

    // An empty queue compacts to nothing.
    OsInputCompact(s_window);
    // Run twice, so that whatever the first call remembers about an empty queue is tested as well.
    OsInputCompact(s_window);
    EXPECT_EQ(OsInputTestQueueBytes(), 0u);
}

// Closing is delayed: WM_CLOSE is queued as a record, and the window is destroyed only when
// reading reaches that record.
TEST_F(Input, CloseRecordDestroysWhenRead) {
    HWND window = CreateInputWindow();
    ASSERT_NE(window, nullptr);
    PumpAll();
    Drain();
    // The result 0 leaves the message to the window procedure, which is why TestInputProc has to
    // swallow WM_CLOSE.
    EXPECT_EQ(OsInputRecord(window, WM_CLOSE, 0, 0), 0);
    Post({nullptr, OS_WM_APP0, 0, 0, nullptr});
    EXPECT_EQ(OsInputTestCloseIndex(), 0);
    EXPECT_TRUE(IsWindow(window));  // queued, not yet read
    OsMsg msg = {};
    // One read passes two records: the close record destroys the window without giving anything
    // out, and the next one is returned.
    ASSERT_TRUE(OsInputGetRecord(&msg));
    EXPECT_EQ(msg.kind, (unsigned)OS_MSG_APP0);
    EXPECT_FALSE(IsWindow(window));
    // -1 means that no close record is queued.
    EXPECT_EQ(OsInputTestCloseIndex(), -1);
}

// A close request must not be lost when nobody reads the queue: dropping its record destroys the
// window too.
TEST_F(Input, UnreadCloseRecordDestroysWhenDropped) {
    HWND window = CreateInputWindow();
    ASSERT_NE(window, nullptr);
    PumpAll();
    Drain();
    Post({nullptr, OS_WM_APP0, 0, 0, nullptr});
    OsInputRecord(window, WM_CLOSE, 0, 0);
    // The close index is a byte offset, here just behind the one record posted before.
    EXPECT_EQ(OsInputTestCloseIndex(), (int)sizeof(OsWndMsg));
    OsInputCompact(window);
    OsInputCompact(window);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(OsInputTestCloseIndex(), (int)sizeof(OsWndMsg));
    // The third compaction is the first to drop records that were never read.
    OsInputCompact(window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(OsInputTestCloseIndex(), -1);
    PumpAll();
}

// A boundary case: the part cut away ends exactly where the close record begins, so that record
// must be moved to the front and not treated as dropped.
TEST_F(Input, CloseRecordNextToReadSurvivesCompaction) {
    HWND window = CreateInputWindow();
    ASSERT_NE(window, nullptr);
    PumpAll();
    Drain();
    Post({nullptr, OS_WM_APP0, 0, 0, nullptr});
    OsInputRecord(window, WM_CLOSE, 0, 0);
    OsMsg msg = {};
    ASSERT_TRUE(OsInputGetRecord(&msg));
    OsInputCompact(window);  // cuts exactly up to the close record
    EXPECT_TRUE(IsWindow(window));
    // The index moved with the record, from one record's size down to 0.
    EXPECT_EQ(OsInputTestCloseIndex(), 0);
    Drain();
    EXPECT_FALSE(IsWindow(window));
    PumpAll();
}

// The system delivers a quit message only after the other posted messages, so the WM_APP message
// guarantees at least one ordinary step before it.
TEST_F(Input, PumpTurnsQuitIntoQuitInput) {
    PostMessageW(s_window, WM_APP, 0, 0);
    PostQuitMessage(7);
    int quit = 0;
    int steps = 0;
    while (OsPumpMessage(&quit) && !quit)
        ++steps;
    // The flag is 1 and not the exit code 7 given to PostQuitMessage.
    EXPECT_EQ(quit, 1);
    EXPECT_GE(steps, 1);
    EXPECT_EQ(OsPumpMessage(&quit), 0);
    // A call that finds no message clears the flag, so an earlier quit is not reported again.
    EXPECT_EQ(quit, 0);
}

// The two queries read the thread's keyboard state, which the test can set without real key
// presses. The saved state is put back at the end because later tests run on the same thread.
TEST(InputKeys, ThreadKeyStates) {
    BYTE saved[256];
    ASSERT_TRUE(GetKeyboardState(saved));
    BYTE state[256] = {};
    ASSERT_TRUE(SetKeyboardState(state));
    EXPECT_EQ(OsInputIsShiftDown(OS_KEY_SHIFT), 0);
    EXPECT_EQ(OsInputIsCapsLockOn(OS_KEY_CAPS_LOCK), 0);
    // The high bit of an entry means held down and the low bit toggled on: Shift is tested by the
    // first, Caps Lock by the second.
    state[VK_SHIFT] = 0x80;
    state[VK_CAPITAL] = 0x01;  // toggled, not held
    ASSERT_TRUE(SetKeyboardState(state));
    EXPECT_EQ(OsInputIsShiftDown(OS_KEY_SHIFT), 1);
    EXPECT_EQ(OsInputIsCapsLockOn(OS_KEY_CAPS_LOCK), 1);
    SetKeyboardState(saved);
}

// Takes the module's key numbers, not virtual keys: 0x06, 0x0F and 0x15 are the comma, slash and
// space keys of the table above. Keys without a character give 0.
TEST(InputKeys, KeyCharacters) {
    EXPECT_EQ(OsInputGetKeyChar('A'), L'A');
    EXPECT_EQ(OsInputGetKeyChar('7'), L'7');
    EXPECT_EQ(OsInputGetKeyChar(0x06), L',');
    EXPECT_EQ(OsInputGetKeyChar(0x0F), L'/');
    EXPECT_EQ(OsInputGetKeyChar(0x15), L' ');
    EXPECT_EQ(OsInputGetKeyChar(OS_KEY_PRINT_SCREEN), 0);
    EXPECT_EQ(OsInputGetKeyChar(OS_KEY_UNKNOWN), 0);
    EXPECT_EQ(OsInputGetKeyChar(0x6B), 0);  // a gap in the numbers
}

// The modifiers have to match as well as the key: F5 counts only alone, F6 only with Shift, and F7
// with Control or Shift but not with both. F10 needs Control and ignores Shift.
TEST(InputKeys, ImeHotKeys) {
    struct Case {
        unsigned vKey;
        bool control;
        bool shift;
        // The expected answer: whether the combination belongs to the input method.
        bool held;
    };
    const Case cases[] = {
        {VK_BACK, true, false, true},   {VK_BACK, false, false, false}, {'8', true, false, true},
        {'Y', true, false, true},       {VK_SPACE, true, false, true},  {VK_DELETE, true, false, true},
        {VK_APPS, false, false, true},  {VK_APPS, true, false, false},  {VK_F2, false, false, true},
        {VK_F5, false, false, true},    {VK_F5, false, true, false},    {VK_F6, false, true, true},
        {VK_F6, false, false, false},   {VK_F7, true, false, true},     {VK_F7, false, true, true},
        {VK_F7, true, true, false},     {VK_F8, false, true, true},     {VK_F9, true, false, true},
        {VK_F10, true, false, true},    {VK_F10, true, true, true},     {VK_F10, false, true, false},
        {VK_F11, true, false, true},    {VK_F12, true, false, true},    {'A', true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsInputIsImeHotKey(c.vKey, c.control, c.shift), c.held)
            << c.vKey << " ctrl " << c.control << " shift " << c.shift;
}

// A stand-in input-method layer.
struct FakeIme {
    // Counts and last arguments of the hook calls, for the tests to compare.
    unsigned filtered = 0;
    unsigned focusGained = 0;
    unsigned focusLost = 0;
    unsigned heldBack = 0;
    wchar_t text[16] = {};
    unsigned selection[3] = {};
    int rect[4] = {};
};
// Global because the hooks are plain function pointers: their lambdas capture nothing and have no
// other place to keep state.
FakeIme s_fakeIme;

// The entries are matched by position, so their order has to follow the members of OsImeHooks.
const OsImeHooks s_fakeHooks = {
    [](OsWndMsg* msg) -> int {
        ++s_fakeIme.filtered;
        if (msg->message != WM_IME_NOTIFY)
            return 0;
        // Attaches a block as a real layer would, so that its way through the queue can be
        // followed. Returning 1 reports the message as taken.
        msg->data = ALLOC(8);
        return 1;
    },
    [](const OsWndMsg* msg, OsMsg* osMsg) -> int {
        if (msg->message != WM_IME_NOTIFY || !msg->data)
            return 0;
        osMsg->kind = OS_MSG_IME_CAND_OPEN;
        // Passes the same block on to the record, whose reader then has to free it.
        osMsg->data = msg->data;
        return 1;
    },
    [](HWND) { ++s_fakeIme.focusGained; },
    [](HWND) { ++s_fakeIme.focusLost; },
    [](MSG* msg) -> int { return PeekMessageW(msg, nullptr, 0, 0, PM_NOREMOVE); },
    [](MSG* msg, int* heldBack) -> int {
        int result = GetMessageW(msg, nullptr, 0, 0);
        *heldBack = msg->message == WM_KEYDOWN && msg->wParam == VK_PROCESSKEY;
        // A key the input method has taken arrives as VK_PROCESSKEY; the out value tells the pump
        // to hold it back.
        s_fakeIme.heldBack += *heldBack;
        return result;
    },
    [](const wchar_t text[], unsigned count) {
        // The count includes the terminator and must not exceed the 16 characters of the array.
        memcpy(s_fakeIme.text, text, count * sizeof(wchar_t));
    },
    [](int left, int top, int right, int bottom) {
        s_fakeIme.rect[0] = left;
        s_fakeIme.rect[1] = top;
        s_fakeIme.rect[2] = right;
        s_fakeIme.rect[3] = bottom;
    },
    [](unsigned caret, unsigned selStart, unsigned selEnd) {
        s_fakeIme.selection[0] = caret;
        s_fakeIme.selection[1] = selStart;
        s_fakeIme.selection[2] = selEnd;
    },
};

class InputIme : public Input {
protected:
    // The base set-up pumps and drains first, so leftover messages do not reach the hooks or raise
    // the counts.
    void SetUp() override {
        Input::SetUp();
        s_fakeIme = FakeIme();
        OsInputSetImeHooks(&s_fakeHooks);
    }
    void TearDown() override {
        // The hook pointer is global; clearing it keeps the fake layer out of later tests.
        OsInputSetImeHooks(nullptr);
        Input::TearDown();
    }
};

// Shows the split between recording and reading: the filter sees each message as it is recorded,
// while translation and the focus hooks wait until the record is read.
TEST_F(InputIme, HooksSeeAndTranslate) {
    // The result 1 comes from the filter, which takes this message only; the focus messages are
    // queued but return 0.
    EXPECT_EQ(OsInputRecord(s_window, WM_IME_NOTIFY, 3, 1), 1);
    EXPECT_EQ(OsInputRecord(s_window, WM_SETFOCUS, 0, 0), 0);
    EXPECT_EQ(OsInputRecord(s_window, WM_KILLFOCUS, 0, 0), 0);
    EXPECT_EQ(s_fakeIme.filtered, 3u);
    EXPECT_EQ(s_fakeIme.focusGained, 0u);  // hooks run when the record is read
    std::vector<OsMsg> msgs = Drain();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].kind, (unsigned)OS_MSG_IME_CAND_OPEN);
    ASSERT_NE(msgs[0].data, nullptr);
    FREE(msgs[0].data);
    EXPECT_EQ(msgs[1].kind, (unsigned)OS_MSG_FOCUS_GAINED);
    EXPECT_EQ(msgs[2].kind, (unsigned)OS_MSG_FOCUS_LOST);
    EXPECT_EQ(s_fakeIme.focusGained, 1u);
    EXPECT_EQ(s_fakeIme.focusLost, 1u);

    // A record dropped unread gives its block back.
    OsInputRecord(s_window, WM_IME_NOTIFY, 5, 1);
    // Three rounds, because an unread record survives the first two.
    for (int i = 0; i < 3; ++i)
        OsInputCompact(s_window);
    EXPECT_EQ(OsInputTestQueueBytes(), 0u);
}

// The key-down is counted by the hook and never reaches the queue as a key record. The key-up for
// the same scan code carries an ordinary virtual key and comes through.
TEST_F(InputIme, PumpHoldsBackWhatTheInputMethodTakes) {
    PostMessageW(s_window, WM_KEYDOWN, VK_PROCESSKEY, KeyParam(0x1E, false));
    PostMessageW(s_window, WM_KEYUP, 'A', KeyParam(0x1E, false));
    PumpAll();
    std::vector<OsMsg> msgs = Drain();
    EXPECT_EQ(s_fakeIme.heldBack, 1u);
    EXPECT_TRUE(OfKind(msgs, OS_MSG_KEY_DOWN).empty());
    EXPECT_EQ(OfKind(msgs, OS_MSG_KEY_UP).size(), 1u);
}

// Checks that text, rectangle and selection reach the hooks with their arguments in the right
// places.
TEST_F(InputIme, ControlsReachTheInputMethod) {
    // The length 4 counts the terminator, which the copy needs for the string comparison.
    OsInputImeSetText(L"abc", 4);
    EXPECT_STREQ(s_fakeIme.text, L"abc");
    OsInputImeSetTextRect(1, -2, 3, 4);
    EXPECT_EQ(s_fakeIme.rect[1], -2);
    EXPECT_EQ(s_fakeIme.rect[3], 4);
    OsInputImeSetSelection(5, 2, 7);
    EXPECT_EQ(s_fakeIme.selection[0], 5u);
    EXPECT_EQ(s_fakeIme.selection[2], 7u);
    OsInputSetImeHooks(nullptr);
    OsInputImeSetText(L"x", 2);  // no layer: nothing happens
    // Still the text from the first call, since the hooks were removed before the second.
    EXPECT_STREQ(s_fakeIme.text, L"abc");
}

// Each statement runs in a child process that must end with exit code 1 and print the given text,
// so the fatal assertion does not end the test program. The key queries accept only their own
// keys: Caps Lock is wrong for one and Shift for another.
TEST(InputDeath, Misuse) {
    EXPECT_EXIT(OsInputIsKeyPressed(OS_KEY_CAPS_LOCK), testing::ExitedWithCode(1),
                "No valid case for switch variable 'key'");
    EXPECT_EXIT(OsInputIsShiftDown(OS_KEY_ALT), testing::ExitedWithCode(1), "No valid case for switch variable 'key'");
    EXPECT_EXIT(OsInputIsCapsLockOn(OS_KEY_SHIFT), testing::ExitedWithCode(1),
                "No valid case for switch variable 'key'");
    EXPECT_EXIT(OsInputGetRecord(nullptr), testing::ExitedWithCode(1), "osMsg");
}

}  // namespace
