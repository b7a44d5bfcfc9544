// Inside fonts: ranges, glyph lookup, levels and line layout.
#pragma once

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fnthash.h"
#include "engine/gr/fnt/fntpen.h"

enum EFontRangeState : uint32_t {
    FONT_RANGE_LOADED,
    FONT_RANGE_FAILED,  // never retried
    FONT_RANGE_UNLOADED,
    FONT_RANGE_BUILTIN,
    FONT_RANGE_PURGED,  // loads again on demand
};

const unsigned FONT_LEVEL_AUTO_BLACK = 0x1;
const unsigned FONT_LEVEL_AUTO_OPAQUE = 0x2;
const unsigned FONT_LEVEL_AUTO_COLOR = 0x4;
const unsigned FONT_LEVEL_AUTO_HIGHLIGHT = 0x8;
const unsigned FONT_LEVEL_AUTO_SPACING = 0x10;
const unsigned FONT_LEVEL_AUTO_SPACE = 0x20;

const unsigned FONT_PURGE_MS = 300000;

struct CFontRange {
    uint32_t m_state = FONT_RANGE_UNLOADED;
    TArray<wchar_t> m_name;
    uint16_t m_first = 0;
    uint32_t m_lastUse = 0;
    uint32_t m_termChar = 0;  // one past the last character
    TArray<uint8_t> m_data;
    CFontGlyphHash m_hash;
    // Glyphs decoded on their first draw: per hash entry, 1 + where the glyph
    // lies in m_coverage (0: not yet), as its y offset, width - 1, height - 1
    // and width x height coverage bytes. Goes with the glyph data.
    TArray<uint32_t> m_coverageAt;
    TArray<uint8_t> m_coverage;

    bool Holds(unsigned ch) const { return m_first <= ch && ch < m_termChar; }
};

// A glyph found: its information and its record.
struct FontGlyph {
    FontGlyphInfo* info;
    const uint8_t* record;
    const uint8_t* term;  // end of the range's glyph data
};

struct FontGlyphShape {
    unsigned yOffset, width, height;
};

class CGrFont : public CHandleObject {
public:
    CGrFont(unsigned cellWidth, unsigned cellHeight);
    ~CGrFont() override;

    bool Lookup(unsigned ch, FontGlyph* glyph);
    // Levels and profiles are recomputed when glyphs came in since the last time.
    void Refresh() {
        if (m_dirty)
            Recompute();
    }
    // Lays out one line: the width in pixels of the characters that fit in
    // limit, and how many were consumed.
    uint32_t LayoutLine(const wchar_t text[], unsigned chars, uint64_t limit, unsigned flags, unsigned* consumed);
    // The glyph's coverage (shape.width x shape.height bytes), decoded once and
    // kept until its range's data goes; null for a record that does not begin
    // well (indexing lets none in).
    const uint8_t* Coverage(const FontGlyph& glyph, FontGlyphShape* shape);

    uint32_t m_dirty = 0;
    CFontRange* m_current = nullptr;
    CFontRange* m_previous = nullptr;
    uint32_t m_cellWidth;
    uint32_t m_cellHeight;
    uint32_t m_levelFlags = 0x30;
    uint8_t m_levels[4] = {0, 255, 255, 255};  // black, opaque, colour, highlight
    int32_t m_letterSpacing = 0;
    int32_t m_spaceWidth = 0;
    uint8_t m_profileThreshold = 0;
    TArray<CFontRange> m_ranges;
    TLink m_link;

private:
    void Recompute();
    void EnsureLoaded(CFontRange* range);
};

CGrFont* IGrFontFromHandle(HGrFont font);
unsigned IGrFontClock();

// Indexes the glyph records of a range file; false, with nothing indexed, when
// a record runs past the end, is malformed or lies beyond termChar.
bool IFontRangeIndex(const uint8_t* data, unsigned bytes, unsigned first, unsigned termChar, unsigned rangeIndex,
                     CFontGlyphHash* hash);

// The built-in font's glyph records, characters 33 to 126.
extern const uint8_t FONT_BUILTIN_GLYPHS[];
extern const unsigned FONT_BUILTIN_BYTES;
