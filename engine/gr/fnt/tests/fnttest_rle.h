// Writing glyph records for tests: nibbles, headers and spans.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/gr/fnt/fntrle.h"

namespace fnttest {

class CNibbles {
public:
    // Fills the low half of a new byte first and the high half on the next call; m_high tells
    // which half is due. Bits above the lowest four are dropped.
    void Nibble(unsigned n) {
        if (m_high) {
            m_bytes.back() |= (uint8_t)(n << 4);
        } else {
            m_bytes.push_back((uint8_t)(n & 15));
        }
        m_high = !m_high;
    }
    // Bit 3 of the first nibble announces a second one with the higher bits: 10 is written as 10,
    // 1. Two nibbles hold up to 127.
    void Small(unsigned v) {
        if (v < 8) {
            Nibble(v);
        } else {
            Nibble(8 | (v & 7));
            Nibble(v >> 3);
        }
    }
    // The length must be at least 1, since the short form stores it less one.
    void Run(unsigned length) {
        if (length <= 15) {
            Nibble(length - 1);
            return;
        }
        Nibble(15);
        length -= 16;
        for (;;) {
            const unsigned n = length < 15 ? length : 15;
            Nibble(n);
            length -= n;
            // A nibble below 15 ends the run, so a remainder that is a multiple of 15 needs a
            // closing 0: 31 leaves 15 and is written 15, 15, 0.
            if (n < 15)
                break;
        }
    }
    void Header(unsigned yOffset, unsigned width, unsigned height, unsigned type) {
        Small(yOffset);
        Small(width - 1);
        Small(height - 1);
        Nibble(type);
    }
    // Ends the record at a byte boundary.
    void Finish() { m_high = false; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_high = false;
};

// An anti-aliased record of the given pixels (rows from the top), each
// coverage rounded to the nearest of the coded values.
inline void EncodeGlyph(CNibbles* out, unsigned yOffset, unsigned width, unsigned height, const uint8_t* pixels) {
    std::vector<unsigned> codes(width * height);
    for (unsigned i = 0; i < width * height; ++i) {
        unsigned best = 0;
        for (unsigned k = 1; k < 16; ++k) {
            // The strict comparison keeps the lower code when two are equally near.
            if (abs((int)FONT_RLE_COVERAGE[k] - pixels[i]) < abs((int)FONT_RLE_COVERAGE[best] - pixels[i]))
                best = k;
        }
        codes[i] = best;
    }
    out->Header(yOffset, width, height, 1);
    for (unsigned i = 0; i < codes.size();) {
        const unsigned code = codes[i];
        out->Nibble(code);
        if (code != 0 && code != 15) {
            ++i;
            continue;
        }
        unsigned run = 1;
        // Runs of codes 0 and 15 go on across row ends, as the pixels are one sequence.
        while (i + run < codes.size() && codes[i + run] == code)
            ++run;
        out->Run(run);
        i += run;
    }
    out->Finish();
}

}  // namespace fnttest
