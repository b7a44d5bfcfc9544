/*
 * Turns the bands of one text line into textured quads, laid left to right from a common bottom
 * edge. Bands must arrive in page order, because vertices, indices and page offsets are grouped by
 * page in a single pass. The pen position runs on across pages while the indices start over.
 */
#include "engine/gr/fnt/fntgeo.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"

void FontGeoBuild(float height, const float origin[3], const float clip[4], unsigned cellHeight,
                  const CFontBandSet& bands, unsigned bandCount, TArray<FontVertex>* vertices,
                  TArray<uint16_t>* indices, TArray<uint32_t>* pageOffsets) {
    const FontPageLayout layout = bands.Pages();
    const float scale = height / (float)cellHeight;
    vertices->SetCountExact(4 * bandCount);
    indices->SetCountExact(6 * bandCount);
    // Each band overwrites its page's end, so the last one leaves the final value: three bands on
    // page 0 and two on page 1 give 0, 12, 20.
    pageOffsets->SetCountExact(layout.pages + 1);
    for (uint32_t& offset : *pageOffsets)
        offset = 0;
    float X = std::max(origin[0], clip[0]);
    const float Y = std::max(origin[1], clip[1]);
    const float z = origin[2];
    unsigned lastPage = 0;
    unsigned base = 0;
    for (unsigned i = 0; i < bandCount; ++i) {
        FontBand band;
        const bool exists = bands.Band(i, &band);
        ASSERT(exists);
        const float bw = (float)(band.clip.x1 - band.clip.x0);
        const float bh = (float)(band.clip.y1 - band.clip.y0);
        Coord2u pos;
        const unsigned page = bands.Slot(i, &pos);
        ASSERT(page >= lastPage);
        ASSERT(page < layout.pages);
        if (page != lastPage)
            base = 0;
        lastPage = page;
        // The last page can have its own size, and texture coordinates are fractions of the page
        // they lie on.
        const Coord2u size = page + 1 == layout.pages ? layout.last : layout.full;
        const float u0 = (float)pos.x / (float)size.x, u1 = ((float)pos.x + bw) / (float)size.x;
        const float v0 = (float)pos.y / (float)size.y, v1 = ((float)pos.y + bh) / (float)size.y;
        const float right = X + scale * (bw - 1), top = Y + scale * bh;
        FontVertex* v = vertices->Ptr() + 4 * i;
        v[0] = {X, top, z, u0, v0};
        v[1] = {right, top, z, u1, v0};
        v[2] = {X, Y, z, u0, v1};
        v[3] = {right, Y, z, u1, v1};
        uint16_t* index = indices->Ptr() + 6 * i;
        const uint16_t b = (uint16_t)base;
        // Two triangles, top-left, top-right, bottom-left and bottom-left, top-right,
        // bottom-right, wound the same way.
        const uint16_t quad[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1),
                                  (uint16_t)(b + 3)};
        std::copy(quad, quad + 6, index);
        base += 4;
        (*pageOffsets)[page + 1] = 4 * (i + 1);
        X = right;
    }
}
