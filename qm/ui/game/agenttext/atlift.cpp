// The avoidance pass's moves. Only an earlier text that shares a column with
// a text and reaches above its lower edge can ever overlap it, and those are
// all its lift looks at: the texts placed so far are kept in columns, each by
// lower edges, a text's lift takes in a column's texts as far as its own top
// comes, and a column forgets the texts below every text still to come. Each
// move is the one the plain pass makes, the nearest earlier text's, so the
// places come out the same to the last bit.
#include <algorithm>
#include <cmath>

#include "base/rtl/array.h"
#include "qm/ui/game/agenttext/atint.h"

namespace {

const unsigned MAX_COLUMNS = 64;

// A placed text as a column keeps it.
struct Cell {
    float y0, y1, x0, x1;
    unsigned rank;  // its place in the pass
};
// The live cells of a column, by y0, within its block of the cells: the
// block has room for every text of the pass that spans the column.
struct Column {
    unsigned begin, end;
};
// A text of the pass.
struct Text {
    float lowest;     // the lowest y0 of the texts from this one on
    unsigned first;   // the columns it spans
    unsigned last;
    unsigned seen;    // the lift that last took it in
    bool takesPart;
};
// An earlier text a lift may still meet.
struct Near {
    float y1;
    unsigned rank;
};

struct {
    float base, scale;  // the column of x is (x - base) x scale
    unsigned count;
    Column columns[MAX_COLUMNS];
    TArray<Cell> cells;
    TArray<Text> texts;
    TArray<Near> near;
} s_cols;

// A text without area overlaps nothing: it neither moves nor stops another.
bool TakesPart(const AtRect& r) {
    return r.x1 > r.x0 && r.y1 > r.y0 && std::isfinite(r.x0) && std::isfinite(r.x1) && std::isfinite(r.y0) &&
           std::isfinite(r.y1);
}

unsigned ColumnOf(float x) {
    const float at = (x - s_cols.base) * s_cols.scale;
    return at < (float)s_cols.count ? (unsigned)at : s_cols.count - 1;
}

// Columns about as wide as the texts, over the span they take.
void Begin(CAtAvoid* const texts[], unsigned count) {
    s_cols.texts.SetCount(count);
    Text* t = s_cols.texts.Ptr();
    float left = INFINITY, right = -INFINITY, widths = 0;
    unsigned taking = 0;
    for (unsigned i = 0; i < count; ++i) {
        const AtRect& r = texts[i]->m_rect;
        t[i].takesPart = TakesPart(r);
        t[i].seen = 0;
        if (t[i].takesPart) {
            left = std::min(left, r.x0);
            right = std::max(right, r.x1);
            widths += r.x1 - r.x0;
            ++taking;
        }
    }
    if (!taking)
        return;
    const float columns = (right - left) / (widths / (float)taking);
    s_cols.count = columns < (float)MAX_COLUMNS ? std::max(1u, (unsigned)columns) : MAX_COLUMNS;
    s_cols.base = left;
    s_cols.scale = (float)s_cols.count / (right - left);
    unsigned spans[MAX_COLUMNS] = {};
    float lowest = INFINITY;
    for (unsigned i = count; i-- > 0;) {
        if (t[i].takesPart) {
            const AtRect& r = texts[i]->m_rect;
            t[i].first = ColumnOf(r.x0);
            t[i].last = ColumnOf(r.x1);
            for (unsigned c = t[i].first; c <= t[i].last; ++c)
                ++spans[c];
            lowest = std::min(lowest, r.y0);
        }
        t[i].lowest = lowest;
    }
    unsigned at = 0;
    for (unsigned c = 0; c < s_cols.count; ++c) {
        s_cols.columns[c] = {at, at};
        at += spans[c];
    }
    s_cols.cells.SetCount(at);
    s_cols.near.SetCount(taking);
}

// Moves the text of this rank as the plain pass does: to the top of the
// nearest earlier text it overlaps, until none. The earlier texts it can
// overlap at its place are those of its columns below its top that reach
// above its lower edge and across it; its top only grows, so each column is
// taken in once, from the bottom.
void Lift(CAtAvoid* text, unsigned rank) {
    AtRect& s = text->m_rect;
    Text& me = s_cols.texts[rank];
    Cell* cells = s_cols.cells.Ptr();
    Text* texts = s_cols.texts.Ptr();
    Near* near = s_cols.near.Ptr();
    unsigned cursor[MAX_COLUMNS];
    float next = INFINITY;  // the lowest y0 in its columns not yet taken in
    for (unsigned c = me.first; c <= me.last; ++c) {
        Column& col = s_cols.columns[c];
        while (col.begin < col.end && cells[col.begin].y1 <= me.lowest)
            ++col.begin;
        cursor[c] = col.begin;
        if (col.begin < col.end)
            next = std::min(next, cells[col.begin].y0);
    }
    float y = s.y0, top = s.y1, position = text->m_position.y;
    unsigned nearCount = 0;
    const unsigned lift = rank + 1;
    while (top > y) {
        if (next < top) {
            next = INFINITY;
            for (unsigned c = me.first; c <= me.last; ++c) {
                const Cell* cell = cells + cursor[c];
                const Cell* end = cells + s_cols.columns[c].end;
                for (; cell < end && cell->y0 < top; ++cell)
                    if (cell->y1 > y && cell->x1 > s.x0 && s.x1 > cell->x0 && texts[cell->rank].seen != lift) {
                        texts[cell->rank].seen = lift;
                        near[nearCount++] = {cell->y1, cell->rank};
                    }
                cursor[c] = (unsigned)(cell - cells);
                if (cell < end)
                    next = std::min(next, cell->y0);
            }
        }
        // The nearest earlier text that overlaps it here; those wholly below
        // are dropped.
        unsigned kept = 0, nearest = 0;
        float to = y;
        for (unsigned i = 0; i < nearCount; ++i)
            if (near[i].y1 > y) {
                if (!kept || near[i].rank > nearest) {
                    nearest = near[i].rank;
                    to = near[i].y1;
                }
                near[kept++] = near[i];
            }
        nearCount = kept;
        if (!kept)
            break;
        const float by = to - y;
        top += by;
        position += by;
        y = to;
    }
    s.y0 = y;
    s.y1 = top;
    text->m_position.y = position;
    const Cell placed = {s.y0, s.y1, s.x0, s.x1, rank};
    for (unsigned c = me.first; c <= me.last; ++c) {
        Column& col = s_cols.columns[c];
        Cell* at = std::upper_bound(cells + col.begin, cells + col.end, placed.y0,
                                    [](float y0, const Cell& cell) { return y0 < cell.y0; });
        std::copy_backward(at, cells + col.end, cells + col.end + 1);
        *at = placed;
        ++col.end;
    }
}

}  // namespace

void AtLift(CAtAvoid* const texts[], unsigned count) {
    Begin(texts, count);
    for (unsigned rank = 0; rank < count; ++rank) {
        if (s_cols.texts[rank].takesPart)
            Lift(texts[rank], rank);
        texts[rank]->MoveFrame();
    }
}
