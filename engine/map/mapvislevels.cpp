// The published levels: level 0 is what the rays saw cut to the view
// frustum's footprint row by row; each coarser level ORs squares of two by
// two bits of the one below, sixteen output bits at a time through a table.
#include <algorithm>
#include <climits>
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grcull.h"
#include "engine/gr/grxform.h"
#include "engine/map/mapvisint.h"

namespace {

const float CELL_UNITS = 192.0f;

uint32_t RowWords(unsigned level) {
    return ((MAP_CX >> level) + 31) / 32;
}

uint32_t BitsFrom(unsigned bit) {
    return bit >= 32 ? 0 : 0xFFFFFFFFu << bit;
}

void BuildLevel0(MapVisState& s, unsigned type, const GrCullRow* spans, int westCell) {
    TArray<uint32_t>& level = s.level[type][0];
    uint32_t* dest = level.Ptr();
    for (unsigned y = 0; y < MAP_CY; ++y) {
        ASSERT_TEXT((unsigned)(dest - level.Ptr()) == y * MAP_CX_DWORDS,
                    "(unsigned)(dest - s_level[visType][0].Ptr()) == y * MAP_CX_DWORDS");
        const GrCullRow& span = spans[MAP_CY - 1 - y];
        const int64_t start = std::max<int64_t>((int64_t)span.first - westCell, 0);
        const int64_t end = (int64_t)span.end > (int64_t)westCell + MAP_CX ? MAP_CX_PADDED
                                                                          : (int64_t)span.end - westCell;
        const uint32_t* bits = s.visBits[type][y];
        for (unsigned w = 0; w < MAP_CX_DWORDS; ++w) {
            const int64_t first = 32 * (int64_t)w, past = first + 32;
            uint32_t word = 0;
            if (start < end && start < past && end > first) {
                word = bits[w];
                if (start > first)
                    word &= BitsFrom((unsigned)(start - first));
                if (end < past)
                    word &= ~BitsFrom((unsigned)(end - first));
            }
            *dest++ = word;
        }
    }
    ASSERT_TEXT(dest == level.Term(), "dest == s_level[visType][0].Term()");
}

void BuildLevel(MapVisState& s, unsigned type, unsigned l) {
    const TArray<uint32_t>& source = s.level[type][l - 1];
    TArray<uint32_t>& level = s.level[type][l];
    const unsigned inWords = RowWords(l - 1), inRows = MAP_CY >> (l - 1);
    const uint16_t* pairOr = s.pairOr;
    uint32_t* target = level.Ptr();
    uint32_t pending = 0;
    unsigned half = 0;
    auto put = [&](uint32_t unit) {
        pending |= unit << (16 * half);
        if (++half == 2) {
            *target++ = pending;
            pending = 0;
            half = 0;
        }
    };
    for (unsigned r = 0; r + 1 < inRows; r += 2) {
        const uint32_t* row0 = source.Ptr() + r * inWords;
        const uint32_t* row1 = row0 + inWords;
        for (unsigned i = 0; i < inWords; ++i) {
            const uint32_t w0 = row0[i], w1 = row1[i];
            put((uint32_t)(pairOr[w0 >> 16] | pairOr[w1 >> 16]) << 8 | pairOr[w0 & 0xFFFF] | pairOr[w1 & 0xFFFF]);
        }
        if (inWords & 1)
            put(0);
    }
    ASSERT_TEXT(target == level.Term(), "target == (word *)s_level[visType][level].Term()");
}

// An orthographic view's footprint is not the pyramid's the footprint code
// traces: the rows of the box its eight corners span, which holds it.
void BoxSpans(int south, GrCullRow spans[MAP_CY]) {
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (bool farPlane : {false, true}) {
        for (float x : {-1.0f, 1.0f}) {
            for (float y : {-1.0f, 1.0f}) {
                const Coord3f p = GrTransformUnproject(x, y, farPlane);
                low[0] = std::min(low[0], p.x), high[0] = std::max(high[0], p.x);
                low[1] = std::min(low[1], p.y), high[1] = std::max(high[1], p.y);
            }
        }
    }
    const int x0 = (int)std::clamp(std::floor(low[0] / CELL_UNITS), -1e7f, 1e7f);
    const int x1 = (int)std::clamp(std::ceil(high[0] / CELL_UNITS), -1e7f, 1e7f);
    const float y0 = std::floor(low[1] / CELL_UNITS), y1 = std::ceil(high[1] / CELL_UNITS);
    for (unsigned k = 0; k < MAP_CY; ++k) {
        const float row = (float)(south + (int)k);
        spans[k] = row >= y0 && row < y1 ? GrCullRow{x0, x1} : GrCullRow{0, 0};
    }
}

}  // namespace

void MapVisInitLevels() {
    MapVisState& s = MapVisGetState();
    for (unsigned l = 0; l < MAP_VIS_MIP_LEVELS; ++l) {
        const unsigned cols = MAP_CX >> l, rows = MAP_CY >> l;
        ASSERT_TEXT(cols << l == MAP_CX, "cols << level == MAP_CX");
        ASSERT_TEXT(rows << l == MAP_CY, "rows << level == MAP_CY");
        for (TArray<uint32_t>* types : {&s.level[0][l], &s.level[1][l]})
            types->SetCountExact(rows * RowWords(l));
    }
    for (unsigned v = 0; v < 65536; ++v) {
        uint16_t pairs = 0;
        for (unsigned k = 0; k < 8; ++k)
            if ((v >> (2 * k)) & 3)
                pairs |= (uint16_t)(1u << k);
        s.pairOr[v] = pairs;
    }
}

void MapVisBuildLevels() {
    MapVisState& s = MapVisGetState();
    // The frustum on cells of 192 units: query rows ascend northward and end at
    // the window's northern edge; grid row r takes query row 399 - r.
    const int north = MathRoundToInt(s.originWorld[1] / CELL_UNITS);
    const int west = MathRoundToInt(s.originWorld[0] / CELL_UNITS);
    GrCullRow spans[MAP_CY];
    // A camera not set up yet (the identity's frustum of one unit) has no
    // footprint worth the name: the whole window counts as in view.
    if (GrTransformGetCurrent()->m_depthExtent < CELL_UNITS) {
        for (GrCullRow& span : spans)
            span = {INT_MIN / 2, INT_MAX / 2};
    } else if (GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->flags & GR_MATRIX_ORTHOGRAPHIC) {
        BoxSpans(north - (int)MAP_CY, spans);
    } else {
        GrCullComputeFootprint({CELL_UNITS, CELL_UNITS}, {north - (int)MAP_CY, north}, spans, nullptr);
    }
    for (unsigned type = 0; type < MAP_VIS_TYPES; ++type) {
        BuildLevel0(s, type, spans, west);
        for (unsigned l = 1; l < MAP_VIS_MIP_LEVELS; ++l)
            BuildLevel(s, type, l);
    }
}
