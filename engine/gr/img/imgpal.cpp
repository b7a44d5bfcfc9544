/*
 * Builds a table from 5-6-5 colour codes to palette indices, with one more slot for the most
 * transparent entry. Opaque entries are first sorted into overlapping cells of the colour cube,
 * and cells left empty get a fallback; each code then searches only the list of its own cell. The
 * cells are scratch memory freed before the table is returned, and the caller gives the table back
 * through ImgPalFreeInverse. A separate scan reports whether a palette has any alpha below 255.
 */
#include "engine/gr/img/imgpal.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/gr/img/imgprec.h"

// The colour cube is cut into overlapping cells, 15 per channel: cell c has the
// centre 16 (c + 1) and covers 16 c .. 16 c + 31, so every colour lies in the
// cell whose centre is nearest it. Each cell lists its candidate entries.
const unsigned CELLS_PER_CHANNEL = 15;
const unsigned CELLS = CELLS_PER_CHANNEL * CELLS_PER_CHANNEL * CELLS_PER_CHANNEL;
// Every entry in up to 8 cells, plus one node for each cell left empty.
const unsigned MAX_NODES = IMG_PALETTE_ENTRIES * 8 + CELLS;
// Node numbers stay below MAX_NODES, 2048 + 3375 = 5423, so they fit 16 bits and never equal this
// end mark.
const uint16_t NO_NODE = 0xFFFF;
// Entries with a lower alpha never become colour candidates.
const unsigned OPAQUE_ALPHA = 128;

struct SCandidate {
    uint16_t next;
    uint8_t index;
};

// One linked list per cell, with links that are indices into node. The field nodes is both the
// count in use and the next free slot; nodes are never released singly.
struct SCells {
    uint16_t head[CELLS];
    SCandidate node[MAX_NODES];
    unsigned nodes;
};

// (x - y)^2 for x, y in 0..255, indexed by x - y + 255.
struct SSquares {
    unsigned value[511];
    constexpr SSquares() : value() {
        for (int d = -255; d <= 255; ++d)
            value[d + 255] = (unsigned)(d * d);
    }
};
static constexpr SSquares s_squares;

static unsigned Red(unsigned c) {
    return (c >> 16) & 0xFF;
}
static unsigned Green(unsigned c) {
    return (c >> 8) & 0xFF;
}
static unsigned Blue(unsigned c) {
    return c & 0xFF;
}

// The unsigned difference may wrap, but adding 255 brings it back: 10 - 20 + 255 = 245, the slot
// holding 100. This needs r, g and b within 0..255.
static unsigned DistSq(unsigned r, unsigned g, unsigned b, unsigned colour) {
    return s_squares.value[r - Red(colour) + 255] + s_squares.value[g - Green(colour) + 255] +
           s_squares.value[b - Blue(colour) + 255];
}

// Red is the most significant digit in base 15; FillEmptyCells takes the number apart in the same
// order.
static unsigned CellNumber(unsigned r, unsigned g, unsigned b) {
    return (r * CELLS_PER_CHANNEL + g) * CELLS_PER_CHANNEL + b;
}

// Adds at the front of the list, so entries added in ascending order are read back in descending
// order.
static void AddCandidate(SCells* cells, unsigned cell, unsigned index) {
    ASSERT(cells->nodes < MAX_NODES);
    SCandidate& node = cells->node[cells->nodes];
    node.index = (uint8_t)index;
    node.next = cells->head[cell];
    cells->head[cell] = (uint16_t)cells->nodes++;
}

// The one or two cells along a channel that cover value.
static unsigned CoveringCells(unsigned value, unsigned cells[2]) {
    // Value 100 gives upper 6, hence cells 5 (80..111) and 6 (96..127). Values below 16 lie only
    // in cell 0, and those from 240 only in cell 14.
    const unsigned upper = value >> 4;
    unsigned count = 0;
    if (upper)
        cells[count++] = upper - 1;
    if (upper < CELLS_PER_CHANNEL)
        cells[count++] = upper;
    return count;
}

static void FillCells(SCells* cells, const unsigned palette[]) {
    for (unsigned index = 0; index < IMG_PALETTE_ENTRIES; ++index) {
        const unsigned colour = palette[index];
        if ((colour >> 24) < OPAQUE_ALPHA)
            continue;
        unsigned rc[2], gc[2], bc[2];
        const unsigned rn = CoveringCells(Red(colour), rc);
        const unsigned gn = CoveringCells(Green(colour), gc);
        const unsigned bn = CoveringCells(Blue(colour), bc);
        for (unsigned r = 0; r < rn; ++r)
            for (unsigned g = 0; g < gn; ++g)
                for (unsigned b = 0; b < bn; ++b)
                    AddCandidate(cells, CellNumber(rc[r], gc[g], bc[b]), index);
    }
}

