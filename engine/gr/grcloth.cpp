// Cloth: creation from a mesh, constraints, colliders, soft lock, the
// levels of detail and the dynaset counts.
#include "engine/gr/grcloth.h"

#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grvwrite.h"

namespace {

// One switch for every cloth. While it is off the count queries give 0 and IGrClothStep returns
// before touching the timer, so a cloth later goes on from the state it stopped in.
bool s_enabled = true;

// An empty list passes, since there is no index to break the limit.
bool IndicesBelow(unsigned count, const uint16_t indices[], unsigned limit) {
    for (unsigned i = 0; i < count; ++i)
        if (indices[i] >= limit)
            return false;
    return true;
}

// The level's mesh and its first positions; the back side, reversed, runs
// over a second copy of the vertices.
void FillLevel(CGrCloth* cloth, unsigned level, unsigned vertexCount, unsigned stride, const void* vertexData,
               unsigned indexCount, const uint16_t indices[]) {
    // m_twoSided and m_numLockedVerts must be set before this runs, because both decide what is
    // stored for the level.
    ClothControlPoints& cps = cloth->m_cps[level];
    cloth->m_lodVertexCount[level] = vertexCount;
    TArray<uint16_t>& ib = cloth->m_ib[level];
    ib.SetCount(0);
    for (unsigned i = 0; i < indexCount; ++i)
        ib.Add(indices[i]);
    // With 4 vertices, front triangle (0, 1, 2) gets the back triangle (6, 5, 4). The front
    // indices fill the first half of the buffer, and UpdateNormals relies on that split.
    if (cloth->m_twoSided)
        for (unsigned i = 0; i + 2 < indexCount; i += 3)
            for (unsigned k = 3; k-- > 0;)
                ib.Add((uint16_t)(indices[i + k] + vertexCount));
    cps.positions.SetCountExact(vertexCount);
    // Only the leading position of each vertex is read, so the same loop takes the caller's
    // interleaved vertices for level 0 and tightly packed positions for level 1.
    for (unsigned i = 0; i < vertexCount; ++i)
        memcpy(&cps.positions[i], (const uint8_t*)vertexData + (size_t)i * stride, sizeof(Coord3f));
    // The Verlet step reads velocity as the difference of the two arrays, so equal arrays start
    // the cloth at rest.
    cps.previous = cps.positions;
    // The locked vertices are the first ones of the mesh. Their places are kept here in mesh
    // space, and each step poses them with the bones into lockedTargets.
    cps.lockedRest.SetCount(0);
    for (unsigned i = 0; i < cloth->m_numLockedVerts; ++i)
        cps.lockedRest.Add(cps.positions[i]);
    cps.lockedTargets.SetCount(cloth->m_numLockedVerts);
}

// Both ends are inclusive, and lo above hi is an empty range. IGrClothRelax lets each constraint
// see the moves of those before it, so the order made here affects the simulated shape.
void SortConstraints(TArray<ClothConstraint>* constraints, int lo, int hi) {
    // Quicksort about the middle element, by first index then second.
    auto less = [](const ClothConstraint& a, const ClothConstraint& b) {
        return a.index[0] != b.index[0] ? a.index[0] < b.index[0] : a.index[1] < b.index[1];
    };
    ClothConstraint* c = constraints->Ptr();
    while (lo < hi) {
        // The pivot is a copy because the swaps below can move the element it came from.
        const ClothConstraint pivot = c[lo + (hi - lo) / 2];
        int i = lo, j = hi;
        // The scans need no bounds checks: the pivot's value, or an element already swapped
        // across, stops each of them inside the range.
        while (i <= j) {
            while (less(c[i], pivot))
                ++i;
            while (less(pivot, c[j]))
                --j;
            if (i <= j)
                std::swap(c[i++], c[j--]);
        }
        // The smaller side by recursion keeps the depth logarithmic.
        if (j - lo < hi - i) {
            SortConstraints(constraints, lo, j);
            lo = i;
        } else {
            SortConstraints(constraints, i, hi);
            hi = j;
        }
    }
}

}  // namespace

