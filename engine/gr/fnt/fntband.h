// Text bands: a line is rendered in pieces at most 256 pixels wide and one
// cell high, each sharing one border column with the one before; bands stack
// into glyph pages of 256 x 256.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/img/imgcalc.h"

const unsigned FONT_MAX_CX = 256;
const unsigned FONT_MAX_CY = 256;

// Left, top, right, bottom in pixel columns and rows of the line; the left
// column of a band's clip may be -1 (the border before the line).
struct FontRect {
    int32_t x0, y0, x1, y1;
};

struct FontBand {
    FontRect clip;
    unsigned width;  // the band's own width, the row pitch of its pixels
    int32_t nextStart;
};

struct FontPageLayout {
    unsigned pages;
    unsigned bands;
    Coord2u full;  // 256 x 256 when there are two pages or more
    Coord2u last;
};

class CFontBandSet {
public:
    // Height and origin (x, y) in world units, clip (x0, y0, x1, y1) likewise;
    // the line is lineWidth x cellHeight pixels.
    void Setup(float height, float originX, float originY, const float clip[4], uint32_t lineWidth,
               uint32_t cellHeight);
    bool Band(unsigned i, FontBand* band) const;
    FontPageLayout Pages() const;
    // The page of band i and the band's position in it.
    unsigned Slot(unsigned i, Coord2u* pos) const;

    Coord2u Dims() const { return m_bandDims; }
    uint8_t* Pixels() { return m_buffer.Ptr(); }
    const FontRect& Visible() const { return m_visible; }

private:
    Coord2u m_bandDims = Coord2u(4, 4);
    TArray<uint8_t> m_buffer;
    FontRect m_visible = {};
};

// The next power of two at or above v, and at least 4.
unsigned FontBandSize(unsigned v);
