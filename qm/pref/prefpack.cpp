// Window records in blobs. Each axis is a pair: the anchored edge (or the
// first when neither is) and the extent from it, kept in one signed and one
// unsigned byte when they fit, else in 16 bits each.
#include "base/rtl/endian.h"
#include "base/rtl/rtlmath.h"
#include "qm/pref/prefint.h"

namespace {

// The flags byte holds the visible bit in bit 0, the four anchor bits in 1-4 and one compact bit
// for each axis in 5 and 6.
const unsigned PACKED_ANCHORS_SHIFT = 1;  // PrefWindow bits 2-5 as bits 1-4
const unsigned PACKED_X_COMPACT = 0x20;
const unsigned PACKED_Y_COMPACT = 0x40;

// With neither edge anchored, second is the sum of the edges, not their distance: edges -50 and
// 150 give {-50, 100}, and 100 - (-50) restores 150. Anchored low, the same edges give {-50, 200}.
struct Pair {
    int first;
    unsigned second;
};

// The pair of one axis from its two edges, each kept to 16 bits.
Pair MakePair(int low, int high, bool lowAnchored, bool highAnchored) {
    int first = low;
    int second = (int16_t)(high - low);
    if (!lowAnchored && highAnchored) {
        first = high;
        second = (int16_t)(low - high);
    } else if (!lowAnchored) {
        second = (int16_t)(low + high);
    }
    // The second number is written unsigned, so a negative one becomes 0.
    return {first, second < 0 ? 0u : (unsigned)second};
}

bool IsCompact(const Pair& pair) {
    // The reader goes by the compact bit and does not repeat this test. First 126 with second 200
    // takes two bytes, while first 127 takes four.
    return pair.first >= -126 && pair.first <= 126 && pair.second <= 254;
}

void PutPair(const Pair& pair, bool compact, TArray<uint8_t>* out) {
    if (compact) {
        out->Add((uint8_t)pair.first);
        out->Add((uint8_t)pair.second);
        return;
    }
    uint8_t bytes[4];
    LePut16(bytes, (uint16_t)pair.first);
    LePut16(bytes + 2, pair.second);
    out->Append(bytes, 4);
}

bool GetPair(CPrefBytes* in, bool compact, Pair* pair) {
    const uint8_t* at = in->Take(compact ? 2 : 4);
    if (!at)
        return false;
    // The signed casts restore negative edges: byte 0xF6 must come back as -10, not 246.
    if (compact)
        *pair = {(int8_t)at[0], at[1]};
    else
        *pair = {(int16_t)LeGet16(at), LeGet16(at + 2)};
    return true;
}

// The two edges of an axis from its pair.
void SplitPair(const Pair& pair, bool lowAnchored, bool highAnchored, float* low, float* high) {
    // Without the cast the sums below would be unsigned: first -50 and second 20 must give -30,
    // not a number near 2^32.
    const int second = (int)pair.second;
    // The low edge wins when both are anchored, the same choice MakePair makes; the two must agree
    // or the edges come back wrong.
    if (lowAnchored) {
        *low = (float)pair.first;
        *high = (float)(pair.first + second);
    } else if (highAnchored) {
        *high = (float)pair.first;
        *low = (float)(pair.first + second);
    } else {
        *low = (float)pair.first;
        *high = (float)(second - pair.first);
    }
}

}  // namespace

// A record is 5, 7 or 9 bytes long, and its first byte alone tells which. The upgrade steps rely
// on this to copy or skip records without decoding them.
unsigned PrefPackedWindowBytes(unsigned flagsByte) {
    return 1 + (flagsByte & PACKED_X_COMPACT ? 2 : 4) + (flagsByte & PACKED_Y_COMPACT ? 2 : 4);
}

void PrefPackWindow(const PrefWindow& window, TArray<uint8_t>* out) {
    const unsigned flags = window.flags;
    const Pair x = MakePair((int16_t)MathRoundToInt(window.x1), (int16_t)MathRoundToInt(window.x2),
                            flags & PREF_WINDOW_ANCHOR_X1, flags & PREF_WINDOW_ANCHOR_X2);
    const Pair y = MakePair((int16_t)MathRoundToInt(window.y1), (int16_t)MathRoundToInt(window.y2),
                            flags & PREF_WINDOW_ANCHOR_Y1, flags & PREF_WINDOW_ANCHOR_Y2);
    const bool xCompact = IsCompact(x);
    const bool yCompact = IsCompact(y);
    // Window flags 0x15 (visible, bits 2 and 4) pack to 0x0B, or 0x6B with both axes compact. Flag
    // bits outside the visible bit and the anchors are not kept.
    unsigned packed = (flags & PREF_WINDOW_VISIBLE) | (flags >> 2 & 0xF) << PACKED_ANCHORS_SHIFT;
    packed |= (xCompact ? PACKED_X_COMPACT : 0) | (yCompact ? PACKED_Y_COMPACT : 0);
    out->Add((uint8_t)packed);
    PutPair(x, xCompact, out);
    PutPair(y, yCompact, out);
}

bool PrefUnpackWindow(CPrefBytes* in, PrefWindow* window) {
    unsigned packed;
    Pair x, y;
    // The window is written after all three reads succeed, so a short record leaves it untouched,
    // though the cursor may already have passed the flags byte and the x pair.
    if (!in->Byte(&packed) || !GetPair(in, packed & PACKED_X_COMPACT, &x) || !GetPair(in, packed & PACKED_Y_COMPACT, &y))
        return false;
    const unsigned flags = (packed & PREF_PACKED_VISIBLE) | (packed >> PACKED_ANCHORS_SHIFT & 0xF) << 2;
    window->flags = flags;
    SplitPair(x, flags & PREF_WINDOW_ANCHOR_X1, flags & PREF_WINDOW_ANCHOR_X2, &window->x1, &window->x2);
    SplitPair(y, flags & PREF_WINDOW_ANCHOR_Y1, flags & PREF_WINDOW_ANCHOR_Y2, &window->y1, &window->y2);
    return true;
}
