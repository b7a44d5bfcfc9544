// The mission status panel's arrangement and its clocks' text: what the
// panel and its rows compute without frames.
#include <algorithm>
#include <cwchar>

#include "qm/ui/game/gmmissionstatus.h"

namespace {

// Computes where the rows and the score box go and formats clock seconds, from the arguments
// alone. GmStatusLayOut gathers the rows that are present, picks one of two arrangements by the
// header's shape, and last puts the header below them. Y grows upwards, so things hang from the
// panel's top edge by subtracting from its height.
const float GAP = 10, HALF_GAP = 5;

bool Present(const FrameVec2& s) {
    return s.x > 0 || s.y > 0;
}

}  // namespace

// 3725 gives 1:02:05, 605 gives 10:05 and 0 gives 0:00; the largest 32-bit value, 1193046:28:15,
// still fits the 16 characters.
void GmStatusClockText(uint32_t seconds, wchar_t text[16]) {
    const unsigned h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h)
        swprintf(text, 16, L"%u:%02u:%02u", h, m, s);
    else
        swprintf(text, 16, L"%u:%02u", m, s);
}

GmStatusLayout GmStatusLayOut(FrameVec2 panel, const FrameVec2 sizes[GM_STATUS_CHILDREN], bool headerShown) {
    GmStatusLayout out = {};
    const float W = panel.x, H = panel.y;
    const FrameVec2 header = sizes[GM_STATUS_HEADER];
    unsigned rows[3], count = 0;
    for (unsigned code = GM_STATUS_REDIRECT; code <= GM_STATUS_GAME_CLOCK; ++code)
        if (Present(sizes[code]))
            rows[count++] = code;
    float occupied = 0;
    // The header's shape decides even when headerShown is false; a header of 0 x 0 leads to
    // stacking.
    if (header.x > header.y) {
        // Side by side at the top.
        float tallest = 0, width = 0;
        for (unsigned i = 0; i < count; ++i) {
            tallest = std::max(tallest, sizes[rows[i]].y);
            width += sizes[rows[i]].x + (i ? GAP : 0);
        }
        const bool redirect = Present(sizes[GM_STATUS_REDIRECT]), clock = Present(sizes[GM_STATUS_GAME_CLOCK]);
        float x = (W - width) / 2;  // one row centred; three in their order about the middle
        for (unsigned i = 0; i < count; ++i) {
            const FrameVec2 s = sizes[rows[i]];
            float at = x;
            // Two rows meet at the panel's middle whatever their widths: with W 800, a redirect
            // 300 wide goes to 95 and a clock to 405. The party's wait takes the side its
            // neighbour leaves free.
            if (count == 2) {
                const bool leftOfCentre = rows[i] == GM_STATUS_REDIRECT || (rows[i] == GM_STATUS_PARTY_WAIT && !redirect && clock);
                at = leftOfCentre ? W / 2 - s.x - HALF_GAP : W / 2 + HALF_GAP;
            }
            out.row[rows[i]] = {at, H - s.y};
            x += s.x + GAP;
        }
        if (count)
            occupied = tallest + GAP;
        out.size = {width, tallest};
    } else {
        float widest = 0, height = 0;
        for (unsigned i = 0; i < count; ++i) {
            const FrameVec2 s = sizes[rows[i]];
            out.row[rows[i]] = {(W - s.x) / 2, H - occupied - s.y};
            // Rows 40 and 30 high leave occupied at 90, where the header starts, and height at 80,
            // without the trailing gap.
            occupied += s.y + GAP;
            widest = std::max(widest, s.x);
            height += s.y + (i ? GAP : 0);
        }
        out.size = {widest, height};
    }
    if (headerShown) {
        out.row[GM_STATUS_HEADER] = {(W - header.x) / 2, H - occupied - header.y};
        out.size.x = std::max(out.size.x, header.x);
        out.size.y += header.y + GAP;
    }
    return out;
}
