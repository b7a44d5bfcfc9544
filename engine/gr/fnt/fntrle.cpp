/*
 * Decodes glyph records into coverage spans without unpacking them first. Begin reads the header
 * and loads the first span; the reading methods take pixels from it through Consume, which loads
 * the next span once this one is used up. While pixels remain, the loaded span holds at least one,
 * and the asserts rely on that. Errors go through Fail, which leaves no pixels, so reading loops
 * end by themselves.
 */
#include "engine/gr/fnt/fntrle.h"

#include "base/os/win32/core/ederror.h"

const uint8_t FONT_RLE_COVERAGE[16] = {0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255};

enum : unsigned {
    RLE_TYPE_EMPTY_FIRST = 0,
    RLE_TYPE_ANTIALIASED = 1,
    RLE_TYPE_INK_FIRST = 15,
};

void CFontRleDecoder::Fail() {
    m_bad = true;
    m_remaining = 0;
    m_spanCount = 0;
}

unsigned CFontRleDecoder::Nibble() {
    if (m_data >= m_term) {
        Fail();
        return 0;
    }
    // The low half of a byte comes first; m_data moves on only after the high half.
    if (m_high) {
        m_high = 0;
        return *m_data++ >> 4;
    }
    m_high = 1;
    return *m_data & 15;
}

unsigned CFontRleDecoder::Small() {
    const unsigned n = Nibble();
    if (n < 8)
        return n;
    // Codes 13 and 2 give 5 | 16 = 21. Two codes reach at most 127.
    return (n & 7) | (Nibble() << 3);
}

uint32_t CFontRleDecoder::RunLength() {
    unsigned a = Nibble();
    if (a < 15)
        return a + 1;
    // Codes 15, 15, 4 give 16 + 15 + 4 = 35. A failed Nibble returns 0, which also ends the loop.
    uint32_t length = 16;
    do {
        a = Nibble();
        length += a;
    } while (a == 15 && !m_bad);
    return length;
}

void CFontRleDecoder::NextSpan() {
    switch (m_rleType) {
    case RLE_TYPE_EMPTY_FIRST:
    case RLE_TYPE_INK_FIRST:
        m_spanCount = RunLength();
        break;
    case RLE_TYPE_ANTIALIASED: {
        const unsigned i = Nibble();
        m_spanValue = FONT_RLE_COVERAGE[i];
        // Only empty and full ink carry a run length; a value in between stands for a single
        // pixel.
        m_spanCount = (i == 0 || i == 15) ? RunLength() : 1;
        break;
    }
    default:
        Fail();
        return;
    }
    if (m_bad || m_spanCount > m_remaining)
        Fail();
}

bool CFontRleDecoder::Begin(const uint8_t* data, const uint8_t* term) {
    m_data = data;
    m_term = term;
    m_high = 0;
    m_bad = false;
    m_yOffset = Small();
    m_width = Small() + 1;
    m_height = Small() + 1;
    m_rleType = Nibble();
    if (m_bad)
        return false;
    m_remaining = m_width * m_height;
    m_spanValue = m_rleType == RLE_TYPE_INK_FIRST ? 255 : 0;
    NextSpan();
    return !m_bad;
}

void CFontRleDecoder::Consume(uint32_t count) {
    m_spanCount -= count;
    m_remaining -= count;
    if (m_spanCount || !m_remaining)
        return;
    // Runs are at least one pixel long and alternate between empty and full, so the coding type
    // has to say which comes first.
    if (m_rleType != RLE_TYPE_ANTIALIASED)
        m_spanValue = (uint8_t)(255 - m_spanValue);
    NextSpan();
}

unsigned CFontRleDecoder::ReadPixel(uint8_t* coverage) {
    if (!m_remaining)
        return 0;
    ASSERT(m_spanCount);
    *coverage = m_spanValue;
    Consume(1);
    return 1;
}

unsigned CFontRleDecoder::ReadSpan(uint8_t* coverage, uint32_t* count) {
    if (!m_remaining)
        return 0;
    ASSERT(m_spanCount);
    ASSERT(m_remaining >= m_spanCount);
    *coverage = m_spanValue;
    *count = m_spanCount;
    // When the following span is bad, this call still returns 1 and the next one 0; Bad() tells
    // that from a normal end.
    Consume(m_spanCount);
    return 1;
}

unsigned CFontRleDecoder::ReadMax(uint8_t* out, uint32_t count) {
    while (count) {
        if (!m_remaining)
            return 0;
        ASSERT(m_spanCount);
        const uint32_t advance = count < m_spanCount ? count : m_spanCount;
        const uint8_t value = m_spanValue;
        if (value) {
            for (uint32_t k = 0; k < advance; ++k)
                out[k] = out[k] > value ? out[k] : value;
        }
        out += advance;
        count -= advance;
        Consume(advance);
    }
    return 1;
}

unsigned CFontRleDecoder::Skip(uint32_t count) {
    while (count) {
        if (!m_remaining)
            return 0;
        ASSERT(m_spanCount);
        const uint32_t advance = count < m_spanCount ? count : m_spanCount;
        ASSERT(advance <= m_remaining);
        count -= advance;
        Consume(advance);
    }
    return 1;
}

unsigned FontRleMeasure(const uint8_t* data, const uint8_t* term) {
    CFontRleDecoder decoder;
    if (!decoder.Begin(data, term))
        return 0;
    // Asks for more than the 128 x 128 pixels a record can hold, so the result is 0 even for a
    // good record and Bad() decides.
    decoder.Skip(FONT_RLE_SKIP_ALL);
    if (decoder.Bad())
        return 0;
    // End counts a half-read byte as whole: five codes take 3 bytes.
    return (unsigned)(decoder.End() - data);
}
