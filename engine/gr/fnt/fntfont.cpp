/*
 * Keeps fonts as arrays of character ranges, loads a range's glyph records when a lookup first
 * needs them, and lays out lines from the glyphs' ink. Lookup picks the range, has EnsureLoaded
 * read and index its file, and returns pointers into that range's memory. A load marks the font
 * dirty, and Refresh must then run before levels or profiles are read, since indexing leaves the
 * profiles zeroed. Coverage decodes pixels lazily into the range. GrFontPurgeRanges drops idle
 * data, which the same lookup path later loads again.
 */
#include "engine/gr/fnt/fntfont.h"

#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/time.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntfonti.h"
#include "engine/gr/fnt/fnthist.h"
#include "engine/gr/fnt/fnthooks.h"
#include "engine/gr/fnt/fntprofile.h"
#include "engine/gr/fnt/fntrle.h"
#include "engine/gr/fnt/fntstats.h"

static TList<CGrFont>& FontList() {
    static TList<CGrFont> list(&CGrFont::m_link);
    return list;
}

CGrFont::CGrFont(unsigned cellWidth, unsigned cellHeight)
    : m_cellWidth(cellWidth), m_cellHeight(cellHeight), m_ranges(4) {
    IFontInstallHooks();
    FontList().Link(this);
    IFontPagePoolAddRef();
}

CGrFont::~CGrFont() {
    FontRampPurge(true);
    IFontPagePoolRelease();
    m_link.Unlink();
}

static HGrFont WrapFont(CGrFont* font) {
    return HandleFromRec<HGrFont>(HandleCreate(font, "HGrFont", HANDLE_KEY_GRFONT, nullptr, nullptr));
}

CGrFont* IGrFontFromHandle(HGrFont font) {
    return static_cast<CGrFont*>(HandleGetObject(HandleToRec(font), HANDLE_KEY_GRFONT));
}

HGrFont GrFontCreate(bool automatic, const GrFontDesc& desc) {
    ASSERT(PropIsInteractive());
    CGrFont* font = new CGrFont(desc.cellWidth, desc.cellHeight);
    // Without automatic the flags stay at 0x30: the four levels are fixed, yet letter spacing and
    // space width still follow the cell height.
    if (automatic) {
        font->m_levelFlags = 0x3F;
        font->m_levels[0] = 0;
    }
    return WrapFont(font);
}

HGrFont GrFontCreateBuiltin() {
    ASSERT(PropIsInteractive());
    CGrFont* font = new CGrFont(18, 21);
    CFontRange* range = font->m_ranges.Add();
    // This state keeps EnsureLoaded from looking for a file and GrFontPurgeRanges from dropping
    // data that has no file to come back from. Size is not called, so the hash keeps its default
    // mask.
    range->m_state = FONT_RANGE_BUILTIN;
    range->m_first = 33;
    range->m_termChar = 127;
    range->m_lastUse = IGrFontClock();
    range->m_data.SetCountExact(FONT_BUILTIN_BYTES);
    memcpy(range->m_data.Ptr(), FONT_BUILTIN_GLYPHS, FONT_BUILTIN_BYTES);
    const bool indexed = IFontRangeIndex(range->m_data.Ptr(), FONT_BUILTIN_BYTES, 33, 127, 0, &range->m_hash);
    ASSERT(indexed);
    font->m_dirty = 1;
    return WrapFont(font);
}

void GrFontAddRange(HGrFont fontHandle, unsigned first, unsigned termChar, const wchar_t path[]) {
    CGrFont* fontPtr = IGrFontFromHandle(fontHandle);
    ASSERT(fontPtr);
    ASSERT(path);
    // Character 0 is refused because the hash marks empty slots with it. The upper bound keeps the
    // range's characters within 16 bits, so the cast of first loses nothing.
    ASSERT(first && first < termChar && termChar <= 0x10000);
    CFontRange* range = fontPtr->m_ranges.Add();
    range->m_first = (uint16_t)first;
    range->m_termChar = termChar;
    const unsigned length = (unsigned)wcslen(path) + 1;
    range->m_name.SetCountExact(length);
    memcpy(range->m_name.Ptr(), path, length * sizeof(wchar_t));
    range->m_lastUse = IGrFontClock();
    // Must precede the first Insert. The mask outlives Clear, so a purged range reloads without
    // another Size. For 33 to 127 this asks for 95 and gets 128 home slots.
    range->m_hash.Size(termChar - first + 1);
    // Add may have moved the array, which would leave both cached range pointers dangling.
    fontPtr->m_current = nullptr;
    fontPtr->m_previous = nullptr;
}

