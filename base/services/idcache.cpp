#include "base/services/idcache.h"

#include "base/os/win32/core/ederror.h"

// 2n rounded up to a power of two (2n itself when it is one); 0 for n = 0.
static unsigned SlotsFor(unsigned n) {
    ASSERT(n <= 0x40000000);
    if (!n)
        return 0;
    unsigned slots = 1;
    while (slots < 2 * n)
        slots <<= 1;
    return slots;
}

void CIdCache::SetSlotCount(unsigned slots) {
    m_slots.SetCountExact(slots);
    m_slots.ClearRange(0, slots);
    m_mask = slots ? slots - 1 : 0;
    m_count = 0;
}

void CIdCache::Reserve(unsigned n) {
    if (!m_count)
        SetSlotCount(SlotsFor(n));
}

void CIdCache::Clear() {
    m_slots.ClearRange(0, m_slots.Count());
    m_count = 0;
}

bool CIdCache::AddOne(unsigned id) {
    ASSERT(id);  // 0 marks an empty slot
    unsigned* slots = m_slots.Ptr();
    const unsigned start = id & m_mask;
    unsigned index = start;
    while (slots[index]) {
        if (slots[index] == id)
            return false;
        index = (index + 1) & m_mask;
        ASSERT(index != start);
    }
    slots[index] = id;
    return true;
}

void CIdCache::AddMany(unsigned n, const unsigned ids[]) {
    ASSERT(ids || !n);
    if (3ull * (m_count + n) < 2ull * m_slots.Count()) {
        for (unsigned i = 0; i < n; ++i)
            m_count += AddOne(ids[i]);
        return;
    }
    TArray<unsigned> all;
    all.ReserveExtra(m_count + n);
    for (unsigned id : m_slots) {
        if (id)
            all.Add(id);
    }
    all.Append(ids, n);
    SetSlotCount(SlotsFor(all.Count()));
    for (unsigned id : all)
        m_count += AddOne(id);
}

bool CIdCache::Contains(unsigned id) const {
    if (!m_count)
        return false;
    const unsigned* slots = m_slots.Ptr();
    const unsigned start = id & m_mask;
    unsigned index = start;
    do {
        if (!slots[index])
            return false;
        if (slots[index] == id)
            return true;
        index = (index + 1) & m_mask;
    } while (index != start);
    return false;
}

template <class C>
static const C* NextInBuffer(const C** cursor, const C* end) {
    ASSERT(cursor && *cursor);
    for (const C* p = *cursor; p < end; ++p) {
        if (!*p) {
            const C* str = *cursor;
            *cursor = p + 1;
            return str;
        }
    }
    return nullptr;
}

const wchar_t* StrNextInBuffer(const wchar_t** cursor, const wchar_t* end) {
    return NextInBuffer(cursor, end);
}

const char* StrNextInBuffer(const char** cursor, const char* end) {
    return NextInBuffer(cursor, end);
}

void MemCopyWords(unsigned dest[], const unsigned source[], unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        dest[i] = source[i];
}
