// Coverage histograms over the glyphs of a range, for the automatic levels.
#pragma once

#include <cstdint>

class CFontHistogram {
public:
    // Counts the pixels of every glyph record from data to term.
    void Build(const uint8_t* data, const uint8_t* term);
    // The value in first..last below which p percent of their pixels lie.
    unsigned Percentile(unsigned first, unsigned last, unsigned percent) const;
    // The value in first..last with the most pixels; the lowest on ties.
    unsigned Fullest(unsigned first, unsigned last) const;
    uint32_t Count(unsigned value) const { return m_counts[value]; }

private:
    uint32_t m_counts[256];
};
