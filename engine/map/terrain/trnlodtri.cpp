// The triangulation of a chunk's selection: inside every leaf box a tree of
// right triangles starts from the box's two halves and is refined only along
// sides whose neighbour box is finer, so every vertex on a shared side exists
// on both. A split that has to create a vertex on a side of its own records
// it for the box across: inside the chunk on the pending list, on the chunk's
// border in the split list sent to the neighbour there.
#include "base/rtl/array.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trntri.h"

namespace ITerrain {

namespace {

// Edge codes: an orientation bit and a side bit.
const uint8_t EDGE_VERTICAL = 0x10, EDGE_HORIZONTAL = 0x20;
const uint8_t EDGE_LEFT = 0x11, EDGE_RIGHT = 0x12, EDGE_TOP = 0x24, EDGE_BOTTOM = 0x28;

unsigned Direction(uint8_t edge) {
    switch (edge) {
        case EDGE_LEFT:
            return SIDE_LEFT;
        case EDGE_RIGHT:
            return SIDE_RIGHT;
        case EDGE_TOP:
            return SIDE_UP;
        case EDGE_BOTTOM:
            return SIDE_DOWN;
        default:
            ASSERT_TEXT(false, "Unknown edge type.");
            return SIDES;
    }
}

uint8_t FacingEdge(uint8_t edge) {
    return edge & EDGE_VERTICAL ? edge ^ 0x03 : edge ^ 0x0C;
}

// The neighbour's edge that faces a direction.
const uint8_t EDGE_FACING[SIDES] = {EDGE_RIGHT, EDGE_LEFT, EDGE_BOTTOM, EDGE_TOP};

uint8_t SideBit(unsigned direction) {
    return (uint8_t)(1u << direction);
}

unsigned Parent(unsigned box) {
    return (box - 1) / 4;
}

unsigned ChildPosition(unsigned box) {
    return (box - 1) % 4;
}

unsigned TriParent(unsigned t) {
    return t / 2 - 1;
}

struct PendingEdge {
    uint16_t box;
    uint8_t edge;
};

// Module-wide, game thread only: what one triangulation or one stitch works on.
struct Context {
    Chunk* chunk;
    TrnCoord gridDims;
    TArray<StitchEntry>* sendQueue;
};

TArray<PendingEdge> s_pending;
SplitList s_saved[SIDES];

bool OnTerrainBorder(const Context& ctx, unsigned direction) {
    const TrnCoord coord = ctx.chunk->coord;
    switch (direction) {
        case SIDE_LEFT:
            return coord.x == 0;
        case SIDE_RIGHT:
            return coord.x + 1 == ctx.gridDims.x;
        case SIDE_UP:
            return coord.y == 0;
        default:
            return coord.y + 1 == ctx.gridDims.y;
    }
}

unsigned AcrossBox(unsigned box, unsigned direction) {
    const TrnQuadNode& node = TrnGetTables().nodes[box];
    const uint16_t across[SIDES] = {node.left, node.right, node.up, node.down};
    return across[direction];
}

bool CrossesChunk(unsigned box, unsigned direction) {
    return TrnGetTables().nodes[box].edges[direction];
}

Chunk* BuiltNeighbour(const Chunk* chunk, unsigned direction) {
    Chunk* other = chunk->neighbour[direction];
    return other && other->FlagTest(CHUNK_FLAG_BUILT) ? other : nullptr;
}

struct Split {
    unsigned edgeChildren;  // 0, 1 or 2 children on the box's boundary
    unsigned edgeChild;     // the last of them
    bool forced;            // an ancestor had to be made first
};

// Which of split triangle t's children lie on the box's boundary.
Split Children(unsigned t) {
    const TrnTables& tables = TrnGetTables();
    Split split = {0, 0, false};
    for (unsigned child = 2 * t + 2; child <= 2 * t + 3; ++child) {
        if (tables.triangles[child].diamond) {
            ++split.edgeChildren;
            split.edgeChild = child;
        }
    }
    return split;
}

// Splits triangle t; a missing t first gets the children of its nearest
// existing ancestor below the two halves.
Split SplitTri(TriTree& tree, unsigned t) {
    ASSERT_TEXT(!tree.IsSplit(t), "!triMap.IsTriSplit(triIndex)");
    ASSERT(tree.HasChildren(t));
    bool forced = false;
    if (!tree.Exists(t)) {
        bool success = false;
        for (unsigned a = t; a > 1 && !success;) {
            a = TriParent(a);
            if (a > 1 && tree.Exists(a)) {
                tree.Set(2 * a + 2);
                tree.Set(2 * a + 3);
                success = true;
            }
        }
        ASSERT_TEXT(success, "success");
        forced = true;
    }
    tree.Set(2 * t + 2);
    tree.Set(2 * t + 3);
    Split split = Children(t);
    split.forced = forced;
    return split;
}

// Splits t's base neighbour unless it is split; true when that had to make
// an ancestor first, which put a vertex on a side of the sub-square.
bool SplitBase(TriTree& tree, unsigned t) {
    const unsigned base = TrnGetTables().triangles[t].baseNeighbour;
    return !tree.IsSplit(base) && SplitTri(tree, base).forced;
}

// A split of t, one of sub-square c's two triangles, put a vertex on one of
// c's sides: the box of c's size across it must match.
void RecordEdgeSplit(const Context& ctx, unsigned c, unsigned t) {
    ASSERT(c > 0);
    static const uint8_t EDGES[4][2] = {
        {EDGE_LEFT, EDGE_TOP},
        {EDGE_TOP, EDGE_RIGHT},
        {EDGE_BOTTOM, EDGE_LEFT},
        {EDGE_RIGHT, EDGE_BOTTOM},
    };
    const uint8_t edge = EDGES[ChildPosition(c)][t & 1];
    const unsigned direction = Direction(edge);
    const unsigned across = AcrossBox(c, direction);
    Chunk* chunk = ctx.chunk;
    if (!CrossesChunk(c, direction)) {
        // A split box across has the vertex at its children's corners.
        if (!chunk->boxes[0].IsSplit(across))
            s_pending.Add({(uint16_t)across, FacingEdge(edge)});
        return;
    }
    if (OnTerrainBorder(ctx, direction))
        return;
    SplitListPush(&chunk->edgeSplits[direction], across);
    if (Chunk* other = BuiltNeighbour(chunk, direction)) {
        other->splitsAwaited |= SideBit(direction ^ 1);
        if (!(chunk->m_splitsToBeSent & SideBit(direction))) {
            ctx.sendQueue->Add({chunk->coord, direction});
            chunk->m_splitsToBeSent |= SideBit(direction);
        }
    }
}

// Refines the leaf holding box q so that q's side along edge has the
// vertices of a finer box across it.
void SplitEdgeSegment(const Context& ctx, unsigned q, uint8_t edge) {
    const ChunkBox& map = ctx.chunk->boxes[0];
    const unsigned leaf = map.ContainingNode(q);
    if (map.IsSplit(leaf) || leaf == q)
        return;
    ASSERT_TEXT(leaf < q, "leafBoxIndex < boxIndex");
    const unsigned p = Parent(q);
    // p's index relative to the leaf, from the child positions on the way down.
    unsigned path[TRN_QT_LEVELS];
    unsigned depth = 0;
    for (unsigned n = p; n != leaf; n = Parent(n)) {
        ASSERT_TEXT(depth < TRN_QT_LEVELS - 1, "pathPtr - s_path < CHUNK_SIZE_LOG2");
        path[depth++] = ChildPosition(n);
    }
    unsigned relative = 0;
    while (depth)
        relative = 4 * relative + 1 + path[--depth];
    // The diagonal of p: top-right to bottom-left for the leaf and the
    // top-right and bottom-left children, the other way for the rest.
    const bool rising = p == leaf || ChildPosition(p) == 1 || ChildPosition(p) == 2;
    const uint16_t* pair = TrnGetTables().nodes[relative].triangles;
    const bool firstSide = rising ? edge == EDGE_LEFT || edge == EDGE_TOP : edge == EDGE_LEFT || edge == EDGE_BOTTOM;
    const unsigned t = firstSide ? pair[0] : pair[1];
    TriTree tree(map.TriMap(), leaf);
    // The coarser segment of p's side first.
    if (t > 5 && !tree.IsSplit(TriParent(TriParent(t))))
        SplitEdgeSegment(ctx, p, edge);
    if (!tree.IsSplit(t)) {
        SplitTri(tree, t);
        if (SplitBase(tree, t))
            RecordEdgeSplit(ctx, p, t);
    }
    const bool second = rising ? (edge & EDGE_HORIZONTAL) != 0 : (edge & EDGE_VERTICAL) != 0;
    const unsigned child = 2 * t + 2 + (second ? 1 : 0);
    if (!tree.IsSplit(child))
        SplitTri(tree, child);
}

void RunPending(const Context& ctx) {
    // Entries appended while it runs are worked through too.
    for (unsigned i = 0; i < s_pending.Count(); ++i) {
        const PendingEdge entry = s_pending[i];
        SplitEdgeSegment(ctx, entry.box, entry.edge);
    }
    s_pending.Trunc(0);
}

struct Work {
    uint16_t t;
    uint16_t box;
    uint8_t edge;
};

// Builds the tree of leaf box b: along each side whose neighbour box is finer
// the triangles are split down to that box's size.
void TriangulateBox(const Context& ctx, unsigned b) {
    const TrnTables& tables = TrnGetTables();
    Chunk* chunk = ctx.chunk;
    TriTree tree(chunk->boxes[0].TriMap(), b);
    tree.Reset();
    if (tables.nodes[b].size == 1)
        return;
    // First in, first out: the coarse segments before the finer ones.
    static Work s_work[4 * (1 + 2 + 4 + 8 + 16)];
    unsigned head = 0, tail = 0;
    s_work[tail++] = {0, (uint16_t)b, EDGE_LEFT};
    s_work[tail++] = {0, (uint16_t)b, EDGE_TOP};
    s_work[tail++] = {1, (uint16_t)b, EDGE_RIGHT};
    s_work[tail++] = {1, (uint16_t)b, EDGE_BOTTOM};
    while (head < tail) {
        const Work w = s_work[head++];
        const unsigned direction = Direction(w.edge);
        const unsigned across = AcrossBox(w.box, direction);
        const ChunkBox* map = &chunk->boxes[0];
        if (CrossesChunk(w.box, direction)) {
            const Chunk* other = BuiltNeighbour(chunk, direction);
            if (OnTerrainBorder(ctx, direction) || !other)
                continue;
            map = &other->boxes[0];
        }
        if (!map->IsSplit(across))
            continue;
        Split split;
        if (tree.IsSplit(w.t)) {
            split = Children(w.t);
        } else {
            split = SplitTri(tree, w.t);
            if (SplitBase(tree, w.t))
                RecordEdgeSplit(ctx, w.box, w.t);
        }
        // The child whose hypotenuse is the side: of the two halves, the first
        // for a vertical side.
        ASSERT(split.edgeChildren);
        const bool vertical = (w.edge & EDGE_VERTICAL) != 0;
        const unsigned child = split.edgeChildren == 2 ? 2 * w.t + 2 + (vertical ? 0 : 1) : split.edgeChild;
        if (!tree.IsSplit(child))
            SplitTri(tree, child);
        if (tables.nodes[w.box].size == 2)
            continue;
        // Its children's legs are the halves of the side, for the box's children along it.
        const uint16_t first = (uint16_t)(2 * child + 2), second = (uint16_t)(2 * child + 3);
        const unsigned c = 4u * w.box;
        uint16_t boxes[2];
        switch (w.edge) {
            case EDGE_LEFT:
                boxes[0] = (uint16_t)(c + 3), boxes[1] = (uint16_t)(c + 1);
                break;
            case EDGE_RIGHT:
                boxes[0] = (uint16_t)(c + 2), boxes[1] = (uint16_t)(c + 4);
                break;
            case EDGE_TOP:
                boxes[0] = (uint16_t)(c + 1), boxes[1] = (uint16_t)(c + 2);
                break;
            case EDGE_BOTTOM:
                boxes[0] = (uint16_t)(c + 4), boxes[1] = (uint16_t)(c + 3);
                break;
            default:
                ASSERT_TEXT(false, "Unknown edge type.");
                continue;
        }
        ASSERT(tail + 2 <= sizeof(s_work) / sizeof(s_work[0]));
        s_work[tail++] = {first, boxes[0], w.edge};
        s_work[tail++] = {second, boxes[1], w.edge};
    }
}

// Whether the new list lost a box the saved one had.
bool Shrank(const SplitList& now, const SplitList& before) {
    if (now.count < before.count)
        return true;
    for (const SplitNode* node = before.nodes; node; node = node->next)
        if (!SplitListHas(now, node->box))
            return true;
    return false;
}

}  // namespace

void Triangulate(Chunk* chunk, TrnCoord gridDims, TArray<TrnCoord>* queue, TArray<StitchEntry>* sendQueue) {
    ASSERT_TEXT(chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION), "FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)");
    ChunkBox& first = chunk->boxes[0];
    first.BuildLeafList();
    for (unsigned d = 0; d < SIDES; ++d) {
        ASSERT_TEXT(!s_saved[d].count, "!m_count");
        s_saved[d] = chunk->edgeSplits[d];
        chunk->edgeSplits[d] = {0, nullptr};
        // The splits it held for its neighbours are made again below.
        if (Chunk* other = chunk->neighbour[d])
            other->splitsAwaited &= (uint8_t)~SideBit(d ^ 1);
    }
    // The nearest chunks are whole tiles everywhere: nothing to refine.
    if (!chunk->FlagTest(CHUNK_FLAG_NEAREST)) {
        const Context ctx = {chunk, gridDims, sendQueue};
        s_pending.Trunc(0);
        first.Rewind();
        for (unsigned i = 0; i < first.ListCount(); ++i)
            TriangulateBox(ctx, first.NextLeaf());
        RunPending(ctx);
    }
    // A neighbour that lost splits it was given must drop them.
    for (unsigned d = 0; d < SIDES; ++d) {
        Chunk* other = BuiltNeighbour(chunk, d);
        if (other && !other->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION) && Shrank(chunk->edgeSplits[d], s_saved[d]))
            QueueTriangulation(other, queue);
        SplitListEmpty(&s_saved[d]);
    }
    chunk->FlagClear(CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_FIRST_BUILD);
    chunk->currentBox = &first;
    chunk->boxes[1].FreeChain();
}

