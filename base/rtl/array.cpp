#include "base/rtl/array.h"

#include <algorithm>

// Small arrays double; large ones grow by the step, and the step itself
// doubles each time the array reaches 16 steps, so reallocations stay
// logarithmic while small arrays stay tight.
unsigned ArrayCalcAlloc(unsigned needed, unsigned alloc, unsigned* step) {
    ASSERT(needed > alloc);
    if (!alloc)
        return needed;
    ASSERT(*step);
    uint64_t n = needed;
    uint64_t a = alloc;
    uint64_t s = *step;
    uint64_t result;
    if (n >= std::max(s, 2 * a)) {
        result = n;
    } else if (n < s) {
        result = std::max(2 * a, n);
    } else if (n >= a + s) {
        result = (n + s - 1) / s * s;
    } else {
        if (n >= 16 * s && 2 * s <= 0xFFFFFFFF) {
            s *= 2;
            *step = (unsigned)s;
        }
        result = a + s;
    }
    // Near the top of the 32-bit range the rule cannot round up; the exact need still serves.
    return result > 0xFFFFFFFF ? needed : (unsigned)result;
}

void* ArrayRealloc(void* block, size_t bytes) {
    if (!bytes)
        return nullptr;
    if (block) {
        if (void* same = ExeHeapRealloc(block, bytes, EXE_ALLOC_INPLACE, __FILE__, __LINE__))
            return same;
    }
    return ExeHeapAlloc(bytes, 0, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// CBitArray

static unsigned LowestBit(unsigned bits) {
    return (unsigned)__builtin_ctz(bits);
}

void CBitArray::Trim(unsigned count) {
    ASSERT(count <= this->m_count);
    while (count && !m_data[count - 1])
        --count;
    m_count = count;
}

void CBitArray::ClearBit(unsigned bit) {
    unsigned word = bit / 32;
    if (word >= m_count)
        return;
    m_data[word] &= ~(1u << (bit % 32));
    if (word == m_count - 1)
        Trim(m_count);
}

void CBitArray::SetBytes(const void* data, unsigned bytes) {
    ASSERT(data || !bytes);
    unsigned words = (unsigned)(((uint64_t)bytes * 8 + 31) / 32);
    if (words > m_count)
        EnsureIndex(words - 1, true);
    ASSERT(Bytes() >= bytes);
    memmove(m_data, data, bytes);
    // The whole set is replaced, so the rest of the last word is cleared too.
    memset((unsigned char*)m_data + bytes, 0, (size_t)words * 4 - bytes);
    Trim(words);
}

void CBitArray::Or(const CBitArray& other) {
    unsigned count = other.m_count;
    if (count > m_count)
        EnsureIndex(count - 1, true);
    for (unsigned i = count; i--;)
        m_data[i] |= other.m_data[i];
    Trim(m_count);
}

// Writes count bits of value at bit shift of one word.
static void WriteBits(unsigned* word, unsigned shift, unsigned count, unsigned value) {
    ASSERT(count <= 8 * sizeof(unsigned));
    unsigned mask = (count == 32 ? 0xFFFFFFFF : (1u << count) - 1) << shift;
    *word = (*word & ~mask) | ((value << shift) & mask);
}

void CBitArray::SetBits(unsigned first, unsigned count, unsigned value) {
    ASSERT(count >= 1 && count <= 32);
    ASSERT((count == 8 * sizeof(value)) || !(value >> count));
    ASSERT(first <= 0xFFFFFFFF - (count - 1));
    unsigned lastWord = (first + count - 1) / 32;
    EnsureIndex(lastWord, true);
    unsigned word = first / 32;
    unsigned shift = first % 32;
    unsigned piece = std::min(count, 32 - shift);
    WriteBits(m_data + word, shift, piece, value);
    if (piece < count)
        WriteBits(m_data + word + 1, 0, count - piece, value >> piece);
    if (lastWord == m_count - 1)
        Trim(m_count);
}

int CBitArray::FindNextSet(unsigned wordIndex, unsigned firstWordMask) const {
    for (unsigned w = wordIndex; w < m_count; ++w) {
        unsigned bits = m_data[w];
        if (w == wordIndex)
            bits &= firstWordMask;
        if (bits)
            return (int)(w * 32 + LowestBit(bits));
    }
    return -1;
}

int CBitArray::FindNextClear(unsigned wordIndex, unsigned firstWordMask) const {
    // Words past the end are all clear, so the loop ends by the first of them.
    for (unsigned w = wordIndex;; ++w) {
        unsigned bits = ~(w < m_count ? m_data[w] : 0u);
        if (w == wordIndex)
            bits &= firstWordMask;
        if (bits)
            return (int)(w * 32 + LowestBit(bits));
    }
}
