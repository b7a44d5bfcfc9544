// A player's hand on the client's window: real input through the system's
// input queue to the window with the focus (brought to the front before each
// input), at the window's client pixels, paced as a hand paces it. The
// program tests play the client with it, and so does the walk of a client run
// by hand.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

// Brings the window to the front and waits until the system has it there,
// up to the wait: under load the activation lands later, and another
// program's window made meanwhile may take the front. False when it never came.
bool HandBringToFront(HWND window, DWORD waitMs);

class CHand {
public:
    explicit CHand(HWND window) : m_window(window) {}
    virtual ~CHand() = default;

    void Move(float x, float y) const;
    void Click(float x, float y) const;
    // Two clicks well within the system's double-click time.
    void DoubleClick(float x, float y) const;
    // The pointer brought to the point and the left button pressed (down) or let go there.
    void Press(float x, float y, bool down) const;
    // Pressed at the first point, moved in steps to the second and let go
    // there, as a hand drags.
    void Drag(float x0, float y0, float x1, float y1) const;
    // The pointer brought to the point, then the wheel turned by notches
    // (positive away from the player), one notch a step.
    void Wheel(float x, float y, int notches) const;
    // Keys as a keyboard sends them: the characters the client's translation
    // of a press makes come before any later input, so the keys go at once,
    // as fast as the client takes them; a character that needs Shift comes
    // with Shift held.
    void Type(const wchar_t text[]) const;
    void Key(unsigned vk) const;
    // A key pressed (down) or let go, as a player holds it.
    void Hold(unsigned vk, bool down) const;

protected:
    // An input the system did not take, or a window that never came to the front.
    virtual void Failed(const char what[]) const { (void)what; }

private:
    void Send(std::vector<INPUT>& inputs) const;
    void Steps(float x, float y, std::initializer_list<DWORD> steps) const;
    void Mouse(std::vector<INPUT>* inputs, float x, float y, DWORD flags) const;
    static void Press(std::vector<INPUT>* keys, unsigned vk, bool down);

    HWND m_window;
};
