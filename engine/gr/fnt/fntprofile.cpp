/*
 * Measures for the pen how far a glyph's ink reaches, from its run-length record: either per
 * quarter of the cell, or plainly as the full glyph width in every quarter. m_valid tells FontPen
 * which of the two it has.
 */
#include "engine/gr/fnt/fntprofile.h"

#include "base/os/win32/core/ederror.h"
#include "engine/gr/fnt/fntrle.h"

void FontProfileMeasure(const uint8_t* record, const uint8_t* term, unsigned cellHeight, unsigned threshold,
                        FontProfile* profile) {
    CFontRleDecoder decoder;
    const bool good = decoder.Begin(record, term);
    ASSERT(good);
    uint32_t lo[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t hi[4] = {};
    const unsigned width = decoder.Width();
    unsigned pos = 0;
    uint8_t coverage;
    uint32_t count;
    while (decoder.ReadSpan(&coverage, &count)) {
        if (coverage >= threshold) {
            // A span can cover several rows and is cut at each row end. With width 5, a span of 6
            // from pixel 3 gives columns 3 to 4 of row 0, then 0 to 3 of row 1.
            for (unsigned at = pos; at < pos + count;) {
                const unsigned row = at / width;
                const unsigned column = at % width;
                const unsigned last = column + (pos + count - at) - 1 < width ? column + (pos + count - at) - 1
                                                                             : width - 1;
                const unsigned cellRow = decoder.YOffset() + row;
                // In a cell of 21 rows, row 5 is still band 0 and row 6 starts band 1 (24 / 21).
                unsigned band = cellHeight ? 4 * cellRow / cellHeight : 3;
                if (band > 3)
                    band = 3;
                if (column < lo[band])
                    lo[band] = column;
                if (last + 1 > hi[band])
                    hi[band] = last + 1;
                at += last - column + 1;
            }
        }
        pos += count;
    }
    for (unsigned k = 0; k < 4; ++k) {
        profile->m_left[k] = lo[k];
        // hi is one past the last inked column, so 0 means no ink. The pen checks for width 0
        // before it uses m_left.
        profile->m_width[k] = hi[k] ? hi[k] - lo[k] : 0;
    }
    profile->m_valid = 1;
}

void FontProfilePlain(const uint8_t* record, const uint8_t* term, FontProfile* profile) {
    CFontRleDecoder decoder;
    const bool good = decoder.Begin(record, term);
    ASSERT(good);
    for (unsigned k = 0; k < 4; ++k) {
        profile->m_left[k] = 0;
        profile->m_width[k] = decoder.Width();
    }
    profile->m_valid = 0;
}
