/*
 * Shortens a triangle list by collapsing edges: one end of an edge is dropped and its triangles
 * move onto the other, so the result still indexes the caller's vertex buffer. The constructor
 * builds faces, edges and per-vertex error sums; Reduce prices each edge, takes the cheapest from
 * a priority queue and prices the edges around the kept vertex again; Output appends the triangles
 * still live. Vertices that share a position are linked in groups, so a collapse takes the copies
 * of its edge along. The two reducing entry points differ only in the limit they give Reduce, a
 * cost or a number of steps.
 */
#include "engine/services/meshreduce/meshreduce.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "base/rtl/priq.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmatrix.h"

namespace {

const float COST_INFINITE = std::numeric_limits<float>::infinity();
// A border side has no neighbour even by position; a seam side has a different neighbour by index
// than by position. With -1 for both a side is a border only, with 7 by position and -1 by index a
// seam only. The constructor alone reads these flags, so edges made during collapses go without
// them.
const unsigned EDGE_BORDER = 0x2;
const unsigned EDGE_SEAM = 0x4;

float Sqrt(float x) {
    MathSqrt(&x);
    return x;
}

// The sum of weighted squared distances to a set of planes, kept as the upper triangle of a
// symmetric 4x4 matrix. Sums can be added term by term, so a kept vertex takes over the planes of
// the vertices merged into it.
struct Quadric {
    float m[10];  // xx xy xz x1 yy yz y1 zz z1 11
    float weight;

    // The plane must have a unit normal for the error to be a distance. scale goes into the terms
    // but not into weight, so a large scale raises the error instead of being averaged away.
    void AddPlane(const float plane[4], float w, float scale) {
        const float a = plane[0], b = plane[1], c = plane[2], d = plane[3];
        const float terms[10] = {a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
        for (unsigned i = 0; i < 10; ++i)
            m[i] += w * scale * terms[i];
        weight += w;
    }
    void Add(const Quadric& q) {
        for (unsigned i = 0; i < 10; ++i)
            m[i] += q.m[i];
        weight += q.weight;
    }
    // The root of the weighted mean squared distance. For the plane z = 0 with weight 2 and a
    // point at z = 3, e is 18, 18 / 2 is 9 and the result 3.
    float Error(Coord3f p) const {
        if (weight <= 0)
            return 0;
        const float e = m[0] * p.x * p.x + 2 * m[1] * p.x * p.y + 2 * m[2] * p.x * p.z + 2 * m[3] * p.x +
                        m[4] * p.y * p.y + 2 * m[5] * p.y * p.z + 2 * m[6] * p.y + m[7] * p.z * p.z +
                        2 * m[8] * p.z + m[9];
        // e is a sum of squares, but rounding can bring it slightly below zero, so its sign is
        // dropped before the root.
        return Sqrt((e < 0 ? -e : e) / weight);
    }
};

// Weighted sums of u, v and u * u + v * v. They give the summed squared texture distance to a
// point without keeping the samples: weight 1 at (0,0) and at (1,0) make w 2, wu 1, wuu 1, and the
// sum for (0,0) is 1.
struct TexAccum {
    float w, wu, wv, wuu;

    void Add(const TexAccum& t) {
        w += t.w;
        wu += t.wu;
        wv += t.wv;
        wuu += t.wuu;
    }
};

struct Vertex {
    bool locked = false;
    Coord3f position;
    float u = 0, v = 0;
    TexAccum tex = {};
    Quadric quadric = {};
    // Points into the caller's adjacency.sharedGroups, which must outlive the reducer; null for a
    // vertex that belongs to no group.
    const uint16_t* shared = nullptr;  // the members of its position group
    unsigned sharedCount = 0;
    // Lists corners of live faces only, and is empty once the vertex has been collapsed away.
    std::vector<unsigned> corners;  // face * 3 + corner
};

struct Face {
    unsigned v[3];
    struct Edge* side[3];  // side k runs from corner k to corner (k + 1) % 3
    // A removed face keeps its slot, because the corner and side numbers stored elsewhere are
    // built from face indices.
    bool live;
};

struct Cost {
    float priority;

