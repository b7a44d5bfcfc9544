// Glyph information per character and the per-range hash that finds it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"

// Ink per quarter of the cell height, for automatic kerning.
struct FontProfile {
    uint32_t m_left[4];   // first ink column, or 0xFFFFFFFF for a band without ink
    uint32_t m_width[4];  // ink columns, 0 for a band without ink
    uint32_t m_valid;     // measured (letters); else the plain profile
};

struct FontGlyphInfo {
    uint32_t m_offset;  // of the glyph record within the range's glyph data
    FontProfile m_profile;
    uint32_t m_range;  // index of the range in its font
};
static_assert(sizeof(FontGlyphInfo) == 44);

struct FontHashEntry {
    FontGlyphInfo m_info;
    uint16_t m_ch;  // 0: empty
    uint32_t m_next;  // index of the next entry in the chain, 0 at the end
};
static_assert(sizeof(FontHashEntry) == 52);

const uint32_t FONT_HASH_DEFAULT_MASK = 2047;

class CFontGlyphHash {
public:
    CFontGlyphHash() : m_entries(4), m_mask(FONT_HASH_DEFAULT_MASK) {}

    void Size(unsigned chars);
    void Insert(unsigned ch, const FontGlyphInfo& info);
    FontGlyphInfo* Find(unsigned ch);
    // Visiting every glyph: First, then Next until null.
    FontHashEntry* First() { return Next(nullptr); }
    FontHashEntry* Next(FontHashEntry* entry);
    void Clear() { m_entries.Clear(); }
    unsigned Mask() const { return m_mask; }
    // The entry that holds info (found through this hash), counted from 0 below Entries().
    unsigned IndexOf(const FontGlyphInfo* info) const;
    unsigned Entries() const { return m_entries.Count(); }

private:
    TArray<FontHashEntry> m_entries;
    uint32_t m_mask;
};
