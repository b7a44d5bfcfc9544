/*
 * Renders a line of text into page images and quads. FontRenderText measures the line, splits it
 * into bands and clears the pages; FontRenderBand then draws one band at a time as coverage into a
 * buffer that all bands share, and FontConvert colours it into the band's slot on a page. Text
 * position and pen column pass from one band to the next, so bands must be rendered in order from
 * 0. FontTextMapToSheets comes last, once the pages have their places on sheets.
 */
#include "engine/gr/fnt/fnttext.h"

#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntconv.h"
#include "engine/gr/fnt/fntfonti.h"
#include "engine/gr/fnt/fntrle.h"

namespace {

// Clipped to the band: columns x0..x1 - 1 and cell rows y0..bottom - 1.
void DrawGlyph(CGrFont* font, const FontGlyph& glyph, int64_t c, const FontBand& band, int32_t bottom,
               uint8_t* pixels) {
    // Glyph and band are intersected in 64-bit signed numbers, because a band can start at column
    // -1 and a glyph left of its band.
    FontGlyphShape shape;
    const uint8_t* coverage = font->Coverage(glyph, &shape);
    if (!coverage)
        return;
    const int64_t w = shape.width, yo = shape.yOffset, gh = shape.height;
    // The glyph's own columns a to b - 1 are visible. A glyph of width 10 at column 250, in a band
    // that starts at 254 and reaches past 260, shows columns 4 to 9, and column 4 lands in buffer
    // column 0.
    const int64_t a = std::max<int64_t>(0, band.clip.x0 - c), b = std::min<int64_t>(band.clip.x1 - c, w);
    const int64_t r0 = std::max<int64_t>(yo, band.clip.y0), r1 = std::min<int64_t>(yo + gh, bottom);
    if (a >= b || r0 >= r1)
        return;
    for (int64_t r = r0; r < r1; ++r) {
        uint8_t* out = pixels + (size_t)(r - band.clip.y0) * band.width + (size_t)(c + a - band.clip.x0);
        const uint8_t* in = coverage + (size_t)((r - yo) * w + a);
        // Kerned glyphs can overlap, so the stronger coverage stays rather than the later one.
        for (int64_t k = 0; k < b - a; ++k)
            out[k] = std::max(out[k], in[k]);
    }
}

void Line(uint8_t* row, int64_t from, int64_t count) {
    if (count > 0)
        memset(row + from, 255, (size_t)count);
}

}  // namespace

bool FontRenderBand(CGrFont* font, CFontBandSet* bands, unsigned i, const wchar_t* textEnd, const wchar_t** textPos,
                    uint32_t* penColumn, unsigned flags, uint32_t* smallestTop, uint32_t* largestBottom) {
    const bool bold = flags & GR_FONT_BOLD;
    const uint32_t gap = (uint32_t)font->m_letterSpacing + (bold ? 1 : 0);
    FontBand band;
    if (!bands->Band(i, &band))
        return false;
    uint8_t* pixels = bands->Pixels();
    const Coord2u dims = bands->Dims();
    // The buffer still holds the previous band, and DrawGlyph only ever raises coverage.
    memset(pixels, 0, (size_t)band.width * dims.y);
    FontPen pen(*penColumn);
    const int32_t top = band.clip.y0;
    const int32_t bottom = std::min<int64_t>(band.clip.y1, font->m_cellHeight);
    // previousValid starts as true so that the first glyph is placed without a gap, exactly at the
    // column carried over from the previous band.
    bool previousValid = true, underline = false, recorded = false;
    int64_t underlineStart = 0, underlineLength = 0;
    for (const wchar_t* pos = *textPos; pos < textEnd && *pos;) {
        unsigned ch = (uint16_t)*pos;
        if ((flags & GR_FONT_MNEMONIC) && ch == '_') {
            // A marker: the next character is underlined, unless it is the
            // second underscore of a literal one.
            if (++pos == textEnd || !*pos)
                break;
            ch = (uint16_t)*pos;
            underline = ch != '_';
        }
        int64_t c;
        FontGlyph glyph;
        if (font->Lookup(ch, &glyph)) {
            font->Refresh();
            const FontProfile& profile = glyph.info->m_profile;
            const bool valid = profile.m_valid;
            // A glyph with a valid profile gets its spacing in Advance below. A plain one gets
            // only the bold column there, so the letter spacing is made up here when a valid glyph
            // follows it.
            c = pen.Place(profile, valid && !previousValid ? gap : 0, previousValid);
            // A coarse test by the cell width; DrawGlyph does the exact clipping.
            if (font->m_cellWidth + c > band.clip.x0 && c < band.clip.x1) {
                DrawGlyph(font, glyph, c, band, bottom, pixels);
                // Only the first marked glyph drawn in a band is underlined. The start is a buffer
                // column: a glyph at line column 0 in a band from -1 starts at 1.
                if (underline && !recorded) {
                    recorded = true;
                    underlineStart = std::max<int64_t>(0, band.clip.x0 - c) + c - band.clip.x0;
                    CFontRleDecoder decoder;
                    decoder.Begin(glyph.record, glyph.term);
                    underlineLength = decoder.Width();
                }
            }
            pen.Advance(profile, valid ? gap : (bold ? 1 : 0));
            previousValid = valid;
        } else {
            // A character without a glyph is treated as a space, set after the farthest ink in any
            // quarter.
            c = pen.Max();
            pen.Space((uint32_t)font->m_spaceWidth);
            previousValid = true;
        }
        underline = false;
        // Remembers the last character that starts at or before the next band's start. The next
        // band resumes there, so a glyph across the boundary is drawn in both.
        if (c <= band.nextStart) {
            *textPos = pos;
            *penColumn = (uint32_t)c;
        }
        // Columns never decrease along the line, so nothing after this character can be visible in
        // the band.
        if (c >= band.clip.x1)
            break;
        ++pos;
    }
    // Lines stay inside the band's own width and its visible rows.
    if (bottom > top) {
        const int64_t across = std::min<int64_t>(band.width, band.clip.x1);
        // Buffer row 0 is cell row top, not cell row 0. With a 21-row cell clipped to start at row
        // 10, the last visible row is buffer row 10.
        uint8_t* lastRow = pixels + (size_t)(bottom - 1 - top) * band.width;
        if (recorded && !(flags & GR_FONT_UNDERLINE)) {
            const int64_t end = std::min<int64_t>({underlineStart + underlineLength, band.clip.x1, band.width});
            Line(lastRow, underlineStart, end - underlineStart);
        }
        if (flags & GR_FONT_UNDERLINE)
            Line(lastRow, 0, across);
        // The strike goes through the middle of the visible rows, row 10 of 21.
        if (flags & GR_FONT_STRIKE)
            Line(pixels + (size_t)((bottom - top) / 2) * band.width, 0, across);
    }
    *smallestTop = std::min<uint32_t>(*smallestTop, top);
    *largestBottom = std::max<uint32_t>(*largestBottom, bottom);
    return true;
}