    bool operator==(const Cost&) const = default;
    bool Before(const Cost& other) const { return priority < other.priority; }
};

// Keyed by (smaller index << 16) | larger index.
struct Edge : THashKeyIdent {
    THashLink link;
    TPriqLink<Edge, Cost> queued;
    std::vector<unsigned> sides;  // face * 3 + side
    unsigned flags = 0;
    // The end that goes, not the one that stays; ComputeCost sets it, and Copies may turn it round
    // to match another edge.
    unsigned collapseVertex = 0;
};

// The order of the ends does not matter: (5, 3) and (3, 5) both give 0x00030005. Each index must
// fit 16 bits, which the constructor's limit of 0x10000 vertices ensures.
unsigned EdgeKey(unsigned a, unsigned b) {
    return a < b ? (a << 16) | b : (b << 16) | a;
}

void Erase(std::vector<unsigned>* list, unsigned value) {
    for (unsigned i = 0; i < list->size(); ++i) {
        if ((*list)[i] == value) {
            list->erase(list->begin() + i);
            return;
        }
    }
    ASSERT(!"listed");
}

class CMeshReduce {
public:
    CMeshReduce(uint32_t fvf, unsigned vertexCount, const void* vertex, unsigned indexCount, const uint16_t* index,
                unsigned lockedCount, const uint16_t* locked, const MeshReduceAdjacency& adjacency,
                float borderWeight, float seamWeight);
    ~CMeshReduce();

    // Collapses while the cheapest cost is below maxError and at most maxSteps times.
    void Reduce(float maxError, unsigned maxSteps);
    void Output(TArray<uint16_t>* out) const;

private:
    Edge* FindEdge(unsigned a, unsigned b) const { return m_edgeTable.Find(THashKeyIdent(EdgeKey(a, b))); }
    Edge* GetEdge(unsigned a, unsigned b);
    void LinkSide(unsigned face, unsigned k);
    void UnlinkSide(unsigned face, unsigned k);
    float TriangleArea(unsigned face) const;
    float TexArea(unsigned a, unsigned b, unsigned c) const;
    bool Acceptable(unsigned v, unsigned k) const;
    void ComputeCost(Edge* edge);
    std::vector<Edge*> Copies(Edge* edge);
    void Collapse(Edge* edge);
    void MoveVertex(unsigned x, unsigned k);
    void Requeue(unsigned k);

