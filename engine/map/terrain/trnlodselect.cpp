// The box selection of a chunk: which quadtree boxes the mesh may use, from
// the distance metric at the chunk's corners and the boxes' roughness.
#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"

namespace ITerrain {

namespace {

const uint8_t ALL_EDGES = TRN_EDGE_LEFT | TRN_EDGE_RIGHT | TRN_EDGE_TOP | TRN_EDGE_BOTTOM;
// Children this much smoother than their parent (or less) do not pay for
// a finer box; a parent this rough is split once more whatever the distance.
const unsigned SMOOTH_CHILDREN = 6;
const uint8_t ROUGH_BOX = 40;

// Boxes from TRN_QT_SPLITTABLE on have no entry in the error field and count as perfectly smooth.
uint8_t BoxError(const Chunk* chunk, unsigned box) {
    return box < TRN_QT_SPLITTABLE ? chunk->m_errorField[box] : 0;
}

// The box size the distance asks for at box b, made coarser where the
// children are smooth, finer where the box is rough.
unsigned WantedSize(const Chunk* chunk, unsigned b, const float metric[4]) {
    const TrnQuadNode& node = TrnGetTables().nodes[b];
    const unsigned size = node.size;
    const float u = (float)node.pos.x / TRN_CHUNK_SIZE;
    const float v = (float)node.pos.y / TRN_CHUNK_SIZE;
    // Interpolates the corner metrics at the node's position. They run clockwise from the top
    // left, so the bottom edge goes from metric[3] to metric[2].
    const float top = metric[0] + u * (metric[1] - metric[0]);
    const float bottom = metric[3] + u * (metric[2] - metric[3]);
    unsigned wanted = LodWantedSize(top + v * (bottom - top));
    if (wanted >= size) {
        wanted = size;
    } else {
        // Children of box p are 4p + 1 to 4p + 4. This goes down through first children to the
        // wanted size: from box 0 of size 32 with 8 wanted, to 1 and then 5. The loop below climbs
        // back while the four children at each step are smooth, doubling wanted.
        unsigned e = b;
        for (unsigned s = size; s > wanted; s /= 2)
            e = 4 * e + 1;
        while (wanted < size) {
            const unsigned p = (e - 1) / 4;
            bool smooth = true;
            // The unsigned cast makes a child rougher than its parent fail: a difference of -1
            // wraps to a huge value, far above SMOOTH_CHILDREN.
            for (unsigned c = 4 * p + 1; c <= 4 * p + 4; ++c)
                smooth &= (unsigned)(BoxError(chunk, p) - BoxError(chunk, c)) <= SMOOTH_CHILDREN;
            if (!smooth)
                break;
            wanted *= 2;
            e = p;
        }
    }
    // Half the size is enough to make SelectBoxes split the box.
    if (wanted == size && BoxError(chunk, b) > ROUGH_BOX)
        wanted = size / 2;
    return wanted;
}

// Rebuilds boxes[0] from the root down and returns the chunk sides touched by boxes whose split
// state differs from boxes[1], which must already hold the previous selection.
uint8_t SelectBoxes(Chunk* chunk, const float view[3]) {
    // Clockwise from the top left, while cornerHeights runs row by row; hence index 3 before 2.
    const float corners[4][3] = {
        {chunk->origin[0], chunk->origin[1], chunk->cornerHeights[0]},
        {chunk->origin[0] + TRN_CHUNK_DIST, chunk->origin[1], chunk->cornerHeights[1]},
        {chunk->origin[0] + TRN_CHUNK_DIST, chunk->origin[1] - TRN_CHUNK_DIST, chunk->cornerHeights[3]},
        {chunk->origin[0], chunk->origin[1] - TRN_CHUNK_DIST, chunk->cornerHeights[2]},
    };
    float metric[4];
    for (unsigned i = 0; i < 4; ++i)
        metric[i] = LodMetric(view, corners[i]);

    ChunkBox& first = chunk->boxes[0];
    const ChunkBox& second = chunk->boxes[1];
    const TrnTables& tables = TrnGetTables();
    first.ResetToRoot();
    uint8_t mask = 0;
    // Large enough, because a box is pushed at most once and just those of size 2 or more are.
    uint16_t stack[TRN_QT_SPLITTABLE];
    unsigned depth = 0;
    stack[depth++] = 0;
    while (depth) {
        const unsigned b = stack[--depth];
        const unsigned size = tables.nodes[b].size;
        ASSERT_TEXT(size >= 2, "boxSize >= 2");
        if (WantedSize(chunk, b, metric) < size && !first.IsSplit(b)) {
            first.Split(b);
            if (!second.IsSplit(b))
                mask |= tables.nodes[b].edgeMask;
            if (size > 2) {
                // Pushed in reverse, so the first child is popped first.
                for (unsigned c = 4 * b + 4; c > 4 * b; --c)
                    stack[depth++] = (uint16_t)c;
            }
        } else if (second.IsSplit(b)) {
            // Split before, a leaf now. Its old descendants need no visit, as they touch no chunk
            // side that this box does not.
            mask |= tables.nodes[b].edgeMask;
        }
    }
    return mask;
}

}  // namespace

// Does not check whether the chunk is already queued; UpdateLod tests the flag first to avoid
// duplicates.
void QueueTriangulation(Chunk* chunk, TArray<TrnCoord>* queue) {
    chunk->FlagSet(CHUNK_FLAG_AWAITING_TRIANGULATION);
    queue->Add(chunk->coord);
}

void UpdateLod(Chunk* chunk, const float view[3], TArray<TrnCoord>* queue) {
    ChunkBox& first = chunk->boxes[0];
    ChunkBox& second = chunk->boxes[1];
    // The old selection is saved before boxes[0] is rebuilt, as both the change test and the side
    // mask compare against it.
    second.CopyFrom(&first);
    bool changed;
    uint8_t mask;
    // Relies on UpdateDetailLevel having set the flag for the current camera. This path walks no
    // boxes, so any change counts for all four sides.
    if (chunk->FlagTest(CHUNK_FLAG_NEAREST)) {
        first.ResetToFull();
        changed = first.Signature() != second.Signature();
        mask = changed ? ALL_EDGES : 0;
    } else {
        mask = SelectBoxes(chunk, view);
        changed = first.LeafCount() != second.LeafCount() || first.Signature() != second.Signature();
    }
    ASSERT_TEXT(!chunk->m_splitsToBeSent, "!m_splitsToBeSent");
    // New geometry needs new triangles even if the selection is the same, but by itself it does
    // not involve the neighbours.
    if (chunk->FlagTest(CHUNK_FLAG_FRESH_GEOMETRY)) {
        chunk->FlagClear(CHUNK_FLAG_FRESH_GEOMETRY);
        changed = true;
    }
    if (chunk->FlagTest(CHUNK_FLAG_FIRST_BUILD))
        mask = ALL_EDGES;
    if (changed) {
        // Points at the saved selection while the new one waits for triangulation.
        chunk->currentBox = &second;
        if (!chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION))
            QueueTriangulation(chunk, queue);
    } else {
        first.MoveChain(&second);
    }
    // Neighbours along a changed side must be stitched again. Absent or unbuilt ones are passed
    // over, and those already waiting are not queued twice.
    for (unsigned side = 0; side < SIDES; ++side) {
        Chunk* other = chunk->neighbour[side];
        if ((mask & (1u << side)) && other && other->FlagTest(CHUNK_FLAG_BUILT) &&
            !other->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION))
            QueueTriangulation(other, queue);
    }
}

}  // namespace ITerrain