// An empty cell gets the opaque entry nearest its centre.
static void FillEmptyCells(SCells* cells, const unsigned palette[]) {
    // Must run after FillCells: on fresh cells it would give each one a single entry and hide the
    // other candidates.
    for (unsigned cell = CELLS; cell--;) {
        if (cells->head[cell] != NO_NODE)
            continue;
        const unsigned r = 16 * (cell / (CELLS_PER_CHANNEL * CELLS_PER_CHANNEL) + 1);
        const unsigned g = 16 * (cell / CELLS_PER_CHANNEL % CELLS_PER_CHANNEL + 1);
        const unsigned b = 16 * (cell % CELLS_PER_CHANNEL + 1);
        unsigned best = IMG_PALETTE_ENTRIES;
        unsigned bestDist = UINT32_MAX;
        for (unsigned index = 0; index < IMG_PALETTE_ENTRIES; ++index) {
            if ((palette[index] >> 24) < OPAQUE_ALPHA)
                continue;
            const unsigned dist = DistSq(r, g, b, palette[index]);
            if (dist <= bestDist) {
                bestDist = dist;
                best = index;
            }
        }
        // The other empty cells would find nothing either. All heads then stay NO_NODE, and every
        // code falls back to the most transparent entry.
        if (best == IMG_PALETTE_ENTRIES)
            return;  // no opaque entry at all
        AddCandidate(cells, cell, best);
    }
}

// Value 100 gives (108 >> 4) - 1 = 5, whose centre is 96. Values below 8 come out as -1 and those
// from 248 as 15, so both ends are clamped.
static unsigned NearestCell(unsigned value) {
    const int cell = (int)((value + 8) >> 4) - 1;
    return cell < 0 ? 0 : cell > (int)CELLS_PER_CHANNEL - 1 ? CELLS_PER_CHANNEL - 1 : (unsigned)cell;
}

// The strict comparison keeps the lowest index among equal alphas.
static unsigned MostTransparent(const unsigned palette[]) {
    unsigned best = 0;
    for (unsigned index = 1; index < IMG_PALETTE_ENTRIES; ++index) {
        if ((palette[index] >> 24) < (palette[best] >> 24))
            best = index;
    }
    return best;
}

uint8_t* ImgPalCreateInverse(const unsigned palette[IMG_PALETTE_ENTRIES]) {
    ASSERT(palette);
    SCells* cells = (SCells*)ALLOC(sizeof(SCells));
    for (uint16_t& head : cells->head)
        head = NO_NODE;
    cells->nodes = 0;
    FillCells(cells, palette);
    FillEmptyCells(cells, palette);

    uint8_t* inverse = (uint8_t*)ALLOC(IMG_INVERSE_BYTES);
    const uint8_t transparent = (uint8_t)MostTransparent(palette);
    inverse[IMG_INVERSE_TRANSPARENT] = transparent;
    for (unsigned code = 0; code < IMG_INVERSE_TRANSPARENT; ++code) {
        // Red is in the top 5 bits, green in the middle 6 and blue in the low 5. Each is looked up
        // as a channel value comparable with the palette's 8-bit ones.
        const unsigned r = g_imgPrecTable[IMG_PREC_UP_8_5 + (code >> 11)];
        const unsigned g = g_imgPrecTable[IMG_PREC_UP_8_6 + ((code >> 5) & 0x3F)];
        const unsigned b = g_imgPrecTable[IMG_PREC_UP_8_5 + (code & 0x1F)];
        // This start value survives only when the cell's list is empty, since any candidate beats
        // UINT32_MAX.
        unsigned best = transparent;
        unsigned bestDist = UINT32_MAX;
        // Lists run from the highest index down: on a tie the lower index wins.
        for (unsigned node = cells->head[CellNumber(NearestCell(r), NearestCell(g), NearestCell(b))];
             node != NO_NODE; node = cells->node[node].next) {
            const unsigned index = cells->node[node].index;
            const unsigned dist = DistSq(r, g, b, palette[index]);
            if (dist <= bestDist) {
                bestDist = dist;
                best = index;
            }
        }
        inverse[code] = (uint8_t)best;
    }
    FREE(cells);
    return inverse;
}

void ImgPalFreeInverse(uint8_t* inverse) {
    ASSERT(inverse);
    FREE(inverse);
}

// Stricter than OPAQUE_ALPHA: an entry with alpha 200 counts as having alpha here, yet is a colour
// candidate for the inverse table.
bool ImgPalHasAlpha(const unsigned palette[IMG_PALETTE_ENTRIES]) {
    ASSERT(palette);
    for (unsigned index = 0; index < IMG_PALETTE_ENTRIES; ++index) {
        if ((palette[index] >> 24) != 0xFF)
            return true;
    }
    return false;
}