CGrCloth* IGrClothFromHandle(HGrCloth cloth) {
    // The cast catches a handle to another kind of dynaset, which would otherwise be used as a
    // cloth.
    CGrCloth* ptr = dynamic_cast<CGrCloth*>(IGrDynasetFromHandle(HandleToRec(cloth)));
    ASSERT(ptr);
    return ptr;
}

HGrCloth GrClothCreate(unsigned texSets, unsigned vertexCount, const void* vertexData, unsigned indexCount,
                       const uint16_t indices[], unsigned lockedCount, const uint32_t vertexTransforms[],
                       const GrGeosetGroups& groups, uint32_t flags) {
    ASSERT_TEXT(PropIsInteractive(), "PropIsInteractive()");
    // A mesh without groups counts as having one, so transform index 0 is still valid.
    const unsigned groupCount = groups.groupCount ? groups.groupCount : 1;
    // Soft lock pulls free vertices toward their skinned place too, so then each vertex needs a
    // transform. At least one is required, because the step takes the bone of vertex 0 as the
    // root.
    const unsigned transformed = (flags & CLOTH_FLAG_SOFT_LOCK) ? vertexCount : lockedCount;
    const char* fault = nullptr;
    // The first failing test names the fault, and later tests lean on earlier ones. Two-sided
    // cloth stops at 32768 vertices because the back copy reaches index 2 * 32768 - 1 = 65535, the
    // last a 16-bit index can hold.
    if (texSets < 1 || texSets > GR_VWRITE_MAX_TEXSETS)
        fault = "texture set count";
    else if (lockedCount > vertexCount || !transformed)
        fault = "no root vertex";
    else if (vertexCount > ((flags & CLOTH_FLAG_TWO_SIDED) ? 32768u : 65536u))
        fault = "vertex count";
    else if (indexCount % 3 || !IndicesBelow(indexCount, indices, vertexCount))
        fault = "indices";
    else if (vertexTransforms)
        for (unsigned i = 0; i < transformed && !fault; ++i)
            if (vertexTransforms[i] >= groupCount)
                fault = "transform index";
    // All checks come before the allocation, so a refused mesh leaves nothing to free.
    if (fault) {
        LogPrintf(LOG_ERROR, "Cloth not created: bad %s.", fault);
        return nullptr;
    }

    CGrCloth* cloth = new CGrCloth;
    IGrDynasetInitGrouped(cloth, groups);
    cloth->m_twoSided = flags & CLOTH_FLAG_TWO_SIDED;
    cloth->m_flags = flags;
    cloth->m_fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(texSets);
    cloth->m_vertexSize = GrFvfGetVertexSize(cloth->m_fvf);
    cloth->m_texSets = texSets;
    cloth->m_numLockedVerts = lockedCount;
    GrMatrixIdentity(&cloth->m_root);
    GrMatrixIdentity(&cloth->m_rootPrev);

    // Input vertices carry a position and texture coordinates but no normal, so this differs from
    // the output size in m_vertexSize. Two sets give 12 + 16 = 28 bytes, with the coordinates
    // starting at byte 12.
    const unsigned stride = 12 + 8 * texSets;
    FillLevel(cloth, 0, vertexCount, stride, vertexData, indexCount, indices);
    cloth->m_texCoords.SetCountExact(2 * texSets * vertexCount);
    for (unsigned i = 0; i < vertexCount; ++i)
        memcpy(&cloth->m_texCoords[2 * texSets * i], (const uint8_t*)vertexData + (size_t)i * stride + 12, 8 * texSets);
    // This copy stays in mesh space while the simulated positions move away. Drawing skins locked
    // and soft-locked vertices from it.
    cloth->m_restPositions = cloth->m_cps[0].positions;
    cloth->m_normals.SetCountExact(vertexCount);
    cloth->m_normalsPrev.SetCountExact(vertexCount);
    std::fill(cloth->m_normals.begin(), cloth->m_normals.end(), Coord3f{});
    std::fill(cloth->m_normalsPrev.begin(), cloth->m_normalsPrev.end(), Coord3f{});
    cloth->m_vertGroups.SetCountExact(transformed);
    // Without a transform list every vertex follows group 0.
    for (unsigned i = 0; i < transformed; ++i)
        cloth->m_vertGroups[i] = vertexTransforms ? vertexTransforms[i] : 0;
    return HandleFromRec<HGrCloth>(HandleCreate(cloth, "HGrCloth", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr));
}

