// Cloth drawing: the state between the last two steps, carried along by the
// model's current matrices, written through the vertex writers.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grvwrite.h"

namespace {

// Shared by every cloth; drawing happens on the game thread only.
TArray<Coord3f> s_positions;
TArray<Coord3f> s_normals;

// An s of 0 gives a and 1 gives b.
Coord3f Lerp(Coord3f a, Coord3f b, float s) {
    return a + (b - a) * s;
}

// Elements are blended one by one, so the result between two rotations need not be a pure
// rotation. A flag set in either matrix is kept.
GrMatrix LerpMatrix(const GrMatrix& a, const GrMatrix& b, float s) {
    GrMatrix out;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 4; ++j)
            out.m[i][j] = a.m[i][j] + (b.m[i][j] - a.m[i][j]) * s;
    out.flags = a.flags | b.flags;
    return out;
}

}  // namespace

// Locked vertices are skinned straight from the current matrices and skip the simulated state, so
// they stay on the bones in each frame, not just at steps.
void CGrCloth::OutputVertices(unsigned vertexCount, void* vertices, uint32_t vertexFvf, unsigned indexCount,
                              uint16_t* indices, const GrMatrix matrices[], const CGrCameraSnapshot*,
                              uint32_t* preTransformed, uint32_t) {
    const unsigned verts = m_lodVertexCount[m_lodLevel];
    const ClothControlPoints& cps = m_cps[m_lodLevel];
    ASSERT_TEXT(vertexFvf == m_fvf, "vertexFvf == m_fvf");
    ASSERT_TEXT(indexCount == m_ib[m_lodLevel].Count(), "indexCount == m_ib[m_lodLevel].Count()");
    ASSERT_TEXT(verts <= m_restPositions.Count(), "verts <= m_restPositions.Count()");
    ASSERT_TEXT(verts == m_normals.Count() && verts == m_normalsPrev.Count(),
                "verts == m_normals.Count() && verts == m_normalsPrev.Count()");
    ASSERT(vertexCount == verts * (m_twoSided ? 2 : 1));
    *preTransformed = 1;

    // The timer counts down to the next step, so s runs from 0 just after a step to 1 when the
    // next is due. With a third of the step left, s is about 0.67. The picture thus trails the
    // simulation by up to one step.
    const float s = 1 - m_timer / CLOTH_STEP;
    GrMatrix inverse = LerpMatrix(m_rootPrev, m_root, s);
    GrMatrixInvert(&inverse);
    // Takes out the root the simulated points were moved with, blended by the same s, and applies
    // the current matrix instead, so the cloth rides along between steps.
    const GrMatrix c = GrMatrixMultiply(matrices[0], inverse);

    s_positions.SetCount(verts);
    s_normals.SetCount(verts);
    const bool soft = m_flags & CLOTH_FLAG_SOFT_LOCK;
    if (soft) {
        ASSERT_TEXT(m_vertGroups.Count() >= verts, "m_vertGroups.Count() >= verts");
        // The weights are counted against level 0 even when level 1 is drawn, which uses only the
        // leading ones.
        ASSERT_TEXT(m_softLock.Count() == m_cps[0].GetPositionCount() - m_numLockedVerts,
                    "m_softLock.Count() == m_cps[0].GetPositionCount() - m_numLockedVerts");
    }
    for (unsigned i = 0; i < verts; ++i) {
        if (i < m_numLockedVerts) {
            s_positions[i] = GrMatrixTransformPoint(matrices[m_vertGroups[i]], m_restPositions[i]);
            continue;
        }
        Coord3f x = GrMatrixTransformPoint(c, Lerp(cps.previous[i], cps.positions[i], s));
        if (soft) {
            const Coord3f skinned = GrMatrixTransformPoint(matrices[m_vertGroups[i]], m_restPositions[i]);
            // Weight 0 leaves the simulated point, 1 puts it on the skinned place, and 0.25 moves
            // it a quarter of the way.
            x = x + (skinned - x) * m_softLock[i - m_numLockedVerts];
        }
        s_positions[i] = x;
    }
    for (unsigned i = 0; i < verts; ++i) {
        // On level 1 the latest normals are used without blending.
        const Coord3f n = m_lodLevel == 0 ? Lerp(m_normalsPrev[i], m_normals[i], s) : m_normals[i];
        s_normals[i] = GrMatrixTransformVector(c, n);
    }

    const FGrVertexWrite output = GrVertexWriterFind(m_texSets, false);
    ASSERT_TEXT(output, "output");
    output(vertices, &s_positions[0].x, &s_normals[0].x, m_texCoords.Ptr(), verts);
    if (m_twoSided) {
        const FGrVertexWrite back = GrVertexWriterFind(m_texSets, true);
        ASSERT_TEXT(back, "output");
        // The back copy starts right after the front vertices, where the indices raised by the
        // level's vertex count point.
        back((uint8_t*)vertices + (size_t)verts * m_vertexSize, &s_positions[0].x, &s_normals[0].x, m_texCoords.Ptr(),
             verts);
    }
    if (indexCount)
        memcpy(indices, m_ib[m_lodLevel].Ptr(), indexCount * sizeof(uint16_t));
}