void GrFontGetCellSize(HGrFont font, unsigned* cellWidth, unsigned* cellHeight) {
    CGrFont* fontPtr = IGrFontFromHandle(font);
    ASSERT(fontPtr);
    *cellWidth = fontPtr->m_cellWidth;
    *cellHeight = fontPtr->m_cellHeight;
}

// Records carry no character code: the first belongs to first, the next to first + 1, and so on.
// Fewer records than characters is accepted, the rest then not being found, and zero bytes succeed
// with nothing indexed.
bool IFontRangeIndex(const uint8_t* data, unsigned bytes, unsigned first, unsigned termChar, unsigned rangeIndex,
                     CFontGlyphHash* hash) {
    const uint8_t* term = data + bytes;
    unsigned index = 0;
    for (unsigned ch = first; index != bytes; ++ch) {
        const unsigned size = ch < termChar ? FontRleMeasure(data + index, term) : 0;
        if (!size) {
            hash->Clear();
            return false;
        }
        FontGlyphInfo info = {};
        info.m_offset = index;
        info.m_range = rangeIndex;
        hash->Insert(ch, info);
        index += size;
    }
    return true;
}

// Loads only from the unloaded and purged states. The time of use is stamped on each call, loaded
// or not, because the purge measures idleness from it.
void CGrFont::EnsureLoaded(CFontRange* range) {
    if (range->m_state == FONT_RANGE_UNLOADED || range->m_state == FONT_RANGE_PURGED) {
        range->m_coverageAt.Clear();
        range->m_coverage.Clear();
        unsigned error = 0;
        bool loaded = false;
        bool damaged = false;
        if (HFile file = FileOpenPath(range->m_name.Ptr(), FILE_OPEN_READ, &error)) {
            unsigned fileBytes = 0;
            const void* fileData = FileRead(file, &fileBytes);
            range->m_data.SetCountExact(fileBytes);
            if (fileBytes)
                memcpy(range->m_data.Ptr(), fileData, fileBytes);
            FileFreeData(file, fileData);
            HandleClose(HandleToRec(file));
            const unsigned rangeIndex = (unsigned)(range - m_ranges.Ptr());
            loaded = IFontRangeIndex(range->m_data.Ptr(), fileBytes, range->m_first, range->m_termChar, rangeIndex,
                                     &range->m_hash);
            // Only a file that opened can count as damaged; one that did not open logs just the
            // range message below.
            damaged = !loaded;
        }
        if (loaded) {
            m_dirty = 1;
            range->m_state = FONT_RANGE_LOADED;
        } else {
            range->m_data.Clear();
            if (damaged)
                LogPrintf(LOG_ERROR, L"Font range file %s is damaged", range->m_name.Ptr());
            LogPrintf(LOG_ERROR, "Failed to load font range 0x%x - 0x%x", range->m_first, range->m_termChar);
            range->m_state = FONT_RANGE_FAILED;
        }
    }
    range->m_lastUse = IGrFontClock();
}

// Results are cached per hash entry, so glyph must come from a Lookup whose range has not been
// purged since. The returned pointer can go stale when another glyph of the same range is decoded,
// because m_coverage may move as it grows.
const uint8_t* CGrFont::Coverage(const FontGlyph& glyph, FontGlyphShape* shape) {
    CFontRange& range = m_ranges[glyph.info->m_range];
    const unsigned index = range.m_hash.IndexOf(glyph.info);
    if (index >= range.m_coverageAt.Count())
        range.m_coverageAt.EnsureIndex(range.m_hash.Entries() - 1, true);
    uint32_t at = range.m_coverageAt[index];
    if (!at) {
        CFontRleDecoder decoder;
        if (!decoder.Begin(glyph.record, glyph.term))
            return nullptr;
        const unsigned pixels = decoder.Width() * decoder.Height();
        // Stored as position + 1 so that 0 can mean not decoded. For a first glyph of 10 x 12, at
        // is 1 and the last index needed is 1 + 2 + 120 - 1 = 122: three header bytes and 120
        // pixels.
        at = range.m_coverage.Count() + 1;
        range.m_coverage.EnsureIndex(at + 2 + pixels - 1, true);
        uint8_t* p = range.m_coverage.Ptr() + at - 1;
        p[0] = (uint8_t)decoder.YOffset();
        p[1] = (uint8_t)(decoder.Width() - 1);
        p[2] = (uint8_t)(decoder.Height() - 1);
        decoder.ReadMax(p + 3, pixels);
        range.m_coverageAt[index] = at;
    }
    const uint8_t* p = range.m_coverage.Ptr() + at - 1;
    *shape = {p[0], p[1] + 1u, p[2] + 1u};
    return p + 3;
}