void GrClothClose(HGrCloth cloth) {
    HandleClose(HandleToRec(cloth));
}

void GrClothSetConstraints(HGrCloth cloth, unsigned level, unsigned count, const uint16_t pairs[][2],
                           const float restLengths[]) {
    CGrCloth* ptr = IGrClothFromHandle(cloth);
    ASSERT(level < CLOTH_LODS);
    ClothControlPoints& cps = ptr->m_cps[level];
    const unsigned positionCount = cps.GetPositionCount();
    // The new list replaces the level's earlier one; the other level keeps its own.
    cps.constraints.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        ClothConstraint* curr = &cps.constraints[i];
        *curr = {{pairs[i][0], pairs[i][1]}, restLengths[i]};
        ASSERT_TEXT(curr->index[0] < positionCount, "curr->index[0] < m_count");
        ASSERT_TEXT(curr->index[1] < positionCount, "curr->index[1] < m_count");
    }
    // A count of 0 passes hi = -1, which the sort treats as empty.
    SortConstraints(&cps.constraints, 0, (int)count - 1);
}

void GrClothAddCollider(HGrCloth cloth, uint32_t type, uint32_t transformIndex, Coord3f point, Coord3f vector,
                        float radius) {
    CGrCloth* ptr = IGrClothFromHandle(cloth);
    // The step indexes the bones by transformIndex and checks only that they cover the groups, so
    // a bad index has to be stopped here. The type test relies on the sphere having the highest
    // value.
    if (type > CLOTH_COLLIDER_SPHERE || transformIndex >= ptr->m_groupCount) {
        LogPrintf(LOG_ERROR, "Cloth collider ignored: type %u, transform %u.", type, transformIndex);
        return;
    }
    ptr->m_colliders.Add({type, transformIndex, point, vector, radius});
}

void GrClothSetFreePositions(HGrCloth cloth, unsigned count, const float weights[]) {
    CGrCloth* ptr = IGrClothFromHandle(cloth);
    // Locked vertices have no weight: with 10 vertices and 3 locked, 7 weights are expected, and
    // the first belongs to vertex 3.
    ASSERT_TEXT(count == ptr->m_cps[0].GetPositionCount() - ptr->m_numLockedVerts,
                "count == m_cps[0].GetPositionCount() - m_numLockedVerts");
    ptr->m_softLock.SetCountExact(count);
    if (count)
        memcpy(ptr->m_softLock.Ptr(), weights, count * sizeof(float));
    // Drawing then needs a transform index for each vertex, which GrClothCreate stores only when
    // it was given the soft lock flag itself.
    ptr->m_flags |= CLOTH_FLAG_SOFT_LOCK;
}

