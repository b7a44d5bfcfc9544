// Real keyboard and mouse input through a real window on the game thread,
// sent through the display server, arriving as events.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/os/win32/osinput.h"
#include "base/rtl/prop.h"
#include "engine/event/evttest.h"
#include "engine/event/tests/evtlive.h"

namespace {

const int CLIENT_WIDTH = 320;
const int CLIENT_HEIGHT = 240;

struct LiveEvent {
    unsigned id;
    std::vector<uint32_t> words;
};

std::mutex s_lock;
std::vector<LiveEvent> s_events;
HWND s_window;
HANDLE s_focused;    // the window has the focus
HANDLE s_keyMarker;  // F5 went up: what was sent before it has arrived
HANDLE s_rightDown;     // the right button's press arrived and held the relative mode
HANDLE s_cursorMarker;  // the relative mode ended

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OsInputRecord(window, message, wParam, lParam))
        return 0;
    switch (message) {
        case WM_CLOSE:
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

// Keeps an event's id and words.
LiveEvent Store(const EventHdr* hdr, const void* data) {
    LiveEvent event = {hdr->id, std::vector<uint32_t>(hdr->bytes / 4)};
    if (hdr->bytes)
        memcpy(event.words.data(), data, hdr->bytes / 4 * 4);
    std::lock_guard<std::mutex> lock(s_lock);
    s_events.push_back(event);
    return event;
}

void KeepLive(const EventHdr* hdr, const void* data) {
    LiveEvent event = Store(hdr, data);
    if (hdr->id == EVENT_FOCUS_GAINED)
        SetEvent(s_focused);
    if (hdr->id == EVENT_KEY_UP && event.words[0] == OS_KEY_F1 + 4)
        SetEvent(s_keyMarker);
    if (hdr->id == EVENT_CURSOR && event.words[0] == 1)
        SetEvent(s_cursorMarker);
    // A held right button turns on the relative mode.
    if (hdr->id == EVENT_MOUSE_DOWN && event.words[0] == 2) {
        EventCaptureMouse(2);
        SetEvent(s_rightDown);
    }
}

void CloseWindow(const EventHdr*, const void*) {
    DestroyWindow(s_window);
    s_window = nullptr;
}

void OpenWindow(const EventHdr*, const void*) {
    EventSetRate(100);
    for (unsigned id = 0; id < EVENTS; ++id) {
        if (id != EVENT_TICK && id != EVENT_RENDER && id != EVENT_START && id != EVENT_TIMER)
            EventRegisterHandler(id, KeepLive, 0);
    }
    EventRegisterHandler(EVENT_CLOSE, CloseWindow, 0);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = GameWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QmEventTest";
    wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    RegisterClassW(&wc);
    RECT rect = {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    s_window = CreateWindowExW(0, L"QmEventTest", L"events", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                               rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(s_window);
    SetFocus(s_window);
}

void SendKey(WORD vKey, WORD scanCode, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vKey;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

std::vector<LiveEvent> EventsOf(unsigned id) {
    std::lock_guard<std::mutex> lock(s_lock);
    std::vector<LiveEvent> out;
    for (const LiveEvent& event : s_events) {
        if (event.id == id)
            out.push_back(event);
    }
    return out;
}

float F(uint32_t word) {
    float value;
    memcpy(&value, &word, 4);
    return value;
}

class EventWindow : public EventLive {
protected:
    void SetUp() override {
        EventLive::SetUp();
        s_events.clear();
        s_focused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        s_keyMarker = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        s_cursorMarker = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        s_rightDown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override {
        CloseHandle(s_focused);
        CloseHandle(s_keyMarker);
        CloseHandle(s_cursorMarker);
        CloseHandle(s_rightDown);
        EventLive::TearDown();
    }
};

TEST_F(EventWindow, RealInputBecomesEvents) {
    ASSERT_NE(EventContextCreate(OpenWindow, 0, nullptr), nullptr);
    HANDLE run = StartRun();
    ASSERT_EQ(WaitForSingleObject(s_focused, LIVE_WAIT_MS), WAIT_OBJECT_0);

    // The pointer to a point of the client area, a left click and a wheel turn.
    POINT target = {80, 60};
    ClientToScreen(s_window, &target);
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, MulDiv(target.x, 65536, screenWidth) + 16,
              MulDiv(target.y, 65536, screenHeight) + 16);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    SendMouse(MOUSEEVENTF_WHEEL, 0, 0, WHEEL_DELTA);
    // 'A', then Shift+'B', then F5 as the marker.
    SendKey('A', 0x1E, false);
    SendKey('A', 0x1E, true);
    SendKey(VK_SHIFT, 0x2A, false);
    SendKey('B', 0x30, false);
    SendKey('B', 0x30, true);
    SendKey(VK_SHIFT, 0x2A, true);
    SendKey(VK_F5, 0x3F, false);
    SendKey(VK_F5, 0x3F, true);
    ASSERT_EQ(WaitForSingleObject(s_keyMarker, LIVE_WAIT_MS), WAIT_OBJECT_0);

    // A held right button: the relative mode, motion as deltas, and its end.
    // The mode needs the button still held when its press is delivered.
    SendMouse(MOUSEEVENTF_RIGHTDOWN);
    ASSERT_EQ(WaitForSingleObject(s_rightDown, LIVE_WAIT_MS), WAIT_OBJECT_0);
    SendMouse(MOUSEEVENTF_MOVE, 12, 7);
    SendMouse(MOUSEEVENTF_RIGHTUP);
    EXPECT_EQ(WaitForSingleObject(s_cursorMarker, LIVE_WAIT_MS), WAIT_OBJECT_0);

    EventQuit();
    EXPECT_TRUE(WaitRun(run));
    EXPECT_EQ(s_window, nullptr);

    // The window's own arrival: size, focus, activation.
    std::vector<LiveEvent> sizes = EventsOf(EVENT_WINDOW_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().words, (std::vector<uint32_t>{CLIENT_WIDTH, CLIENT_HEIGHT}));
    EXPECT_FALSE(EventsOf(EVENT_WINDOW_MOVE).empty());
    bool activated = false;
    for (const LiveEvent& event : EventsOf(EVENT_APP_ACTIVE))
        activated = activated || event.words == std::vector<uint32_t>{1};
    EXPECT_TRUE(activated);

    // The click lands where the pointer went, normalised to the client area.
    std::vector<LiveEvent> moves = EventsOf(EVENT_MOUSE_MOVE);
    ASSERT_FALSE(moves.empty());
    std::vector<LiveEvent> downs = EventsOf(EVENT_MOUSE_DOWN);
    std::vector<LiveEvent> ups = EventsOf(EVENT_MOUSE_UP);
    ASSERT_EQ(downs.size(), 2u);
    ASSERT_EQ(ups.size(), 2u);
    const float pixelX = 1.0f / CLIENT_WIDTH;
    const float pixelY = 1.0f / CLIENT_HEIGHT;
    EXPECT_EQ(downs[0].words[0], 0u);
    EXPECT_EQ(downs[0].words[4], 1u);
    EXPECT_NEAR(F(downs[0].words[2]), 80 * pixelX, 1.5f * pixelX);
    EXPECT_NEAR(F(downs[0].words[3]), 1.0f - 61 * pixelY, 1.5f * pixelY);
    EXPECT_EQ(F(downs[0].words[2]), F(moves.front().words[2]));
    EXPECT_EQ(ups[0].words[0], 0u);
    EXPECT_EQ(ups[0].words[4], 0u);
    std::vector<LiveEvent> wheels = EventsOf(EVENT_MOUSE_WHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ((int)wheels[0].words[0], WHEEL_DELTA);
    EXPECT_NEAR(F(wheels[0].words[2]), 80 * pixelX, 1.5f * pixelX);

    // Keys by engine key index with the modifiers after the change; characters
    // by layout. A release carries the key's previous state, down.
    std::vector<LiveEvent> keys;
    for (const LiveEvent& event : s_events) {
        if (event.id == EVENT_KEY_DOWN || event.id == EVENT_KEY_UP || event.id == EVENT_CHAR)
            keys.push_back(event);
    }
    const LiveEvent expected[] = {
        {EVENT_KEY_DOWN, {'A', 0, 0}},        {EVENT_CHAR, {'a', 0, 0}},
        {EVENT_KEY_UP, {'A', 0x4000, 0}},     {EVENT_KEY_DOWN, {2, 0, 4}},
        {EVENT_KEY_DOWN, {'B', 0, 4}},        {EVENT_CHAR, {'B', 0, 4}},
        {EVENT_KEY_UP, {'B', 0x4000, 4}},     {EVENT_KEY_UP, {2, 0x4000, 0}},
        {EVENT_KEY_DOWN, {0x24, 0, 0}},       {EVENT_KEY_UP, {0x24, 0x4000, 0}},
    };
    ASSERT_EQ(keys.size(), std::size(expected));
    for (unsigned i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].id, expected[i].id);
        EXPECT_EQ(keys[i].words, expected[i].words);
    }

    // The relative mode: entered, motion reported as a share of the client
    // size with y growing upwards, and left with the button.
    std::vector<LiveEvent> cursor = EventsOf(EVENT_CURSOR);
    ASSERT_EQ(cursor.size(), 2u);
    EXPECT_EQ(cursor[0].words, std::vector<uint32_t>{0});
    EXPECT_EQ(cursor[1].words, std::vector<uint32_t>{1});
    EXPECT_EQ(downs[1].words[0], 2u);
    EXPECT_EQ(ups[1].words[0], 2u);
    bool moved = false;
    for (const LiveEvent& event : EventsOf(EVENT_MOUSE_RELATIVE)) {
        EXPECT_EQ(event.words[0], EVENT_MOUSE_MOTION);
        EXPECT_EQ(event.words[4], 4u);
        if (F(event.words[2]) > 0 && F(event.words[3]) < 0)
            moved = true;
    }
    EXPECT_TRUE(moved);
}

}  // namespace

namespace {

// The playback side keeps what it replays, without a window of its own.
void KeepReplayed(const EventHdr* hdr, const void* data) {
    Store(hdr, data);
}

void StartReplay(const EventHdr*, const void*) {
    for (unsigned id = 0; id < EVENTS; ++id) {
        if (id != EVENT_TICK && id != EVENT_RENDER && id != EVENT_START && id != EVENT_TIMER)
            EventRegisterHandler(id, KeepReplayed, 0);
    }
}

std::vector<LiveEvent> InputEvents() {
    std::lock_guard<std::mutex> lock(s_lock);
    std::vector<LiveEvent> out;
    for (const LiveEvent& event : s_events) {
        switch (event.id) {
            case EVENT_KEY_DOWN:
            case EVENT_KEY_UP:
            case EVENT_CHAR:
            case EVENT_MOUSE_DOWN:
            case EVENT_MOUSE_UP:
            case EVENT_MOUSE_MOVE:
            case EVENT_MOUSE_WHEEL: out.push_back(event); break;
            default: break;
        }
    }
    return out;
}

TEST_F(EventWindow, RecordedRealInputPlaysBackAsTheSameEvents) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + L"qm_window_record.rec";
    DeleteFileW(path.c_str());
    ASSERT_NE(EventContextCreate(OpenWindow, 0, nullptr, path.c_str()), nullptr);
    HANDLE run = StartRun();
    ASSERT_EQ(WaitForSingleObject(s_focused, LIVE_WAIT_MS), WAIT_OBJECT_0);
    POINT target = {80, 60};
    ClientToScreen(s_window, &target);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
              MulDiv(target.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 16,
              MulDiv(target.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 16);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    SendKey('A', 0x1E, false);
    SendKey('A', 0x1E, true);
    SendKey(VK_F5, 0x3F, false);
    SendKey(VK_F5, 0x3F, true);
    ASSERT_EQ(WaitForSingleObject(s_keyMarker, LIVE_WAIT_MS), WAIT_OBJECT_0);
    EventQuit();
    EXPECT_TRUE(WaitRun(run));
    std::vector<LiveEvent> recorded = InputEvents();
    ASSERT_GE(recorded.size(), 7u);

    s_events.clear();
    EventTestReset();
    EventTestSetManualScheduler(true);
    EventContext* playback = EventContextCreatePlayback(StartReplay, path.c_str());
    ASSERT_NE(playback, nullptr);
    bool ended = false;
    for (unsigned step = 0; step < 10000 && !ended; ++step) {
        ended = !EventContextRun(playback, playback->curTime + 10);
        PropContextSet(nullptr);
    }
    EventTestSetManualScheduler(false);
    DeleteFileW(path.c_str());
    EXPECT_TRUE(ended);
    std::vector<LiveEvent> replayed = InputEvents();
    ASSERT_EQ(replayed.size(), recorded.size());
    for (unsigned i = 0; i < replayed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replayed[i].id, recorded[i].id);
        EXPECT_EQ(replayed[i].words, recorded[i].words);
    }
}

}  // namespace
