/*
 * Cuts the visible part of a text line into bands and works out where those bands lie in glyph
 * pages. Setup has to run first: it clips the line to a pixel rectangle, picks the band size and
 * allocates a buffer for one band. Band, Pages and Slot then only read that state, and the band
 * count from Pages agrees with the number of indices Band accepts.
 */
#include "engine/gr/fnt/fntband.h"

#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"

// Doubles the highest set bit unless v is already a power of two: 5 gives 8, 8 stays 8. Zero skips
// the bit scan, which is undefined for it, and gives 4.
unsigned FontBandSize(unsigned v) {
    if (v & (v - 1))
        v = 2u << (31 - __builtin_clz(v));
    return std::max(v, 4u);
}

static unsigned Log2(unsigned v) {
    return 31 - __builtin_clz(v);
}

void CFontBandSet::Setup(float height, float originX, float originY, const float clip[4], uint32_t lineWidth,
                         uint32_t cellHeight) {
    m_visible = {};
    if (lineWidth && cellHeight) {
        const double W = lineWidth, H = cellHeight, h = height;
        // The line's width in world units, at the same scale as its height. The cuts below round
        // outwards, so partly visible columns and rows stay.
        const double d = h * W / H;
        if (d != 0 && h != 0) {
            // Wide enough for any clip: a rectangle far off the line is empty, never wrapped.
            double left = 0, top = 0, right = W, bottom = H;
            if (originX < clip[0])
                left = std::floor((clip[0] - originX) * W / d);
            if (d + originX > clip[2])
                right = std::ceil(W * std::max(0.0, (double)clip[2] - originX) / d);
            // World y grows upwards while rows count down, so the lower clip edge trims bottom.
            // With h = H = 16, originY -4 and clip[1] 0, bottom becomes 12.
            if (originY < clip[1])
                bottom = H - std::floor((clip[1] - originY) * H / h);
            if (clip[3] < h + originY)
                top = std::floor((h + originY - clip[3]) * H / h);
            if (left < right && top < bottom)
                m_visible = {(int32_t)left, (int32_t)top, (int32_t)right, (int32_t)bottom};
        }
    }
    // Two extra columns leave a border on each side. An empty rectangle still gives a 4 x 4 band.
    const unsigned width = std::min<unsigned>(m_visible.x1 - m_visible.x0 + 2, FONT_MAX_CX);
    const unsigned rows = std::min<unsigned>(m_visible.y1 - m_visible.y0 + 1, FONT_MAX_CY);
    m_bandDims = Coord2u(FontBandSize(width), FontBandSize(rows));
    m_buffer.SetCountExact(m_bandDims.x * m_bandDims.y);
}

bool CFontBandSet::Band(unsigned i, FontBand* band) const {
    // With 300 visible columns from 0, band 0 starts at 0 and is 256 wide, band 1 starts at 255
    // and needs 47, rounded to 64, and band 2 would start at 510, so it is refused.
    const int64_t s = m_visible.x0 + (int64_t)i * (m_bandDims.x - 1);
    if (s > m_visible.x1)
        return false;
    int64_t e;
    if (s + m_bandDims.x - 2 <= m_visible.x1) {
        e = s + m_bandDims.x - 1;
        band->width = m_bandDims.x;
    } else {
        e = m_visible.x1 + 1;
        band->width = FontBandSize((unsigned)(m_visible.x1 - s + 2));
    }
    band->clip = {(int32_t)(s - 1), m_visible.y0, (int32_t)e, m_visible.y1};
    band->nextStart = (int32_t)(e - 1);
    return true;
}

FontPageLayout CFontBandSet::Pages() const {
    const unsigned bandsPerPage = FONT_MAX_CY / m_bandDims.y;
    ASSERT(bandsPerPage * m_bandDims.y == FONT_MAX_CY);
    const unsigned V = m_visible.x1 - m_visible.x0;
    FontPageLayout layout;
    layout.bands = (V + 255) / 255;
    layout.pages = (layout.bands + bandsPerPage - 1) / bandsPerPage;
    // Gives 1 to bandsPerPage, so a last page that is exactly full doesn't count as zero.
    const unsigned onLast = (layout.bands - 1) % bandsPerPage + 1;
    const unsigned lastWidth = V + 2 > FONT_MAX_CX ? V % 255 + 2 : V + 2;
    if (onLast > 1)
        layout.last = Coord2u(FONT_MAX_CX, FontBandSize(onLast * m_bandDims.y));
    else
        layout.last = Coord2u(std::max({4u, m_bandDims.y, FontBandSize(lastWidth)}), m_bandDims.y);
    // Limits the page to 8:1, so 256 x 16 becomes 256 x 32. The width is never below the height
    // here, so the unsigned difference can't wrap.
    while (Log2(layout.last.x) - Log2(layout.last.y) > 3)
        layout.last.y *= 2;
    layout.full = layout.pages > 1 ? Coord2u(FONT_MAX_CX, FONT_MAX_CY) : layout.last;
    return layout;
}

// Bands stack downwards: with bands 32 rows high, band 9 lands on page 1 at row 32.
unsigned CFontBandSet::Slot(unsigned i, Coord2u* pos) const {
    const unsigned bandsPerPage = std::max(1u, FONT_MAX_CY / m_bandDims.y);
    *pos = Coord2u(0, (i % bandsPerPage) * m_bandDims.y);
    return i / bandsPerPage;
}
