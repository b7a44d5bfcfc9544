/*
 * Counts how many pixels of a range have each coverage value and answers questions about value
 * intervals. Build starts from zero on each call and must come before the queries.
 */
#include "engine/gr/fnt/fnthist.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/fnt/fntrle.h"

void CFontHistogram::Build(const uint8_t* data, const uint8_t* term) {
    memset(m_counts, 0, sizeof(m_counts));
    const uint8_t* compressed = data;
    const uint8_t* compressedTerm = term;
    while (compressed < compressedTerm) {
        CFontRleDecoder decoder;
        decoder.Begin(compressed, compressedTerm);
        uint8_t coverage;
        uint32_t count;
        while (decoder.ReadSpan(&coverage, &count))
            m_counts[coverage] += count;
        ASSERT(!decoder.Bad());
        // Records lie back to back, so the end of one is the start of the next.
        compressed = decoder.End();
        ASSERT(compressed <= compressedTerm);
    }
}

unsigned CFontHistogram::Percentile(unsigned first, unsigned last, unsigned percent) const {
    ASSERT(first <= last);
    ASSERT(last < 256);
    uint32_t total = 0;
    for (unsigned value = first; value <= last; ++value)
        total += m_counts[value];
    if (!total)
        return first;
    // Below the limit the product cannot overflow and keeps full precision.
    uint32_t target = total >= 42949672 ? percent * (total / 100) : percent * total / 100;
    // Walks up, spending target on each value. With 5 pixels at 1, 5 at 2 and 50 percent, target
    // is 5: value 1 uses it up and 2 is returned. An interval without pixels has already returned
    // first.
    for (unsigned value = first; value <= last; ++value) {
        if (m_counts[value] > target)
            return value;
        target -= m_counts[value];
    }
    return last;
}

unsigned CFontHistogram::Fullest(unsigned first, unsigned last) const {
    ASSERT(first <= last);
    ASSERT(last < 256);
    unsigned best = first;
    for (unsigned value = first + 1; value <= last; ++value) {
        if (m_counts[value] > m_counts[best])
            best = value;
    }
    return best;
}
