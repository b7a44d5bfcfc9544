// The party window's lines as the program tests find them in a picture:
// light text on the window's dark art (white names, a group's header in gold),
// counted as rows from under the caption.
#pragma once

#include <cstdint>

#include "qm/main/tests/qmscreen.h"

inline bool PartyText(uint32_t c) {
    return (c >> 16 & 255) + (c >> 8 & 255) + (c & 255) > 450;
}

// window: left, top, right, bottom from the upper left.
inline unsigned PartyTextRows(const WindowShot& shot, const unsigned window[4]) {
    unsigned rows = 0;
    bool inRow = false;
    for (unsigned y = window[1] + 22; y < window[3]; ++y) {
        unsigned lit = 0;
        for (unsigned x = window[0] + 4; x < window[2] - 4; ++x)
            lit += PartyText(shot.Pixel(x, y));
        const bool row = lit > 1;  // the thin strokes of a short name light few pixels a line
        rows += row && !inRow;
        inRow = row;
    }
    return rows;
}