void GrClothSetReducedLod(HGrCloth cloth, unsigned vertexCount, unsigned indexCount, const uint16_t indices[],
                          const float weights[][3], const uint16_t sources[][3]) {
    CGrCloth* ptr = IGrClothFromHandle(cloth);
    const unsigned full = ptr->m_cps[0].GetPositionCount();
    // Level 1 keeps the first vertexCount vertices under their old numbers, so locked vertices,
    // transforms, weights and texture coordinates are shared by both levels. Call this before the
    // first step, while level 0 still holds mesh positions.
    ASSERT_TEXT(vertexCount >= ptr->m_numLockedVerts, "vertexCount >= m_numLockedVerts");
    ASSERT_TEXT(vertexCount <= full, "vertexCount <= m_cps[0].GetPositionCount()");
    ASSERT_TEXT(ptr->m_numLodLevels == 1, "m_numLodLevels == 1");
    // Dropped vertices may be rebuilt only from kept ones, as those alone have positions while
    // level 1 is active.
    if (indexCount % 3 || !IndicesBelow(indexCount, indices, vertexCount) ||
        !IndicesBelow(3 * (full - vertexCount), &sources[0][0], vertexCount)) {
        LogPrintf(LOG_ERROR, "Cloth level of detail ignored: bad indices.");
        return;
    }
    const TArray<Coord3f> kept = ptr->m_cps[0].positions;
    FillLevel(ptr, 1, vertexCount, sizeof(Coord3f), kept.Ptr(), indexCount, indices);
    ptr->m_reduced.SetCount(0);
    // Entry i describes vertex vertexCount + i of the full mesh.
    for (unsigned i = 0; i < full - vertexCount; ++i)
        ptr->m_reduced.Add(
            {{weights[i][0], weights[i][1], weights[i][2]}, {sources[i][0], sources[i][1], sources[i][2]}});
    ptr->m_numLodLevels = 2;
}

void GrClothSetLod(HGrCloth cloth, unsigned level) {
    CGrCloth* ptr = IGrClothFromHandle(cloth);
    // A level that was not supplied falls back to the highest one present.
    const unsigned newLod = std::min(level, ptr->m_numLodLevels - 1);
    if (newLod == ptr->m_lodLevel)
        return;
    if (newLod < ptr->m_lodLevel)
        ASSERT_TEXT(newLod == 0 && ptr->m_lodLevel == 1, "newLod == 0 && m_lodLevel == 1");
    const ClothControlPoints& from = ptr->m_cps[ptr->m_lodLevel];
    ClothControlPoints& to = ptr->m_cps[newLod];
    const unsigned count = ptr->m_lodVertexCount[newLod];
    // OutputVertices wants exactly one normal per vertex of the level. Vertices that come back get
    // zero normals until the next step computes them.
    for (TArray<Coord3f>* normals : {&ptr->m_normals, &ptr->m_normalsPrev}) {
        const unsigned old = normals->Count();
        normals->SetCount(count);
        for (unsigned i = old; i < count; ++i)
            (*normals)[i] = {};
    }
    // With 10 vertices of which 6 are kept, either direction copies 6. Copying the previous
    // positions as well carries the velocity over.
    const unsigned common = std::min(count, ptr->m_lodVertexCount[ptr->m_lodLevel]);
    memcpy(to.positions.Ptr(), from.positions.Ptr(), common * sizeof(Coord3f));
    memcpy(to.previous.Ptr(), from.previous.Ptr(), common * sizeof(Coord3f));
    if (newLod == 0) {
        const unsigned kept = ptr->m_lodVertexCount[1];
        // In that example vertices 6 to 9 are blended from entries 0 to 3. Both arrays get the
        // same point, so rebuilt vertices start without velocity.
        for (unsigned i = kept; i < count; ++i) {
            const ClothReducedVertex& r = ptr->m_reduced[i - kept];
            const Coord3f* p = from.positions.Ptr();
            const Coord3f q = p[r.index[0]] * r.weight[0] + p[r.index[1]] * r.weight[1] + p[r.index[2]] * r.weight[2];
            to.positions[i] = q;
            to.previous[i] = q;
        }
    }
    ptr->m_lodLevel = newLod;
}

void GrClothSetEnabled(int enabled) {
    s_enabled = enabled != 0;
}

bool IGrClothEnabled() {
    return s_enabled;
}

unsigned CGrCloth::GetIndexCount() const {
    // The index buffer already holds the back side, so it needs no doubling here, unlike the
    // vertex count.
    return s_enabled ? m_ib[m_lodLevel].Count() : 0;
}

unsigned CGrCloth::GetVertexCount() const {
    if (!s_enabled)
        return 0;
    return m_lodVertexCount[m_lodLevel] * (m_twoSided ? 2 : 1);
}
