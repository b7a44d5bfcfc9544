// The turn of the page-turning book: spring, riffle and the mouse.
#include "qm/ui/game/book/bkturn.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"

namespace {

// Moves the fold of a turning page with a damped spring and steps the open page towards the target
// page, one turn at a time. GoTo and Jump set a target page, while Grab, Drag and Release let the
// mouse set it; Step, called each tick, does the moving for both. The front page changes only in
// Step once the spring has arrived, or at once through Open and GoTo. SetPageCount must come
// first, because the page checks compare with the count.
const float CORNER = 64;
struct Element {
    float x0, y0, x1, y1;
};
// The order matters: BkPageElement takes the first match, so the corners must precede the halves
// that contain them. RightSide relies on odd indices being on the right, and Release on corners
// being below 4.
const Element ELEMENTS[PAGE_ELEMENTS] = {
    {0, 0, CORNER, CORNER},
    {BK_SPREAD_W - CORNER, 0, BK_SPREAD_W, CORNER},
    {0, BK_SPREAD_H - CORNER, CORNER, BK_SPREAD_H},
    {BK_SPREAD_W - CORNER, BK_SPREAD_H - CORNER, BK_SPREAD_W, BK_SPREAD_H},
    {0, 0, BK_HALF_W, BK_SPREAD_H},
    {BK_HALF_W, 0, BK_SPREAD_W, BK_SPREAD_H},
};
const float SNAP = 1, QUICK_MS = 1000;
// A drag completes the turn once it passed 35 % of the spread from its start.
const float BACK_PAST = 179.2f, FORWARD_BELOW = 332.8f;
const unsigned RIFFLE_SHOWN = 3;

bool RightSide(unsigned element) {
    return element == 1 || element == 3 || element == 5;
}

float Clamp(float x) {
    return std::clamp(x, 0.0f, BK_SPREAD_W);
}

}  // namespace

unsigned BkPageElement(float x, float y) {
    unsigned element = 0;
    while (element < PAGE_ELEMENTS) {
        const Element& e = ELEMENTS[element];
        if (e.x0 <= x && x < e.x1 && e.y0 <= y && y < e.y1)
            break;
        ++element;
    }
    ASSERT_TEXT(element <= PAGE_ELEMENTS, "pageElement <= PAGE_ELEMENTS");
    return element;
}

void CBookTurn::Open(unsigned page) {
    ASSERT_TEXT(page < m_pageCount, "pageIndex < m_pageCount");
    m_flags &= ~1u;
    m_position = m_target = 0;
    m_smoothTime = 0.1f;
    m_pageTarget = m_pageFront = page;
    m_backPage = -1;
    m_direction = BK_TURN_NONE;
    m_grab = PAGE_ELEMENTS;
    Step(0);
}

void CBookTurn::GoTo(unsigned page, bool atOnce) {
    ASSERT_TEXT(page < m_pageCount, "pageIndex < m_pageCount");
    m_pageTarget = page;
    m_grab = PAGE_ELEMENTS;
    m_flags &= ~1u;
    m_smoothTime = 0.1f;
    if (atOnce) {
        m_position = m_target = 0;
        m_pageFront = page;
        m_backPage = -1;
        m_direction = BK_TURN_NONE;
        return;
    }
    // Read before the branches overwrite m_target. A turn already under way keeps its position and
    // is only given a new target; from rest the fold starts at the opposite edge.
    const bool atRest = m_position == m_target;
    if (page > m_pageFront) {
        m_target = 0;
        if (atRest) {
            m_position = BK_SPREAD_W;
            m_direction = 1;
            m_backPage = (int)m_pageFront + 1;
        }
    } else if (page < m_pageFront) {
        m_target = BK_SPREAD_W;
        if (atRest) {
            m_position = 0;
            m_direction = 0;
            m_backPage = (int)m_pageFront - 1;
        }
    }
    // One or two pages set bit 0, so StartTurn sounds each later turn as well; three or more get a
    // single riffle sound. The page already open gives 0 and stays silent.
    const unsigned away = page > m_pageFront ? page - m_pageFront : m_pageFront - page;
    if (away && away < RIFFLE_SHOWN) {
        m_flags |= 1;
        m_sound(BK_SOUND_TURN);
    } else if (away >= RIFFLE_SHOWN) {
        m_sound(BK_SOUND_RIFFLE);
    }
}

