/*
 * Turns client-area points and virtual key codes into INPUT records and queues them with
 * SendInput. The public methods build a batch with Mouse or with the static Press, and each batch
 * passes through Send, which waits for the window to be in front first. Mouse gestures go out one
 * record at a time with a sleep after each, while a text goes as one batch. Nothing remembers a
 * button or key that is down, so a caller that presses one must let it go itself.
 */
#include "tools/standin/hand/sihand.h"

#include <cstdint>

namespace {

const DWORD CLICK_STEP_MS = 40;
const DWORD DROP_HOLD_MS = 250;
const DWORD FRONT_STEP_MS = 20;
const DWORD FRONT_WAIT_MS = 60000;

}  // namespace

bool HandBringToFront(HWND window, DWORD waitMs) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32. A wait of 0 returns false without looking at the window.
    for (const DWORD start = GetTickCount(); GetTickCount() - start < waitMs; Sleep(FRONT_STEP_MS)) {
        if (GetForegroundWindow() == window)
            return true;
        // The request may be refused or take effect later, so its result is not used: the next
        // turn looks at the real foreground window and asks again.
        SetForegroundWindow(window);
    }
    return false;
}

void CHand::Move(float x, float y) const {
    std::vector<INPUT> mouse;
    Mouse(&mouse, x, y, MOUSEEVENTF_MOVE);
    Send(mouse);
}

// As a hand clicks: the pointer arrives, rests, presses and lets go a
// moment later, so the program sees each in a frame of its own as it would
// a player's, not three events in one look at the queue.
void CHand::Click(float x, float y) const {
    Steps(x, y, {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

void CHand::DoubleClick(float x, float y) const {
    Steps(x, y, {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

void CHand::Press(float x, float y, bool down) const {
    // The button record has no MOVE flag, so the pointer must be brought to the point by a record
    // before it.
    Steps(x, y, {MOUSEEVENTF_MOVE, down ? (DWORD)MOUSEEVENTF_LEFTDOWN : (DWORD)MOUSEEVENTF_LEFTUP});
}

void CHand::Steps(float x, float y, std::initializer_list<DWORD> steps) const {
    for (const DWORD flags : steps) {
        std::vector<INPUT> mouse;
        Mouse(&mouse, x, y, flags);
        Send(mouse);
        Sleep(CLICK_STEP_MS);
    }
}

void CHand::Drag(float x0, float y0, float x1, float y1) const {
    const unsigned STEPS = 8;
    std::vector<INPUT> mouse;
    for (const DWORD flags : {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN}) {
        Mouse(&mouse, x0, y0, flags);
        Send(mouse);
        mouse.clear();
        Sleep(CLICK_STEP_MS);
    }
    for (unsigned i = 1; i <= STEPS; ++i) {
        // The fraction runs from 1/8 to 1, so a drag from x 100 to 180 moves to 110, 120 and on to
        // 180. The start is left out because the pointer is already there.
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

void CHand::Wheel(float x, float y, int notches) const {
    Steps(x, y, {MOUSEEVENTF_MOVE});
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        std::vector<INPUT> mouse;
        Mouse(&mouse, x, y, MOUSEEVENTF_WHEEL);
        // Mouse leaves mouseData at zero, so the amount is set on the record just added. A turn
        // towards the player is a negative amount carried in the unsigned field.
        mouse.back().mi.mouseData = (DWORD)(notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA);
        Send(mouse);
        Sleep(CLICK_STEP_MS);
    }
}

void CHand::Type(const wchar_t text[]) const {
    std::vector<INPUT> keys;
    for (const wchar_t* c = text; *c; ++c) {
        const SHORT scan = VkKeyScanW(*c);
        // The low byte is the virtual key and bit 0x100 means Shift. On a US layout 'A' gives
        // 0x141: Shift down, 0x41 down, 0x41 up, Shift up.
        if (scan & 0x100)
            Press(&keys, VK_SHIFT, true);
        Press(&keys, scan & 0xFF, true);
        Press(&keys, scan & 0xFF, false);
        if (scan & 0x100)
            Press(&keys, VK_SHIFT, false);
    }
    Send(keys);
}

void CHand::Key(unsigned vk) const {
    std::vector<INPUT> keys;
    Press(&keys, vk, true);
    Press(&keys, vk, false);
    Send(keys);
}

void CHand::Hold(unsigned vk, bool down) const {
    std::vector<INPUT> keys;
    Press(&keys, vk, down);
    Send(keys);
}

void CHand::Send(std::vector<INPUT>& inputs) const {
    // The base class's Failed returns, so the input is still sent after a failed wait unless an
    // override leaves by throwing.
    if (!HandBringToFront(m_window, FRONT_WAIT_MS))
        Failed("the game window never came to the front");
    if (SendInput((UINT)inputs.size(), inputs.data(), sizeof(INPUT)) != inputs.size())
        Failed("the system took fewer inputs than were sent");
}

void CHand::Mouse(std::vector<INPUT>* inputs, float x, float y, DWORD flags) const {
    POINT at = {(LONG)x, (LONG)y};
    ClientToScreen(m_window, &at);
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute positions divide the screen into 65536 parts, and rounding up makes the system's
    // division land on the same pixel. At width 1920, x 100 becomes 3414, which maps back to 100;
    // rounded down, 3413 would map back to 99. The product needs 64 bits from x 32768 on.
    input.mi.dx = (LONG)(((int64_t)at.x * 65536 + width - 1) / width);
    input.mi.dy = (LONG)(((int64_t)at.y * 65536 + height - 1) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    inputs->push_back(input);
}

void CHand::Press(std::vector<INPUT>* keys, unsigned vk, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = (WORD)vk;
    // The virtual key decides which key it is, as KEYEVENTF_SCANCODE is not set; the scan code
    // goes along for a program that reads it from the key message.
    input.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    keys->push_back(input);
}