// False means there is nothing to draw, for a space as for a character without a glyph; LayoutLine
// gives both the space width. The two ranges used last are tried before the search, so text
// alternating between two ranges does not walk the array. On true, the profile is usable only
// after Refresh.
bool CGrFont::Lookup(unsigned ch, FontGlyph* glyph) {
    if (ch == ' ')
        return false;
    CFontRange* range = nullptr;
    if (m_current && m_current->Holds(ch)) {
        range = m_current;
    } else if (m_previous && m_previous->Holds(ch)) {
        range = m_previous;
        m_previous = m_current;
        m_current = range;
    } else {
        for (CFontRange& r : m_ranges) {
            if (r.Holds(ch)) {
                range = &r;
                break;
            }
        }
        if (!range)
            return false;
        m_previous = m_current;
        m_current = range;
    }
    EnsureLoaded(range);
    FontGlyphInfo* info = range->m_hash.Find(ch);
    if (!info)
        return false;
    glyph->info = info;
    glyph->record = range->m_data.Ptr() + info->m_offset;
    glyph->term = range->m_data.Term();
    return true;
}

static bool IsLetter(unsigned ch) {
    return (ch >= 65 && ch <= 90) || (ch >= 97 && ch <= 122) || (ch >= 192 && ch <= 383);
}

// Rebuilds what depends on glyph data: first the levels, then the profiles, which need the
// threshold made from those levels, then the spacing. It writes into the hash entries in place, so
// glyph pointers from Lookup stay valid.
void CGrFont::Recompute() {
    m_dirty = 0;
    if (m_levelFlags & (FONT_LEVEL_AUTO_BLACK | FONT_LEVEL_AUTO_OPAQUE | FONT_LEVEL_AUTO_COLOR |
                        FONT_LEVEL_AUTO_HIGHLIGHT)) {
        // The automatic levels restart at the far end because the loop only lowers colour and only
        // raises opaque and highlight; old values would otherwise stick.
        if (m_levelFlags & FONT_LEVEL_AUTO_COLOR)
            m_levels[2] = 255;
        if (m_levelFlags & FONT_LEVEL_AUTO_OPAQUE)
            m_levels[1] = 0;
        if (m_levelFlags & FONT_LEVEL_AUTO_HIGHLIGHT)
            m_levels[3] = 0;
        CFontHistogram hist;
        for (CFontRange& range : m_ranges) {
            hist.Build(range.m_data.Ptr(), range.m_data.Term());
            // Colour is the most frequent coverage from the range's median upward, and the lowest
            // such value over the ranges wins.
            if (m_levelFlags & FONT_LEVEL_AUTO_COLOR)
                m_levels[2] = (uint8_t)std::min<unsigned>(m_levels[2], hist.Fullest(hist.Percentile(1, 254, 50), 254));
            const unsigned b = m_levels[2];
            // Opaque is sought below the colour level and highlight above it: a colour of 200
            // gives 1..199 and 201..255. At the ends, 1 and 255, the colour value itself is used
            // so that neither interval is empty.
            const unsigned lo = b > 1 ? b - 1 : b;
            const unsigned hi = b < 255 ? b + 1 : b;
            if (m_levelFlags & FONT_LEVEL_AUTO_BLACK)
                m_levels[0] = 0;
            if (m_levelFlags & FONT_LEVEL_AUTO_OPAQUE)
                m_levels[1] = (uint8_t)std::max<unsigned>(m_levels[1], hist.Percentile(1, lo, 90));
            if (m_levelFlags & FONT_LEVEL_AUTO_HIGHLIGHT)
                m_levels[3] = (uint8_t)std::max<unsigned>(m_levels[3], hist.Percentile(hi, 255, 95));
        }
    }
    // Taken before the two lines below raise any level; the fixed levels 0 and 255 give 127.
    m_profileThreshold = (uint8_t)((m_levels[0] + m_levels[1]) / 2);
    m_levels[1] = std::max(m_levels[1], m_levels[0]);
    m_levels[3] = std::max(m_levels[3], m_levels[2]);
    for (CFontRange& range : m_ranges) {
        for (FontHashEntry* e = range.m_hash.First(); e; e = range.m_hash.Next(e)) {
            const uint8_t* record = range.m_data.Ptr() + e->m_info.m_offset;
            if (IsLetter(e->m_ch))
                FontProfileMeasure(record, range.m_data.Term(), m_cellHeight, m_profileThreshold, &e->m_info.m_profile);
            else
                FontProfilePlain(record, range.m_data.Term(), &e->m_info.m_profile);
        }
    }
    // Both divisions round up: a cell height of 21 gives a spacing of 44 / 24 = 1 and a space of
    // 24 / 4 = 6.
    if (m_levelFlags & FONT_LEVEL_AUTO_SPACING)
        m_letterSpacing = (int32_t)((m_cellHeight + 23) / 24);
    if (m_levelFlags & FONT_LEVEL_AUTO_SPACE)
        m_spaceWidth = (int32_t)((m_cellHeight + 3) / 4);
}

