/*
 * Maps characters to glyph information with a table of home slots followed by overflow entries in
 * the same array. Chains link by index, not pointer, so they survive the array's growth, while
 * pointers returned by Find may not.
 */
#include "engine/gr/fnt/fnthash.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"

void CFontGlyphHash::Size(unsigned chars) {
    ASSERT(!m_entries.Count());
    ASSERT(chars);
    // Rounds up to a power of two so that masking can replace division: 95 gives mask 127, 128
    // also gives 127.
    if (chars & (chars - 1))
        m_mask = (2u << (31 - __builtin_clz(chars))) - 1;
    else
        m_mask = chars - 1;
}

void CFontGlyphHash::Insert(unsigned ch, const FontGlyphInfo& info) {
    ASSERT(ch);
    ASSERT(ch <= 0xFFFF);
    if (!m_entries.Count()) {
        m_entries.SetCountExact(m_mask + 1);
        memset(m_entries.Ptr(), 0, m_entries.Bytes());
    }
    const unsigned home = ch & m_mask;
    if (m_entries[home].m_ch) {
        // The newcomer takes the home slot and the older entry moves to the end. With mask 127,
        // characters 33 and 161 share slot 33. The copy is needed because Add may reallocate.
        const FontHashEntry older = m_entries[home];
        const unsigned index = m_entries.Count();
        *m_entries.Add() = older;
        m_entries[home].m_next = index;
    }
    FontHashEntry& slot = m_entries[home];
    slot.m_info = info;
    slot.m_ch = (uint16_t)ch;
}

FontGlyphInfo* CFontGlyphHash::Find(unsigned ch) {
    // Character 0 would match an empty slot.
    if (!ch || !m_entries.Count())
        return nullptr;
    unsigned index = ch & m_mask;
    for (;;) {
        FontHashEntry& entry = m_entries[index];
        if (entry.m_ch == ch)
            return &entry.m_info;
        if (!entry.m_next)
            return nullptr;
        index = entry.m_next;
    }
}

unsigned CFontGlyphHash::IndexOf(const FontGlyphInfo* info) const {
    static_assert(offsetof(FontHashEntry, m_info) == 0);
    const FontHashEntry* entry = reinterpret_cast<const FontHashEntry*>(info);
    ASSERT(entry >= m_entries.Ptr() && entry < m_entries.Term());
    return (unsigned)(entry - m_entries.Ptr());
}

FontHashEntry* CFontGlyphHash::Next(FontHashEntry* entry) {
    FontHashEntry* term = m_entries.Term();
    for (entry = entry ? entry + 1 : m_entries.Ptr(); entry < term; ++entry) {
        if (entry->m_ch)
            return entry;
    }
    return nullptr;
}