void ApplyNeighbourSplits(Chunk* sender, Chunk* receiver, unsigned direction, TrnCoord gridDims,
                          TArray<StitchEntry>* sendQueue) {
    ASSERT_TEXT(direction < SIDES, "direction < DIRECTIONS");
    ASSERT(!receiver->FlagTest(CHUNK_FLAG_FIRST_BUILD));
    sender->m_splitsToBeSent &= (uint8_t)~SideBit(direction);
    const Context ctx = {receiver, gridDims, sendQueue};
    s_pending.Trunc(0);
    for (const SplitNode* node = sender->edgeSplits[direction].nodes; node; node = node->next)
        SplitEdgeSegment(ctx, node->box, EDGE_FACING[direction]);
    RunPending(ctx);
}

void RequestNeighbourSplits(Chunk* chunk, TArray<StitchEntry>* sendQueue) {
    for (unsigned d = 0; d < SIDES; ++d) {
        Chunk* other = BuiltNeighbour(chunk, d);
        if (!(chunk->splitsAwaited & SideBit(d)) || !other)
            continue;
        const unsigned back = d ^ 1;
        if (!(other->m_splitsToBeSent & SideBit(back))) {
            other->m_splitsToBeSent |= SideBit(back);
            sendQueue->Add({other->coord, back});
        }
    }
}

void TrnChunkLodShutdown() {
    for (SplitList& list : s_saved)
        SplitListEmpty(&list);
    SplitPoolShutdown();
    s_pending.Clear();
}

}  // namespace ITerrain