// Each character moves the pen first and is accepted only if the new reach is within limit, so
// width and count still describe the last one that fitted. A null character ends the line before
// chars is reached.
uint32_t CGrFont::LayoutLine(const wchar_t text[], unsigned chars, uint64_t limit, unsigned flags,
                             unsigned* consumed) {
    Refresh();
    const bool bold = flags & GR_FONT_BOLD;
    const uint32_t gap = (uint32_t)m_letterSpacing + (bold ? 1 : 0);
    FontPen pen;
    bool previousValid = true;
    bool afterMarker = false;
    uint32_t width = 0;
    unsigned count = 0;
    for (unsigned i = 0; i < chars && text[i]; ++i) {
        const unsigned ch = (uint16_t)text[i];
        // A marker counts as consumed but takes no width. In "__" the second underscore finds
        // afterMarker set and is laid out as an ordinary glyph.
        if ((flags & GR_FONT_MNEMONIC) && ch == '_' && !afterMarker) {
            afterMarker = true;
            ++count;
            continue;
        }
        afterMarker = false;
        FontGlyph glyph;
        bool valid = true;
        uint32_t reach;
        if (Lookup(ch, &glyph)) {
            // Lookup may just have loaded the range, whose profiles are still zero until this
            // runs.
            Refresh();
            const FontProfile& profile = glyph.info->m_profile;
            valid = profile.m_valid;
            // A plain glyph advances without the letter gap, so a measured glyph after it asks for
            // the gap up front. previousValid starts true, which keeps a gap from opening the
            // line.
            pen.Place(profile, valid && !previousValid ? gap : 0, previousValid);
            reach = pen.Advance(profile, valid ? gap : (bold ? 1 : 0));
        } else {
            reach = pen.Space((uint32_t)m_spaceWidth);
        }
        if (reach > limit)
            break;
        width = reach;
        ++count;
        previousValid = valid;
    }
    if (consumed)
        *consumed = count;
    return width;
}

void GrFontMeasureText(HGrFont font, const wchar_t text[], unsigned chars, float maxWidth, float height,
                       unsigned flags, unsigned* outChars, float* outWidth) {
    CGrFont* fontPtr = IGrFontFromHandle(font);
    ASSERT(fontPtr);
    ASSERT(text);
    ASSERT(height > 0);
    ASSERT(outChars || outWidth);
    // Converts to cell pixels, rounding to nearest: with a cell height of 32 and height 16, a
    // maxWidth of 100 gives floor(200.5) = 200, and 100.25 gives 201.
    const double limit = std::floor(((double)fontPtr->m_cellHeight * maxWidth + height / 2) / height);
    // Clamped before the cast, since converting a negative or too large double to an unsigned
    // integer is undefined. Widths are 32-bit, so the largest limit never cuts a line.
    const uint64_t pixels = limit > 4294967296.0 ? UINT64_MAX : limit < 0 ? 0 : (uint64_t)limit;
    unsigned consumed;
    const uint32_t width = fontPtr->LayoutLine(text, chars, pixels, flags, &consumed);
    if (outChars)
        *outChars = consumed;
    if (outWidth)
        *outWidth = fontPtr->m_cellHeight ? (float)width * height / (float)fontPtr->m_cellHeight : 0;
}

void GrFontPurgeRanges() {
    const unsigned clock = IGrFontClock();
    for (CGrFont* font = FontList().Head(); font; font = FontList().Next(font)) {
        for (CFontRange& range : font->m_ranges) {
            // The unsigned difference stays right when the clock wraps past zero.
            if (range.m_state == FONT_RANGE_LOADED && clock - range.m_lastUse > FONT_PURGE_MS) {
                range.m_data.Clear();
                range.m_hash.Clear();
                range.m_coverageAt.Clear();
                range.m_coverage.Clear();
                // The name and the hash mask remain, which is all EnsureLoaded needs to read the
                // file again. Cached range pointers stay good, but glyph pointers into this range
                // do not.
                range.m_state = FONT_RANGE_PURGED;
            }
        }
    }
}
