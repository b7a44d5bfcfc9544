// Run-length coded glyphs: coverage bitmaps (0 empty, 255 full ink) packed
// into 4-bit codes, decoded straight from the loaded bytes.
#pragma once

#include <cstdint>

// Coverage of the anti-aliased value codes 0 to 15.
extern const uint8_t FONT_RLE_COVERAGE[16];

const uint32_t FONT_RLE_SKIP_ALL = 0xFFFFFFFF;

// One glyph record being read. Every read stays below the end given to Begin:
// a record that runs past it, names an unknown coding type or holds a span
// longer than its pixels stops with Bad() set and no pixels left.
class CFontRleDecoder {
public:
    // Reads the header and prepares the first span; false for a bad record.
    bool Begin(const uint8_t* data, const uint8_t* term);

    // 0 when no pixel remains; else 1 with the next pixel's coverage.
    unsigned ReadPixel(uint8_t* coverage);
    // 0 when no pixel remains; else 1 with the current span, consumed whole.
    unsigned ReadSpan(uint8_t* coverage, uint32_t* count);
    // The next count pixels laid over out (each the larger of the two), span
    // by span; 0 when they run out first.
    unsigned ReadMax(uint8_t* out, uint32_t count);
    // Consumes count pixels; 0 when they run out first.
    unsigned Skip(uint32_t count);
    // The byte after the last code read.
    const uint8_t* End() const { return m_data + m_high; }

    bool Bad() const { return m_bad; }
    unsigned YOffset() const { return m_yOffset; }
    unsigned Width() const { return m_width; }
    unsigned Height() const { return m_height; }
    uint32_t Remaining() const { return m_remaining; }

private:
    unsigned Nibble();
    unsigned Small();
    uint32_t RunLength();
    void NextSpan();
    void Fail();
    void Consume(uint32_t count);

    const uint8_t* m_data = nullptr;
    const uint8_t* m_term = nullptr;
    unsigned m_high = 0;
    unsigned m_yOffset = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    uint32_t m_remaining = 0;
    uint32_t m_spanCount = 0;
    uint8_t m_spanValue = 0;
    unsigned m_rleType = 0;
    bool m_bad = false;
};

// The size in bytes of the record at data (never past term), or 0 for a bad record.
unsigned FontRleMeasure(const uint8_t* data, const uint8_t* term);
