/*
 * Welds vertices by position and finds, for each triangle side, the triangle that runs the same
 * side the other way. MeshReduceBuildAdjacency first feeds the vertices in order to CWelder, which
 * gives each a group number, then files the directed sides in two CSideTables, one keyed by group
 * number and one by raw index. The reversed sides are looked up in a second pass, since a
 * neighbour may come later in the index list. The hash tables link records held in vectors that
 * are sized up front and must not move.
 */
#include <cstring>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "engine/services/meshreduce/meshreduce.h"

namespace {

const unsigned NONE = 0xFFFFFFFF;

// Groups are filed by the sum of their coordinates in steps of ten times the
// tolerance, so a vertex finds its group in its own bucket or a neighbour.
struct WeldBucket {
    THashKeyVal<int> key;
    THashLink link;
    unsigned firstGroup;  // chained through WeldGroup::nextInBucket
};

struct WeldGroup {
    // Taken from the group's first vertex and left alone after that, so a chain of close vertices
    // cannot drag the group along: with tolerance 0.1, x values 0, 0.08 and 0.16 added in that
    // order give two groups, since 0.16 is measured from 0.
    float x, y, z;
    unsigned firstMember;  // chained through the member array, newest first
    unsigned memberCount;
    unsigned nextInBucket;
};

struct SideRecord {
    THashKeyVal<unsigned> key;  // (from << 16) | to
    THashLink link;
    int triangle;
};

int BucketOf(float x, float y, float z, float tolerance) {
    // Two points within the tolerance differ in x + y + z by at most sqrt(3) times the tolerance,
    // well under the bucket width of ten times, so one bucket to each side is enough to search.
    const double q = (double)((x + y + z) / (10 * tolerance));
    // Out-of-range sums (or a zero tolerance) share one bucket instead of an
    // undefined conversion.
    if (!(q > -9.2e18 && q < 9.2e18))
        return 0;
    // Truncates toward zero and keeps the low 32 bits. Distant sums that wrap onto one bucket
    // number only lengthen its chain, as Add still tests the distance.
    return (int)(uint32_t)(uint64_t)(int64_t)q;
}

class CWelder {
public:
    CWelder(unsigned vertexCount, float tolerance)
        : m_tolerance(tolerance), m_buckets(vertexCount), m_nextMember(vertexCount, NONE), m_groupOf(vertexCount) {
        m_groups.reserve(vertexCount);
        m_table.Init(&WeldBucket::link);
    }

    void Add(unsigned v, const float* p) {
        const int k = BucketOf(p[0], p[1], p[2], m_tolerance);
        // The first group found within the tolerance wins, not the nearest, so the order of the
        // vertices can decide the grouping.
        for (int b = k - 1; b <= k + 1; ++b) {
            const WeldBucket* bucket = m_table.Find(THashKeyVal<int>(b));
            for (unsigned g = bucket ? bucket->firstGroup : NONE; g != NONE; g = m_groups[g].nextInBucket) {
                WeldGroup& group = m_groups[g];
                const float dx = group.x - p[0], dy = group.y - p[1], dz = group.z - p[2];
                if (dx * dx + dy * dy + dz * dz <= m_tolerance * m_tolerance) {
                    m_nextMember[v] = group.firstMember;
                    group.firstMember = v;
                    ++group.memberCount;
                    m_groupOf[v] = g;
                    return;
                }
            }
        }
        WeldBucket* bucket = m_table.Find(THashKeyVal<int>(k));
        if (!bucket) {
            // Each vertex opens at most one bucket, so vertexCount entries are enough.
            bucket = &m_buckets[m_bucketCount++];
            bucket->key.SetValue(k);
            bucket->firstGroup = NONE;
            m_table.Insert(bucket);
        }
        const unsigned g = (unsigned)m_groups.size();
        m_groups.push_back({p[0], p[1], p[2], v, 1, NONE});
        // Later groups come after earlier ones in their bucket.
        unsigned* tail = &bucket->firstGroup;
        while (*tail != NONE)
            tail = &m_groups[*tail].nextInBucket;
        *tail = g;
        m_groupOf[v] = g;
    }