// Opens a page three short of a distant target, then animates the rest: from 1 to 12 it opens 9
// and turns to 10, 11 and 12. From 1 to 4 nothing is skipped. The second test adds to page instead
// of subtracting from it, so a low page can't wrap below zero.
void CBookTurn::Jump(unsigned page) {
    ASSERT_TEXT(page < m_pageCount, "pageIndex < m_pageCount");
    if (page >= m_pageFront + RIFFLE_SHOWN + 1)
        GoTo(page - RIFFLE_SHOWN, true);
    else if (page + RIFFLE_SHOWN + 1 <= m_pageFront)
        GoTo(page + RIFFLE_SHOWN, true);
    GoTo(page, false);
}

void CBookTurn::StartTurn(bool forward) {
    m_position = forward ? BK_SPREAD_W : 0;
    m_target = forward ? 0 : BK_SPREAD_W;
    m_direction = forward ? 1 : 0;
    m_backPage = forward ? (int)m_pageFront + 1 : (int)m_pageFront - 1;
    if (m_flags & 1)
        m_sound(BK_SOUND_TURN);
}

void CBookTurn::Step(float dt) {
    if (m_target != m_position) {
        // A critically damped spring, with e approximating exp(-x). With a smooth time of 0.1 and
        // dt of 0.05, x is 1 and e is 0.375; from 512 at rest towards 0 the position becomes (512
        // + 512) * 0.375 = 384.
        const float omega = 2 / m_smoothTime, x = omega * dt;
        const float e = 1 / (1 + x + x * x / 2 + x * x * x / 6);
        const float change = m_position - m_target, temp = (m_velocity + omega * change) * dt;
        m_position = m_target + (change + temp) * e;
        m_velocity = (m_velocity - omega * temp) * e;
        // Snapping makes the two values exactly equal, which the comparison below and AtRest
        // depend on.
        if (std::fabs(m_position - m_target) < SNAP)
            m_position = m_target;
    }
    if (Grabbed() || m_pageTarget == m_pageFront || m_position != m_target)
        return;
    ++m_turns;
    if (m_pageFront < m_pageTarget) {
        ++m_pageFront;
        if (m_pageFront == m_pageTarget)
            m_backPage = -1;
        else
            StartTurn(true);
    } else {
        --m_pageFront;
        if (m_pageFront == m_pageTarget)
            m_backPage = -1;
        else
            StartTurn(false);
    }
    ASSERT_TEXT(m_pageFront < m_pageCount, "m_pageFront < m_pageCount");
}

// Ignored while pages are still to turn, outside the book, and where no page lies beyond that
// side. These checks are what keep Release's step of one page within the count.
void CBookTurn::Grab(float x, float y, uint32_t ms) {
    if (m_pageTarget != m_pageFront)
        return;
    const unsigned element = BkPageElement(x, y);
    if (element == PAGE_ELEMENTS)
        return;
    const bool right = RightSide(element);
    if ((right && m_pageFront + 1 >= m_pageCount) || (!right && m_pageFront == 0))
        return;
    m_direction = right ? 1 : 0;
    m_backPage = right ? (int)m_pageFront + 1 : (int)m_pageFront - 1;
    m_position = right ? BK_SPREAD_W : 0;
    m_target = Clamp(x);
    m_smoothTime = 0.15f;
    m_grab = element;
    m_pressX = x;
    m_pressY = y;
    m_pressMs = ms;
}

void CBookTurn::Drag(float x) {
    if (Grabbed())
        m_target = Clamp(x);
}

void CBookTurn::Release(float x, float y, uint32_t ms) {
    if (!Grabbed())
        return;
    unsigned element = BkPageElement(x, y);
    if (element == PAGE_ELEMENTS)
        element = x < BK_HALF_W ? 4 : 5;
    const bool forward = m_direction == 1;
    // A corner pressed and released counts as a click and turns however short the move. A release
    // outside the book was mapped to 4 or 5 above, so it never matches a corner.
    const bool corner = m_grab < 4 && element == m_grab;
    const bool done = corner || (!forward && x > BACK_PAST) || (forward && x < FORWARD_BELOW);
    if (done) {
        m_pageTarget = forward ? m_pageFront + 1 : m_pageFront - 1;
        m_target = forward ? 0 : BK_SPREAD_W;
    } else {
        m_pageTarget = m_pageFront;
        m_target = forward ? BK_SPREAD_W : 0;
    }
    ASSERT_TEXT(m_pageTarget < m_pageCount, "m_pageTarget < m_pageCount");
    // The unsigned difference stays right when the millisecond clock wraps: pressed at 0xFFFFFF00
    // and released at 0x100 gives 512 ms.
    m_sound(done && ms - m_pressMs < QUICK_MS ? BK_SOUND_TURN : BK_SOUND_SETTLE);
    m_grab = PAGE_ELEMENTS;
    (void)m_pressX, (void)m_pressY;
}
