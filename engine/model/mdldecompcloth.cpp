// Stored cloths unpacked into full cloth blocks: the render mesh, a
// simulation mesh of half its triangles made by mesh reduction, the
// constraint edges of both with their rest lengths, the soft-lock weights and
// the barycentric bindings of the render vertices the simulation leaves out.
// Stored cloths come from outside like any model data: every count is checked
// against the record before anything is sized by it, and a cloth with an
// index past its vertices, a soft lock of a locked vertex or an edge of no
// length is refused.
#include <cmath>
#include <cstring>

#include "base/rtl/endian.h"
#include "engine/gr/grfvf.h"
#include "engine/model/mdldecompint.h"
#include "engine/model/mdlpriv.h"
#include "engine/services/meshreduce/meshreduce.h"

namespace {

const unsigned STORED_HEAD_BYTES = 0x1F;
const unsigned FULL_HEAD_BYTES = 46;
const unsigned ATTACHMENT_BYTES = 36;
const unsigned MAX_TEX_SETS = 8;
const float WELD_TOLERANCE = 0.1f;
const float REDUCE_WEIGHT = 100;
const float MIN_EDGE = 1e-3f;

enum : uint8_t { CLOTH_STATIC = 0x02, CLOTH_VALUE_PER_VERTEX = 0x40 };

struct StoredCloth {
    uint32_t groups, refs, material;
    uint8_t flags;
    const uint8_t* value13;
    uint8_t value17, bend, sets;
    uint32_t vertexCount, indexCount, lockCount, attachments, softLocks;
    const uint8_t *groupSizes, *boneRefs, *values, *vertices, *indices, *attachmentRecords, *softLockRecords;
    unsigned valueCount, vertexSize;
};

// The record's fields and arrays, each checked against the end.
bool ReadStored(CMdlCursor* cursor, StoredCloth* c) {
    const uint8_t* h = cursor->Take(STORED_HEAD_BYTES);
    if (!h)
        return false;
    c->groups = LeGet32(h);
    c->refs = LeGet32(h + 4);
    c->material = LeGet32(h + 8);
    c->flags = h[12];
    c->value13 = h + 13;
    c->value17 = h[17];
    c->bend = h[18];
    c->sets = h[19];
    c->vertexCount = LeGet16(h + 20);
    c->indexCount = LeGet32(h + 22);
    c->lockCount = LeGet16(h + 26);
    c->attachments = h[28];
    c->softLocks = LeGet16(h + 29);
    if (c->sets > MAX_TEX_SETS || !c->vertexCount || c->lockCount > c->vertexCount || !c->indexCount ||
        c->indexCount % 3)
        return false;
    c->valueCount = c->flags & CLOTH_VALUE_PER_VERTEX ? c->vertexCount : c->lockCount;
    c->vertexSize = 12 + 8 * c->sets;
    c->groupSizes = cursor->Take(4ull * c->groups);
    c->boneRefs = cursor->Take(4ull * c->refs);
    c->values = cursor->Take(4ull * c->valueCount);
    c->vertices = cursor->Take((uint64_t)c->vertexSize * c->vertexCount);
    c->indices = cursor->Take(2ull * c->indexCount);
    c->attachmentRecords = cursor->Take((uint64_t)ATTACHMENT_BYTES * c->attachments);
    c->softLockRecords = cursor->Take(3ull * c->softLocks);
    if (!c->groupSizes || !c->boneRefs || !c->values || !c->vertices || !c->indices || !c->attachmentRecords ||
        !c->softLockRecords)
        return false;
    for (uint32_t i = 0; i < c->indexCount; ++i) {
        if (LeGet16(c->indices + 2 * i) >= c->vertexCount)
            return false;
    }
    return true;
}

const float* Position(const TArray<uint8_t>& vertices, unsigned vertexSize, unsigned v) {
    return (const float*)(vertices.Ptr() + (size_t)v * vertexSize);
}

float TriangleArea(const float* a, const float* b, const float* c) {
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
    return 0.5f * std::sqrt(x * x + y * y + z * z);
}

float Distance(const float* a, const float* b) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

// Unordered vertex pairs, kept in the order they were first inserted.
class CEdgeSet {
public:
    // Open addressing over twice the most pairs the triangles can make: it never fills.
    explicit CEdgeSet(unsigned indexCount) {
        unsigned slots = 16;
        while (slots < 4 * indexCount)
            slots *= 2;
        m_slots.SetCountExact(slots);
        m_slots.ClearRange(0, slots);
    }
    void Insert(unsigned a, unsigned b) {
        const uint32_t key = a < b ? a << 16 | b : b << 16 | a;
        unsigned i = (key * 2654435761u >> 7) & (m_slots.Count() - 1);
        for (; m_slots[i]; i = (i + 1) & (m_slots.Count() - 1)) {
            if (m_pairs[m_slots[i] - 1] == key)
                return;
        }
        m_pairs.Add(key);
        m_slots[i] = m_pairs.Count();
    }
    const TArray<uint32_t>& Pairs() const { return m_pairs; }

private:
    TArray<uint32_t> m_pairs;
    TArray<uint32_t> m_slots;  // 1 + index into m_pairs, 0 empty
};

// The constraint edges of a mesh (and its bend edges), with rest lengths;
// false for an edge of no length or a bend neighbour that does not share its side.
bool GenerateEdges(unsigned vertexCount, unsigned vertexSize, const TArray<uint8_t>& vertices,
                   const TArray<uint16_t>& indices, unsigned lockCount, bool bend, TArray<uint16_t>* edges,
                   TArray<float>* rests) {
    MeshReduceAdjacency adjacency;
    MeshReduceBuildAdjacency(vertexSize, vertexCount, vertices.Ptr(), indices.Count(), indices.Ptr(),
                             WELD_TOLERANCE, &adjacency);
    CEdgeSet set(indices.Count());
    for (unsigned t = 0; t < indices.Count() / 3; ++t) {
        const uint16_t* tri = indices.Ptr() + 3 * t;
        for (unsigned k = 0; k < 3; ++k)
            set.Insert(tri[k], tri[(k + 1) % 3]);
        if (!bend)
            continue;
        for (unsigned k = 0; k < 3; ++k) {
            const int32_t other = adjacency.neighboursByIndex[3 * t + k];
            if (other < 0)
                continue;
            const unsigned a = tri[k], b = tri[(k + 1) % 3];
            const uint16_t* face = indices.Ptr() + 3 * other;
            unsigned far = vertexCount, shared = 0;
            for (unsigned j = 0; j < 3; ++j) {
                if (face[j] == a || face[j] == b)
                    ++shared;
                else
                    far = face[j];
            }
            if (shared != 2 || far >= vertexCount)
                return false;
            if (far != tri[(k + 2) % 3])
                set.Insert(tri[(k + 2) % 3], far);
        }
    }
    for (uint32_t pair : set.Pairs()) {
        const unsigned v0 = pair >> 16, v1 = pair & 0xFFFF;
        if (v0 < lockCount && v1 < lockCount)
            continue;
        const float dist = Distance(Position(vertices, vertexSize, v0), Position(vertices, vertexSize, v1));
        if (!(dist > MIN_EDGE && dist < HUGE_VALF))
            return false;
        edges->Add((uint16_t)v0);
        edges->Add((uint16_t)v1);
        rests->Add(dist);
    }
    return true;
}

void AppendU16s(TArray<uint8_t>* out, const TArray<uint16_t>& values) {
    for (uint16_t v : values) {
        uint8_t b[2];
        LePut16(b, v);
        out->Append(b, 2);
    }
}

void AppendF32s(TArray<uint8_t>* out, const TArray<float>& values) {
    for (float v : values) {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        MdlAppendU32(out, bits);
    }
}

struct FullCloth {
    TArray<uint8_t> vertices;
    TArray<uint32_t> values;
    TArray<uint16_t> render, simulation;
    unsigned simVertexCount = 0;
    TArray<float> softWeights, barycentric;
    TArray<uint16_t> barycentricIndices;
    TArray<uint16_t> renderEdges, simEdges;
    TArray<float> renderRests, simRests;
    bool isStatic = false;
};

// Locked vertices first, then the simulation mesh's in order of first use,
// then the rest; both index lists follow. map takes each stored vertex to its place.
void Reorder(const StoredCloth& c, FullCloth* f, TArray<uint32_t>* out) {
    TArray<uint32_t>& map = *out;
    map.SetCountExact(c.vertexCount);
    for (unsigned v = 0; v < c.vertexCount; ++v)
        map[v] = v < c.lockCount ? v : UINT32_MAX;
    unsigned next = c.lockCount;
    auto number = [&](const TArray<uint16_t>& list) {
        for (uint16_t v : list) {
            if (map[v] == UINT32_MAX)
                map[v] = next++;
        }
    };
    number(f->simulation);
    number(f->render);
    // Vertices no triangle uses still keep a place, at the end.
    for (unsigned v = 0; v < c.vertexCount; ++v) {
        if (map[v] == UINT32_MAX)
            map[v] = next++;
    }
    TArray<uint8_t> vertices;
    vertices.SetCountExact(f->vertices.Count());
    for (unsigned v = 0; v < c.vertexCount; ++v)
        memcpy(vertices.Ptr() + (size_t)map[v] * c.vertexSize, f->vertices.Ptr() + (size_t)v * c.vertexSize,
               c.vertexSize);
    f->vertices.Swap(vertices);
    if (c.flags & CLOTH_VALUE_PER_VERTEX) {
        TArray<uint32_t> values;
        values.SetCountExact(c.vertexCount);
        for (unsigned v = 0; v < c.vertexCount; ++v)
            values[map[v]] = f->values[v];
        f->values.Swap(values);
    }
    f->simVertexCount = 0;
    for (uint16_t& v : f->simulation) {
        v = (uint16_t)map[v];
        if (v + 1u > f->simVertexCount)
            f->simVertexCount = v + 1u;
    }
    for (uint16_t& v : f->render)
        v = (uint16_t)map[v];
}

// Each render vertex past the simulation's to the simulation triangle whose
// barycentric point lies nearest it.
void Bind(const StoredCloth& c, FullCloth* f) {
    for (unsigned v = f->simVertexCount; v < c.vertexCount; ++v) {
        const float* p = Position(f->vertices, c.vertexSize, v);
        float best = HUGE_VALF, weights[3] = {};
        uint16_t corners[3] = {};
        for (unsigned t = 0; t < f->simulation.Count() / 3; ++t) {
            const uint16_t* tri = f->simulation.Ptr() + 3 * t;
            const float* q[3] = {Position(f->vertices, c.vertexSize, tri[0]),
                                 Position(f->vertices, c.vertexSize, tri[1]),
                                 Position(f->vertices, c.vertexSize, tri[2])};
            float w[3] = {TriangleArea(p, q[1], q[2]), TriangleArea(p, q[2], q[0]), TriangleArea(p, q[0], q[1])};
            const float sum = w[0] + w[1] + w[2];
            if (!(sum > 0))
                continue;  // the point lies on a triangle of no area: it binds to none
            float point[3];
            for (unsigned i = 0; i < 3; ++i) {
                w[i] /= sum;
                point[i] = 0;
            }
            for (unsigned k = 0; k < 3; ++k) {
                for (unsigned i = 0; i < 3; ++i)
                    point[i] += w[k] * q[k][i];
            }
            const float d[3] = {point[0] - p[0], point[1] - p[1], point[2] - p[2]};
            const float distSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (distSq < best) {
                best = distSq;
                memcpy(weights, w, sizeof w);
                memcpy(corners, tri, sizeof corners);
            }
        }
        for (unsigned k = 0; k < 3; ++k) {
            f->barycentric.Add(weights[k]);
            f->barycentricIndices.Add(corners[k]);
        }
    }
}

void MakeStatic(FullCloth* f) {
    f->isStatic = true;
    f->simulation.Clear();
    f->simVertexCount = 0;
    f->simEdges.Clear();
    f->simRests.Clear();
    f->barycentric.Clear();
    f->barycentricIndices.Clear();
}

bool UnpackCloth(const StoredCloth& c, TArray<uint8_t>* out) {
    FullCloth f;
    f.vertices.Append(c.vertices, c.vertexSize * c.vertexCount);
    f.values.SetCountExact(c.valueCount);
    for (unsigned i = 0; i < c.valueCount; ++i)
        f.values[i] = LeGet32(c.values + 4 * i);
    f.render.SetCountExact(c.indexCount);
    for (unsigned i = 0; i < c.indexCount; ++i)
        f.render[i] = (uint16_t)LeGet16(c.indices + 2 * i);
    f.isStatic = (c.flags & CLOTH_STATIC) || c.lockCount == c.vertexCount;
    const unsigned softCount = c.softLocks && c.vertexCount > c.lockCount ? c.vertexCount - c.lockCount : 0;

    TArray<uint32_t> map;  // stored vertex to its place, for the soft locks; none for a static cloth
    if (!f.isStatic) {
        // Only triangles of three vertices are simulated.
        TArray<uint16_t> proper;
        if (const unsigned count = MeshReduceKeepProper(c.indexCount, f.render.Ptr(), &proper)) {
            MeshReduceAdjacency adjacency;
            MeshReduceBuildAdjacency(c.vertexSize, c.vertexCount, f.vertices.Ptr(), count, proper.Ptr(),
                                     WELD_TOLERANCE, &adjacency);
            TArray<uint16_t> locked;
            locked.SetCountExact(c.lockCount);
            for (unsigned v = 0; v < c.lockCount; ++v)
                locked[v] = (uint16_t)v;
            MeshReduceToCount(GR_FVF_TEXCOORDS(c.sets) | GR_FVF_POSITION, c.vertexCount, f.vertices.Ptr(), count,
                              proper.Ptr(), c.lockCount, locked.Ptr(), adjacency, count / 6, REDUCE_WEIGHT,
                              REDUCE_WEIGHT, &f.simulation);
        }
        Reorder(c, &f, &map);
        Bind(c, &f);
    }
    f.softWeights.SetCountExact(softCount);
    f.softWeights.ClearRange(0, softCount);
    for (unsigned i = 0; i < c.softLocks; ++i) {
        const uint8_t* r = c.softLockRecords + 3 * i;
        const uint32_t stored = LeGet16(r);
        if (stored >= c.vertexCount)
            return false;
        const uint32_t v = map.Count() ? map[stored] : stored;
        // Only free vertices carry a soft lock.
        if (v < c.lockCount || v - c.lockCount >= softCount)
            return false;
        f.softWeights[v - c.lockCount] = r[2] / 255.0f;
    }

    if (!GenerateEdges(c.vertexCount, c.vertexSize, f.vertices, f.render, c.lockCount, c.bend, &f.renderEdges,
                       &f.renderRests))
        return false;
    // A simulation mesh that reduction left empty, or that validation refuses, leaves the cloth static.
    if (!f.isStatic && f.simulation.Count()) {
        if (!GenerateEdges(f.simVertexCount, c.vertexSize, f.vertices, f.simulation, c.lockCount, c.bend,
                           &f.simEdges, &f.simRests))
            return false;
        if (!ClothValidate(f.simVertexCount, f.simulation.Count(), f.simulation.Ptr(), c.lockCount))
            MakeStatic(&f);
    } else {
        MakeStatic(&f);
    }

    // Edges come from an index count of 32 bits; the bloated counts hold 16.
    if (f.renderRests.Count() > 0xFFFF || f.simRests.Count() > 0xFFFF)
        return false;
    uint8_t head[FULL_HEAD_BYTES];
    LePut32(head, c.groups);
    LePut32(head + 4, c.refs);
    LePut32(head + 8, c.material);
    head[12] = (uint8_t)(c.flags | (f.isStatic ? CLOTH_STATIC : 0));
    memcpy(head + 13, c.value13, 4);
    head[17] = c.value17;
    head[18] = c.bend;
    head[19] = c.sets;
    LePut16(head + 20, c.vertexCount);
    LePut32(head + 22, c.indexCount);
    LePut32(head + 26, c.lockCount);
    LePut32(head + 30, c.attachments);
    LePut16(head + 34, softCount);
    LePut16(head + 36, f.renderRests.Count());
    LePut16(head + 38, f.simRests.Count());
    LePut16(head + 40, f.simVertexCount);
    LePut32(head + 42, f.simulation.Count());
    out->Append(head, FULL_HEAD_BYTES);
    out->Append(c.groupSizes, 4 * c.groups);
    out->Append(c.boneRefs, 4 * c.refs);
    for (uint32_t value : f.values)
        MdlAppendU32(out, value);
    out->AppendArray(f.vertices);
    AppendU16s(out, f.render);
    out->Append(c.attachmentRecords, ATTACHMENT_BYTES * c.attachments);
    AppendF32s(out, f.softWeights);
    AppendU16s(out, f.renderEdges);
    AppendF32s(out, f.renderRests);
    AppendU16s(out, f.simEdges);
    AppendF32s(out, f.simRests);
    AppendU16s(out, f.simulation);
    AppendF32s(out, f.barycentric);
    AppendU16s(out, f.barycentricIndices);
    return true;
}

}  // namespace

bool MdlDecompCloth(unsigned count, const uint8_t* data, const uint8_t* end, TArray<uint8_t>* out) {
    CMdlCursor cursor(data, end);
    // Each cloth takes at least its head: a count past the bytes fails before anything is sized by it.
    if ((uint64_t)count * STORED_HEAD_BYTES > cursor.Left())
        return false;
    for (unsigned i = 0; i < count; ++i) {
        StoredCloth cloth;
        if (!ReadStored(&cursor, &cloth) || !UnpackCloth(cloth, out))
            return false;
    }
    return cursor.AtEnd();
}
