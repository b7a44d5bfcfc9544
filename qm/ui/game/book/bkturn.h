// The page-turning book's turn: a critically damped spring on the fold
// position (0: the turning page lies on the left, 512: on the right), the
// riffle through the pages between the open one and the target, and the
// grab, drag and release of a page corner or edge. Sounds are asked of the
// owner. Spread coordinates: x right, y up, 512 x 450.
#pragma once

#include <cstdint>

const float BK_SPREAD_W = 512, BK_SPREAD_H = 450, BK_HALF_W = 256;
const unsigned PAGE_ELEMENTS = 6;  // the page corners and halves; PAGE_ELEMENTS none
const unsigned BK_TURN_NONE = 2;   // direction: 0 back (the page travels right), 1 forward
enum : unsigned { BK_SOUND_TURN = 332789, BK_SOUND_SETTLE = 332785, BK_SOUND_RIFFLE = 332791 };

// The element under a point: the first whose rectangle holds it, else PAGE_ELEMENTS.
unsigned BkPageElement(float x, float y);

class CBookTurn {
public:
    using Sound = void (*)(unsigned soundFile);
    explicit CBookTurn(Sound sound) : m_sound(sound) {}

    void SetPageCount(unsigned count) { m_pageCount = count; }
    // At once: the page lies open, nothing turns.
    void Open(unsigned page);
    // Animated, at most three turns shown.
    void Jump(unsigned page);
    void GoTo(unsigned page, bool atOnce);
    // The spring and riffle steps of a tick of dt seconds.
    void Step(float dt);
    // The mouse: the first button down, a move while held, the button up
    // (ms: the time of the event in milliseconds).
    void Grab(float x, float y, uint32_t ms);
    void Drag(float x);
    void Release(float x, float y, uint32_t ms);

    bool Grabbed() const { return m_grab != PAGE_ELEMENTS; }
    bool AtRest() const { return m_pageTarget == m_pageFront && m_position == m_target && !Grabbed(); }
    float Position() const { return m_position; }
    unsigned Direction() const { return m_direction; }
    int BackPage() const { return m_backPage; }
    unsigned Front() const { return m_pageFront; }
    unsigned Target() const { return m_pageTarget; }
    // Each page turned over so far (the riffle's animated turns).
    unsigned Turns() const { return m_turns; }

private:
    void StartTurn(bool forward);

    Sound m_sound;
    float m_smoothTime = 0.15f;
    float m_position = 0, m_target = 0, m_velocity = 0;
    uint32_t m_flags = 0;  // bit 0: the turn sound for every page while riffling
    unsigned m_direction = BK_TURN_NONE;
    unsigned m_grab = PAGE_ELEMENTS;
    float m_pressX = 0, m_pressY = 0;
    uint32_t m_pressMs = 0;
    int m_backPage = -1;
    unsigned m_pageCount = 0, m_pageFront = 0, m_pageTarget = 0;
    unsigned m_turns = 0;
};