void FontRenderText(HGrFont fontHandle, const wchar_t text[], unsigned chars, float height, const float origin[3],
                    const float clip[4], uint32_t argb, unsigned flags, FontText* out) {
    CGrFont* fontPtr = IGrFontFromHandle(fontHandle);
    ASSERT(fontPtr);
    ASSERT(text);
    ASSERT(height > 0);
    unsigned consumed;
    // The unlimited width keeps the whole text on one line; the result sets how many bands and
    // pages are needed.
    const uint32_t width = fontPtr->LayoutLine(text, chars, UINT64_MAX, flags, &consumed);
    CFontBandSet bands;
    bands.Setup(height, origin[0], origin[1], clip, width, fontPtr->m_cellHeight);
    const FontPageLayout layout = bands.Pages();
    out->pages.SetCountExact(layout.pages);
    for (unsigned p = 0; p < layout.pages; ++p) {
        FontTextPage& page = out->pages[p];
        page.size = p + 1 == layout.pages ? layout.last : layout.full;
        // Pixels that no band covers stay 0, which is fully transparent in ARGB 4444.
        page.pixels.SetCountExact(page.size.x * page.size.y);
        memset(page.pixels.Ptr(), 0, page.pixels.Bytes());
    }
    const uint32_t* ramp = FontRampLookup(GR_FORMAT_ARGB4444, argb, fontPtr->m_levels);
    const wchar_t* textEnd = text;
    while ((unsigned)(textEnd - text) < chars && *textEnd)
        ++textEnd;
    const wchar_t* pos = text;
    // smallestTop starts high and largestBottom at 0, so that the first band sets both.
    uint32_t penColumn = 0, smallestTop = FONT_MAX_CY, largestBottom = 0;
    unsigned rendered = 0;
    for (; rendered < layout.bands; ++rendered) {
        if (!FontRenderBand(fontPtr, &bands, rendered, textEnd, &pos, &penColumn, flags, &smallestTop,
                            &largestBottom))
            break;
        FontBand band;
        bands.Band(rendered, &band);
        Coord2u slot;
        FontTextPage& page = out->pages[bands.Slot(rendered, &slot)];
        void* destLevels[1] = {page.pixels.Ptr()};
        const uint8_t* bandLevels[1] = {bands.Pixels()};
        ASSERT(band.width <= page.size.x && slot.y + bands.Dims().y <= page.size.y);
        const Coord2u size(band.width, bands.Dims().y);
        FontConvert(destLevels, slot, page.size.x, bandLevels, size, 1, flags, ramp, 2);
    }
    for (FontTextPage& page : out->pages) {
        page.rectHeight = page.size.y;
        // A single band needs only its visible rows, raised to a multiple of 4 above their number:
        // 21 rows take 24 of a 32-row page. With more bands the slots are stacked, so the page
        // keeps its full height.
        if (rendered < 2) {
            const unsigned used = std::max(4u, (largestBottom - smallestTop + 4) & ~3u);
            page.rectHeight = std::min(page.size.y, used);
        }
    }
    FontGeoBuild(height, origin, clip, fontPtr->m_cellHeight, bands, rendered, &out->vertices, &out->indices,
                 &out->pageOffsets);
}

// Overwrites the coordinates in place, so it may run only once for a text, with one origin for
// each page.
void FontTextMapToSheets(FontText* text, const Coord2u origins[]) {
    const float SHEET = 256, HALF_TEXEL = 1.0f / 512;
    for (unsigned page = 0; page < text->pages.Count(); ++page) {
        const Coord2u size = text->pages[page].size;
        for (unsigned i = text->pageOffsets[page]; i < text->pageOffsets[page + 1]; ++i) {
            FontVertex& v = text->vertices[i];
            // Half a texel of a 256-wide sheet is 1/512. For a page 128 wide at column 64, a right
            // vertex with u = 0.5 becomes 128/256 - 1/512.
            const float inward = i % 2 ? -HALF_TEXEL : HALF_TEXEL;  // left vertices are even
            v.u = (v.u * (float)size.x + (float)origins[page].x) / SHEET + inward;
            v.v = (v.v * (float)size.y + (float)origins[page].y) / SHEET + HALF_TEXEL;
        }
    }
}