    bool m_hasTex;
    std::vector<Vertex> m_vertices;
    std::vector<Face> m_faces;
    std::deque<Edge> m_edgeStore;  // never moves: the table and queue link into it
    std::vector<Edge*> m_freeEdges;
    THashTable<Edge, THashKeyIdent> m_edgeTable;
    TPriq<Edge, Cost> m_queue;
};

CMeshReduce::CMeshReduce(uint32_t fvf, unsigned vertexCount, const void* vertex, unsigned indexCount,
                         const uint16_t* index, unsigned lockedCount, const uint16_t* locked,
                         const MeshReduceAdjacency& adjacency, float borderWeight, float seamWeight)
    : m_hasTex((fvf & GR_FVF_TEXCOORDS(1)) != 0), m_vertices(vertexCount), m_faces(indexCount / 3), m_queue(&Edge::queued) {
    ASSERT(indexCount % 3 == 0);
    ASSERT(vertexCount && vertex);
    ASSERT(indexCount && index);
    ASSERT(vertexCount <= 0x10000);
    ASSERT_TEXT(adjacency.neighboursByIndex.Count() >= indexCount && adjacency.neighboursByPosition.Count() >= indexCount,
                "currAdj < termAdj");
    m_edgeTable.Init(&Edge::link);

    const unsigned vertexSize = GrFvfGetVertexSize(fvf);
    // The texture coordinates are read from behind the elements that the low byte of fvf
    // describes.
    const unsigned texOffset = GrFvfGetVertexSize(fvf & 0xFF);
    ASSERT(vertexSize >= 3 * sizeof(float));
    ASSERT(!m_hasTex || texOffset + 2 * sizeof(float) <= vertexSize);
    for (unsigned i = 0; i < vertexCount; ++i) {
        const uint8_t* p = (const uint8_t*)vertex + (size_t)i * vertexSize;
        Vertex& v = m_vertices[i];
        memcpy(&v.position, p, sizeof(Coord3f));
        if (m_hasTex) {
            memcpy(&v.u, p + texOffset, sizeof(float));
            memcpy(&v.v, p + texOffset + sizeof(float), sizeof(float));
        }
    }
    // Each group is a count followed by that many vertex indices: {2, 4, 9, 3, 1, 5, 6} holds the
    // groups 4, 9 and 1, 5, 6. A vertex may be in one group at most.
    const uint16_t* shared = adjacency.sharedGroups.Ptr();
    const uint16_t* termShared = shared + adjacency.sharedGroups.Count();
    while (shared < termShared) {
        const unsigned count = *shared++;
        ASSERT_TEXT(shared + count <= termShared, "currShared < termShared");
        for (unsigned i = 0; i < count; ++i) {
            ASSERT(shared[i] < vertexCount);
            Vertex* v0 = &m_vertices[shared[i]];
            ASSERT(v0->shared == NULL);
            v0->shared = shared;
            v0->sharedCount = count;
        }
        shared += count;
    }

    for (unsigned f = 0; f < m_faces.size(); ++f) {
        Face& face = m_faces[f];
        face.live = true;
        for (unsigned k = 0; k < 3; ++k) {
            face.v[k] = index[3 * f + k];
            ASSERT(face.v[k] < vertexCount);
        }
        // Two sides of such a triangle would be one edge.
        ASSERT(face.v[0] != face.v[1] && face.v[1] != face.v[2] && face.v[2] != face.v[0]);
        for (unsigned k = 0; k < 3; ++k) {
            // The side has to be linked first, since the flags below are set on the edge it
            // creates or finds.
            LinkSide(f, k);
            m_vertices[face.v[k]].corners.push_back(3 * f + k);
            const int byPosition = adjacency.neighboursByPosition[3 * f + k];
            if (byPosition < 0)
                face.side[k]->flags |= EDGE_BORDER;
            if (adjacency.neighboursByIndex[3 * f + k] != byPosition)
                face.side[k]->flags |= EDGE_SEAM;
        }
        float plane[4];
        const Coord3f a = m_vertices[face.v[0]].position;
        GrPlaneFromPoints(plane, a, m_vertices[face.v[1]].position, m_vertices[face.v[2]].position);
        // Planes are weighted by area, so a large triangle counts for more than a sliver at the
        // same vertex.
        const float area = TriangleArea(f);
        for (unsigned k = 0; k < 3; ++k)
            m_vertices[face.v[k]].quadric.AddPlane(plane, area, 1);
    }
    // This runs before the border planes are added, so the texture weight is the area of the
    // vertex's own triangles and nothing else.
    if (m_hasTex) {
        for (Vertex& v : m_vertices) {
            const float w = v.quadric.weight;
            v.tex = {w, w * v.u, w * v.v, w * (v.u * v.u + v.v * v.v)};
        }
    }

    // Planes through open borders and seams, upright on their triangles.
    for (Edge* edge = m_edgeTable.Head(); edge; edge = m_edgeTable.Next(edge)) {
        if (!(edge->flags & (EDGE_BORDER | EDGE_SEAM)))
            continue;
        const float scale =
            ((edge->flags & EDGE_BORDER) ? borderWeight : 0) + ((edge->flags & EDGE_SEAM) ? seamWeight : 0);
        for (unsigned side : edge->sides) {
            const Face& face = m_faces[side / 3];
            const unsigned first = face.v[side % 3], second = face.v[(side % 3 + 1) % 3];
            const Coord3f p0 = m_vertices[face.v[0]].position;
            const Coord3f n = NormalizeFast(
                Cross(m_vertices[face.v[1]].position - p0, m_vertices[face.v[2]].position - p0));
            const Coord3f from = m_vertices[first].position;
            const Coord3f e = m_vertices[second].position - from;
            // The cross product of the face normal and the side gives a plane that contains the
            // side and stands at right angles to the triangle. Sliding along a straight border
            // then costs nothing, while moving off it does.
            const Coord3f c = Cross(n, e);
            float plane[4] = {c.x, c.y, c.z, 0};
            MathVec3Normalize(plane);
            plane[3] = -(plane[0] * from.x + plane[1] * from.y + plane[2] * from.z);
            const float area = TriangleArea(side / 3);
            m_vertices[first].quadric.AddPlane(plane, area, scale);
            m_vertices[second].quadric.AddPlane(plane, area, scale);
        }
    }

    // Vertices at one position share one quadric and accumulator.
    for (Vertex& v : m_vertices) {
        // Only the group's first member does the summing. If each member did, the later ones would
        // add up sums that are already merged.
        if (!v.shared || &m_vertices[v.shared[0]] != &v)
            continue;
        Quadric q = {};
        TexAccum t = {};
        for (unsigned i = 0; i < v.sharedCount; ++i) {
            q.Add(m_vertices[v.shared[i]].quadric);
            t.Add(m_vertices[v.shared[i]].tex);
        }
        for (unsigned i = 0; i < v.sharedCount; ++i) {
            m_vertices[v.shared[i]].quadric = q;
            m_vertices[v.shared[i]].tex = t;
        }
    }
    for (unsigned i = 0; i < lockedCount; ++i) {
        ASSERT(locked[i] < vertexCount);
        m_vertices[locked[i]].locked = true;
    }
}

// The edges belong to m_edgeStore; the queue and the table merely link into them, so both are
// emptied while the edges still exist.
CMeshReduce::~CMeshReduce() {
    m_queue.Clear();
    while (Edge* edge = m_edgeTable.Head())
        m_edgeTable.Unlink(edge);
    ASSERT(!m_edgeTable.Head());
    m_edgeTable.Destroy();
}

// A recycled edge has already left the queue and the table in UnlinkSide. Its sides and flags are
// reset here, but its cost and collapseVertex stay old until ComputeCost runs. The key must be set
// before the insertion, as the table files the edge by it.
Edge* CMeshReduce::GetEdge(unsigned a, unsigned b) {
    if (Edge* edge = FindEdge(a, b))
        return edge;
    Edge* edge;
    if (!m_freeEdges.empty()) {
        edge = m_freeEdges.back();
        m_freeEdges.pop_back();
        edge->sides.clear();
        edge->flags = 0;
    } else {
        edge = &m_edgeStore.emplace_back();
    }
    edge->SetValue(EdgeKey(a, b));
    m_edgeTable.Insert(edge);
    return edge;
}

void CMeshReduce::LinkSide(unsigned face, unsigned k) {
    Face& f = m_faces[face];
    f.side[k] = GetEdge(f.v[k], f.v[(k + 1) % 3]);
    f.side[k]->sides.push_back(3 * face + k);
}

// When its last side goes, the edge leaves the queue and the table and may be handed out again by
// GetEdge, so an Edge pointer held across this call can come to mean another pair of vertices.
void CMeshReduce::UnlinkSide(unsigned face, unsigned k) {
    Edge* edge = m_faces[face].side[k];
    Erase(&edge->sides, 3 * face + k);
    if (edge->sides.empty()) {
        edge->queued.Unlink();
        m_edgeTable.Unlink(edge);
        m_freeEdges.push_back(edge);
    }
    m_faces[face].side[k] = nullptr;
}

float CMeshReduce::TriangleArea(unsigned face) const {
    const Face& f = m_faces[face];
    const Coord3f a = m_vertices[f.v[0]].position;
    const Coord3f n = Cross(m_vertices[f.v[1]].position - a, m_vertices[f.v[2]].position - a);
    return 0.5f * std::sqrt(Dot(n, n));
}

// Half the base p0-p2 times the distance of p1 from it, in texture space. For (0,0), (2,0), (0,2)
// the base is 2, the distance 2 and the area 2.
float CMeshReduce::TexArea(unsigned a, unsigned b, unsigned c) const {
    if (!m_hasTex)
        return 0;
    const Vertex &p0 = m_vertices[a], &p1 = m_vertices[b], &p2 = m_vertices[c];
    const float dx = p2.u - p0.u, dy = p2.v - p0.v;
    float lengthSquared = dx * dx + dy * dy;
    if (lengthSquared <= 0)
        return 0;
    const float length = Sqrt(lengthSquared);
    // From here on lengthSquared holds one over the length, which turns the cross product below
    // into a distance.
    MathFastInvSqrt(&lengthSquared);
    const float distance = (p1.u - p0.u) * dy * lengthSquared - (p1.v - p0.v) * dx * lengthSquared;
    const float area = 0.5f * length * distance;
    return area < 0 ? -area : area;
}

// Tries out moving the corners of v to k without changing anything. It refuses when a triangle
// that survives would shrink to nothing or turn over, or when the texture area left is under 60
// percent of what it was: with t1 = 10, a t2 of 5 is refused and 7 passes.
bool CMeshReduce::Acceptable(unsigned v, unsigned k) const {
    float a1 = 0, t1 = 0, t2 = 0;
    for (unsigned corner : m_vertices[v].corners) {
        const Face& f = m_faces[corner / 3];
        const Coord3f p0 = m_vertices[f.v[0]].position;
        const Coord3f n1 = Cross(m_vertices[f.v[1]].position - p0, m_vertices[f.v[2]].position - p0);
        a1 += Sqrt(Dot(n1, n1));
        t1 += TexArea(f.v[0], f.v[1], f.v[2]);
        unsigned after[3] = {f.v[0], f.v[1], f.v[2]};
        after[corner % 3] = k;
        // A triangle that already contains k vanishes in the collapse, so its new shape is not
        // tested; its texture area still counts in t1.
        if (after[0] == after[1] || after[1] == after[2] || after[2] == after[0])
            continue;
        const Coord3f q0 = m_vertices[after[0]].position;
        const Coord3f n2 = Cross(m_vertices[after[1]].position - q0, m_vertices[after[2]].position - q0);
        if (Sqrt(Dot(n2, n2)) < 0.001f && a1 >= 0.001f)
            return false;
        // The product is positive only while the normals are less than 90 degrees apart. It also
        // scales with both areas, so the limit depends on the units of the mesh.
        if (Dot(n1, n2) < 0.001f)
            return false;
        t2 += TexArea(after[0], after[1], after[2]);
    }
    return !(t1 * 0.6f > t2);
}

// Prices both directions of the collapse and stores the cheaper one. Only the two ends are
// candidates and no new position is worked out, which is why the output can use the original
// vertices. The edge must have at least one side. On a tie, also when both ends are locked, p is
// kept.
void CMeshReduce::ComputeCost(Edge* edge) {
    const unsigned side = edge->sides[0];
    const Face& face = m_faces[side / 3];
    const unsigned p = face.v[side % 3], q = face.v[(side % 3 + 1) % 3];
    const Vertex &vp = m_vertices[p], &vq = m_vertices[q];
    Quadric sum = vp.quadric;
    sum.Add(vq.quadric);
    TexAccum s = vp.tex;
    s.Add(vq.tex);
    const float w = s.w + sum.weight;

    auto texCost = [&](const Vertex& keep) {
        if (!m_hasTex || s.w <= 0)
            return 0.0f;
        // This is the expanded square of the distances between keep and the gathered samples;
        // rounding below zero is cut off before the root.
        float e = s.w * (keep.u * keep.u + keep.v * keep.v) - 2 * (keep.u * s.wu + keep.v * s.wv) + s.wuu;
        e = e < 0 ? 0 : e;
        return s.w * Sqrt(s.w * Sqrt(e / s.w) * 1.4142135f / 6.2831855f);
    };
    auto keepCost = [&](const Vertex& keep, const Vertex& gone) {
        if (gone.locked)
            return COST_INFINITE;
        // Each part carries its own weight, so dividing by w gives a weighted mean. Without
        // texture coordinates s.w is 0 and the cost is the plain error: weight 4 and error 0.5
        // give 4 * 0.5 / 4 = 0.5.
        const float cost = texCost(keep) + sum.weight * sum.Error(keep.position);
        return w > 0 ? cost / w : cost;
    };
    const float keepQ = keepCost(vq, vp);
    const float keepP = keepCost(vp, vq);
    float priority;
    unsigned kept;
    if (keepP > keepQ) {
        priority = keepQ;
        edge->collapseVertex = p;
        kept = q;
    } else {
        priority = keepP;
        edge->collapseVertex = q;
        kept = p;
    }
    const Vertex& x = m_vertices[edge->collapseVertex];
    bool acceptable = Acceptable(edge->collapseVertex, kept);
    for (unsigned i = 0; acceptable && i < x.sharedCount; ++i)
        acceptable = Acceptable(x.shared[i], kept);
    // A collapse that spoils the shape is not barred, only put back in the queue: a cost of 0.5
    // becomes 2.
    edge->queued.SetPriority({acceptable ? priority : 4 * priority});
}

// Finds the edges that join the same two positions through other vertices, the given edge among
// them. If p's group is 4, 9 and q is 7 alone, it looks up 4-7 and 9-7. It also writes
// collapseVertex on each one found, so that they all drop the same position.
std::vector<Edge*> CMeshReduce::Copies(Edge* edge) {
    const unsigned side = edge->sides[0];
    const Face& face = m_faces[side / 3];
    const unsigned p = face.v[side % 3], q = face.v[(side % 3 + 1) % 3];
    ASSERT(edge->collapseVertex == p || edge->collapseVertex == q);
    const Vertex &vp = m_vertices[p], &vq = m_vertices[q];
    // A vertex without a group stands as a group of one.
    const uint16_t self[2] = {(uint16_t)p, (uint16_t)q};
    const uint16_t* ps = vp.shared ? vp.shared : &self[0];
    const uint16_t* qs = vq.shared ? vq.shared : &self[1];
    const unsigned pn = vp.shared ? vp.sharedCount : 1, qn = vq.shared ? vq.sharedCount : 1;
    std::vector<Edge*> copies;
    for (unsigned i = 0; i < pn; ++i) {
        for (unsigned j = 0; j < qn; ++j) {
            Edge* copy = FindEdge(ps[i], qs[j]);
            if (!copy)
                continue;
            copy->collapseVertex = edge->collapseVertex == p ? ps[i] : qs[j];
            copies.push_back(copy);
        }
    }
    return copies;
}

// Brings the costs around k up to date after it has taken over triangles and error sums. Most
// edges here lie on two faces, so each is gathered once. Edges made by relinking are not queued
// yet, and neither are recycled ones; they enter the queue here.
void CMeshReduce::Requeue(unsigned k) {
    std::vector<Edge*> around;
    for (unsigned corner : m_vertices[k].corners) {
        const Face& f = m_faces[corner / 3];
        for (Edge* edge : f.side) {
            bool seen = false;
            for (Edge* e : around)
                seen = seen || e == edge;
            if (!seen)
                around.push_back(edge);
        }
    }
    for (Edge* edge : around) {
        ComputeCost(edge);
        if (!edge->queued.IsLinked())
            m_queue.Insert(edge);
    }
}

// Hands the triangles and error sums of x over to k. No live face may hold both vertices, or it
// would end up with k twice; Collapse removes such faces first. The caller must requeue k
// afterwards, since relinking can leave edges outside the queue.
void CMeshReduce::MoveVertex(unsigned x, unsigned k) {
    ASSERT(!m_vertices[x].locked);
    const std::vector<unsigned> corners = m_vertices[x].corners;
    for (unsigned corner : corners) {
        const unsigned f = corner / 3;
        // The old sides go before the new ones are linked, because LinkSide overwrites the side
        // pointers that UnlinkSide needs.
        for (unsigned s = 0; s < 3; ++s)
            UnlinkSide(f, s);
        m_faces[f].v[corner % 3] = k;
        for (unsigned s = 0; s < 3; ++s)
            LinkSide(f, s);
        m_vertices[k].corners.push_back(corner);
    }
    m_vertices[x].corners.clear();
    m_vertices[k].quadric.Add(m_vertices[x].quadric);
    m_vertices[k].tex.Add(m_vertices[x].tex);
}

// The faces on the edge die, then the remaining triangles of x move to k. Both ends are read
// beforehand, since the edge may be recycled once its last side is unlinked.
void CMeshReduce::Collapse(Edge* edge) {
    const unsigned x = edge->collapseVertex;
    const unsigned side = edge->sides[0];
    const Face& face = m_faces[side / 3];
    const unsigned p = face.v[side % 3], q = face.v[(side % 3 + 1) % 3];
    const unsigned k = x == p ? q : p;
    ASSERT(!m_vertices[x].locked);
    const std::vector<unsigned> sides = edge->sides;  // the edge goes with its last side
    for (unsigned s : sides) {
        const unsigned f = s / 3;
        m_faces[f].live = false;
        for (unsigned c = 0; c < 3; ++c) {
            Erase(&m_vertices[m_faces[f].v[c]].corners, 3 * f + c);
            UnlinkSide(f, c);
        }
    }
    MoveVertex(x, k);
    Requeue(k);
}

void CMeshReduce::Reduce(float maxError, unsigned maxSteps) {
    for (Edge* edge = m_edgeTable.Head(); edge; edge = m_edgeTable.Next(edge)) {
        ComputeCost(edge);
        if (!edge->queued.IsLinked())
            m_queue.Insert(edge);
    }
    unsigned steps = 0;
    while (Edge* top = m_queue.Top()) {
        // Written as a negation so that a cost that is not a number also ends the loop. An
        // infinite cost stops it too, even when maxError is infinite.
        if (!(top->queued.Priority().priority < maxError) || steps >= maxSteps)
            break;
        top->queued.Unlink();
        if (top->queued.Priority().priority == COST_INFINITE)
            break;
        const std::vector<Edge*> copies = Copies(top);
        const Edge* higher = nullptr;
        bool pinned = false;
        for (const Edge* copy : copies) {
            if (!higher && copy->queued.Priority().priority > top->queued.Priority().priority)
                higher = copy;
            pinned = pinned || m_vertices[copy->collapseVertex].locked;
        }
        // A locked copy of the vertex that goes holds the whole position,
        // until a collapse nearby works the cost out again.
        if (pinned) {
            top->queued.SetPriority({COST_INFINITE});
            m_queue.Insert(top);
            continue;
        }
        // The copies collapse together, so the edge waits until its turn comes at the dearer
        // copy's cost. With copies at 1, 3 and 5 the first is raised to 3, then to 5, and
        // collapses only if it reaches the top again below maxError.
        if (higher) {
            top->queued.SetPriority(higher->queued.Priority());
            m_queue.Insert(top);
            continue;
        }
        // One step covers the whole position, however many copies collapse with it.
        ++steps;
        const unsigned x = top->collapseVertex;
        // The kept end is read now, because the collapses below may recycle top.
        const unsigned side = top->sides[0];
        const unsigned k = m_faces[side / 3].v[side % 3] == x ? m_faces[side / 3].v[(side % 3 + 1) % 3]
                                                             : m_faces[side / 3].v[side % 3];
        // A copy collapsed before may have taken a later one with it, and
        // freed edges are reused: look each one up again by its endpoints.
        struct Pair {
            unsigned key, collapseVertex;
        };
        std::vector<Pair> pairs;
        for (const Edge* copy : copies)
            pairs.push_back({copy->GetValue(), copy->collapseVertex});
        for (const Pair& pair : pairs) {
            Edge* copy = m_edgeTable.Find(THashKeyIdent(pair.key));
            if (!copy)
                continue;
            copy->collapseVertex = pair.collapseVertex;
            Collapse(copy);
        }
        // The rest of the removed position follows onto the kept one, each
        // copy onto the copy with the nearest texture coordinates.
        const Vertex& vx = m_vertices[x];
        const Vertex& vk = m_vertices[k];
        for (unsigned i = 0; i < vx.sharedCount; ++i) {
            const unsigned member = vx.shared[i];
            // Locked members stay where they are, and members without triangles have nothing to
            // move.
            if (member == x || m_vertices[member].corners.empty() || m_vertices[member].locked)
                continue;
            unsigned target = k;
            if (vk.shared && m_hasTex) {
                const Vertex& m = m_vertices[member];
                // The search starts from k and needs a strictly smaller distance, so k wins a tie.
                // Without texture coordinates or a group at the kept position, k is the target.
                float best = (vk.u - m.u) * (vk.u - m.u) + (vk.v - m.v) * (vk.v - m.v);
                for (unsigned j = 0; j < vk.sharedCount; ++j) {
                    const Vertex& c = m_vertices[vk.shared[j]];
                    const float d = (c.u - m.u) * (c.u - m.u) + (c.v - m.v) * (c.v - m.v);
                    if (d < best) {
                        best = d;
                        target = vk.shared[j];
                    }
                }
            }
            if (target == member)
                continue;
            MoveVertex(member, target);
            Requeue(target);
        }
    }
}

// Appends the surviving triangles in their original order. Their winding is unchanged, since a
// collapse replaces a vertex within its corner slot.
void CMeshReduce::Output(TArray<uint16_t>* out) const {
    for (const Face& face : m_faces) {
        if (!face.live)
            continue;
        for (unsigned v : face.v)
            out->Add((uint16_t)v);
    }
}

}  // namespace

// Filters out triangles that use a vertex twice, which the reducer asserts against. It returns the
// number of indices appended, not triangles: {1, 2, 3, 4, 4, 5} appends 1, 2, 3 and returns 3.
unsigned MeshReduceKeepProper(unsigned indexCount, const uint16_t* index, TArray<uint16_t>* out) {
    ASSERT(indexCount % 3 == 0);
    ASSERT(out);
    const unsigned before = out->Count();
    for (unsigned i = 0; i < indexCount; i += 3) {
        const uint16_t a = index[i], b = index[i + 1], c = index[i + 2];
        if (a != b && b != c && c != a)
            out->Append(index + i, 3);
    }
    return out->Count() - before;
}

void MeshReduceToError(uint32_t fvf, unsigned vertexCount, const void* vertex, unsigned indexCount,
                       const uint16_t* index, unsigned lockedCount, const uint16_t* locked,
                       const MeshReduceAdjacency& adjacency, float maxError, float borderWeight, float seamWeight,
                       TArray<uint16_t>* out) {
    ASSERT(out);
    CMeshReduce reduce(fvf, vertexCount, vertex, indexCount, index, lockedCount, locked, adjacency, borderWeight,
                       seamWeight);
    // The step limit is set out of reach, so the cost alone ends the reduction.
    reduce.Reduce(maxError, 0xFFFFFFFF);
    reduce.Output(out);
}

void MeshReduceToCount(uint32_t fvf, unsigned vertexCount, const void* vertex, unsigned indexCount,
                       const uint16_t* index, unsigned lockedCount, const uint16_t* locked,
                       const MeshReduceAdjacency& adjacency, unsigned targetCount, float borderWeight,
                       float seamWeight, TArray<uint16_t>* out) {
    ASSERT(out);
    CMeshReduce reduce(fvf, vertexCount, vertex, indexCount, index, lockedCount, locked, adjacency, borderWeight,
                       seamWeight);
    const unsigned triangles = indexCount / 3;
    // A collapse inside a closed surface removes two triangles, hence the halving: from 1000
    // triangles to 600 takes 200 steps. At an open border a step may remove just one, and locked
    // vertices can end the work early, so the result may stay above targetCount. A target at or
    // above the present count gives 0 steps and leaves the mesh as it is.
    reduce.Reduce(COST_INFINITE, targetCount < triangles ? (triangles - targetCount) / 2 : 0);
    reduce.Output(out);
}