    unsigned GroupOf(unsigned v) const { return m_groupOf[v]; }

    void AppendShared(TArray<uint16_t>* out) const {
        for (const WeldGroup& group : m_groups) {
            if (group.memberCount < 2)
                continue;
            out->Add((uint16_t)group.memberCount);
            for (unsigned v = group.firstMember; v != NONE; v = m_nextMember[v])
                out->Add((uint16_t)v);
        }
    }

    ~CWelder() { m_table.Destroy(); }

private:
    float m_tolerance;
    std::vector<WeldBucket> m_buckets;  // sized once: the table links into it
    unsigned m_bucketCount = 0;
    std::vector<WeldGroup> m_groups;
    std::vector<unsigned> m_nextMember;
    std::vector<unsigned> m_groupOf;
    THashTable<WeldBucket, THashKeyVal<int>> m_table;
};

// Directed sides and the first triangle that has each.
class CSideTable {
public:
    explicit CSideTable(unsigned sideCount) : m_records(sideCount) { m_table.Init(&SideRecord::link); }
    ~CSideTable() { m_table.Destroy(); }

    // False when the side is already recorded.
    bool Record(unsigned from, unsigned to, int triangle) {
        // Both ends must be below 0x10000 to share the key; the vertex limit asserted in
        // MeshReduceBuildAdjacency ensures it for indices and group numbers alike. Side 1 to 2
        // gives 0x00010002, its reverse 0x00020001.
        const THashKeyVal<unsigned> key((from << 16) | to);
        if (m_table.Find(key))
            return false;
        SideRecord* record = &m_records[m_used++];
        record->key = key;
        record->triangle = triangle;
        m_table.Insert(record);
        return true;
    }

    int Find(unsigned from, unsigned to) const {
        const SideRecord* record = m_table.Find(THashKeyVal<unsigned>((from << 16) | to));
        return record ? record->triangle : -1;
    }

private:
    std::vector<SideRecord> m_records;
    unsigned m_used = 0;
    THashTable<SideRecord, THashKeyVal<unsigned>> m_table;
};

}  // namespace

int MeshReduceBuildAdjacency(unsigned vertexSize, unsigned vertexCount, const void* vertex, unsigned indexCount,
                             const uint16_t* index, float weldTolerance, MeshReduceAdjacency* result) {
    ASSERT(vertexSize >= 3 * sizeof(float));
    ASSERT(indexCount % 3 == 0);
    ASSERT(vertexCount && vertex);
    ASSERT(indexCount && index);
    ASSERT(result);
    ASSERT(vertexCount <= 0x10000);

    CWelder welder(vertexCount, weldTolerance);
    for (unsigned v = 0; v < vertexCount; ++v) {
        float p[3];
        memcpy(p, (const uint8_t*)vertex + (size_t)v * vertexSize, sizeof(p));
        welder.Add(v, p);
    }

    int repeated = 0;
    CSideTable byPosition(indexCount);
    CSideTable byIndex(indexCount);
    for (unsigned i = 0; i < indexCount; ++i) {
        const unsigned a = index[i];
        // The third corner wraps to the first of its own triangle: i = 5 pairs with 3.
        const unsigned b = index[i % 3 == 2 ? i - 2 : i + 1];
        ASSERT(a < vertexCount && b < vertexCount);
        if (!byPosition.Record(welder.GroupOf(a), welder.GroupOf(b), (int)(i / 3)))
            repeated = 1;
        // The result needs no check here: a side repeated by index is repeated by position too.
        byIndex.Record(a, b, (int)(i / 3));
    }

    result->neighboursByIndex.SetCount(indexCount);
    result->neighboursByPosition.SetCount(indexCount);
    for (unsigned i = 0; i < indexCount; ++i) {
        const unsigned a = index[i];
        const unsigned b = index[i % 3 == 2 ? i - 2 : i + 1];
        result->neighboursByPosition[i] = byPosition.Find(welder.GroupOf(b), welder.GroupOf(a));
        result->neighboursByIndex[i] = byIndex.Find(b, a);
    }
    result->sharedGroups.SetCount(0);
    welder.AppendShared(&result->sharedGroups);
    return repeated;
}
