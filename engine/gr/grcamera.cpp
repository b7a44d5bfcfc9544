// Camera snapshots: the current projection and view frozen with their frustum,
// shared by the models drawn with them and recycled through a spare list;
// and the 4 x 4 forms the back-end reads.
#include <math.h>

#include "engine/gr/grdevicei.h"
#include "engine/gr/grxform.h"

namespace {

// The current snapshot is held by one reference of the cache's own. A spare one also keeps a count
// of 1, and its reference belongs to the list.
struct SnapshotCache {
    CGrCameraSnapshot* m_current = nullptr;
    TList<CGrCameraSnapshot> m_spareList{&CGrCameraSnapshot::m_spareLink};  // tail in, head out
};
SnapshotCache s_cache;

}  // namespace

// The current snapshot is handed out without comparing its matrices, so it has to be dropped
// before a changed view or projection can show up in a new one. Other holders keep the old
// snapshot as it was.
void IGrTransformDropCurrent() {
    if (CGrCameraSnapshot* current = s_cache.m_current) {
        s_cache.m_current = nullptr;
        GrTransformRelease(current);
    }
}

// Unprojects through the current transforms, not through the matrices in the snapshot, so it must
// run while the two are still the same. Points 1 to 4 are the far corners; with a perspective
// projection point 0 is the eye.
static void BuildFrustum(CGrCameraSnapshot* snap) {
    Coord3f* p = snap->m_points;
    // For an orthographic camera the first point is the centre of the near rectangle.
    static const Coord3f PROJECTED[5] = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (unsigned i = 0; i < 5; ++i)
        p[i] = IGrTransformUnproject(PROJECTED[i]);
    // Parallel sides do not meet in point 0, so each side plane takes a near corner as its third
    // point instead. Both branches give the same order: the sides at x = -1, y = -1, x = 1 and y =
    // 1, then the far plane.
    if (snap->m_projection.flags & GR_MATRIX_ORTHOGRAPHIC) {
        static const Coord3f NEAR[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        Coord3f q[4];
        for (unsigned i = 0; i < 4; ++i)
            q[i] = IGrTransformUnproject(NEAR[i]);
        GrPlaneFromPoints(snap->m_planes[0], p[1], p[4], q[3]);
        GrPlaneFromPoints(snap->m_planes[1], p[2], p[1], q[0]);
        GrPlaneFromPoints(snap->m_planes[2], p[3], p[2], q[1]);
        GrPlaneFromPoints(snap->m_planes[3], p[4], p[3], q[2]);
        GrPlaneFromPoints(snap->m_planes[4], p[3], p[4], p[1]);
    } else {
        static const unsigned TRIPLES[5][3] = {{1, 4, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {1, 2, 3}};
        for (unsigned i = 0; i < 5; ++i)
            GrPlaneFromPoints(snap->m_planes[i], p[TRIPLES[i][0]], p[TRIPLES[i][1]], p[TRIPLES[i][2]]);
    }
    const Coord3f nearCentre = IGrTransformUnproject({0, 0, 1.0f / 1024});
    // The mean of the four far corners is the centre of the far rectangle.
    const Coord3f farCentre = (p[1] + p[2] + p[3] + p[4]) * 0.25f;
    const Coord3f span = farCentre - nearCentre;
    snap->m_depthExtent = sqrtf(Dot(span, span));
}

static CGrCameraSnapshot* IGrTransformGetCurrent() {
    if (s_cache.m_current)
        return s_cache.m_current;
    ASSERT(IGrDeviceGetCount());
    CGrCameraSnapshot* snap = s_cache.m_spareList.Head();
    if (snap) {
        snap->m_spareLink.Unlink();
    } else {
        snap = new CGrCameraSnapshot;
        // A new snapshot starts without a reference and gets the cache's here; a spare one brings
        // its reference along, so both arrive at a count of 1.
        snap->AddRef();
    }
    s_cache.m_current = snap;
    ASSERT_TEXT(snap->GetRefCount() == 1, "m_current->GetRefCount() == 1");
    // Registering gives the snapshot the id by which DdiCameraGetMatrices finds it; the id lasts
    // until the snapshot is put among the spares.
    snap->Register(DDI_CAMERA_SNAPSHOT);
    snap->m_view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
    snap->m_projection = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    BuildFrustum(snap);
    return snap;
}

// No reference is added for the caller, who has to add one to keep the snapshot beyond the next
// drop.
CGrCameraSnapshot* GrTransformGetCurrent() {
    return IGrTransformGetCurrent();
}

void GrTransformRelease(CGrCameraSnapshot* snapshot) {
    if (snapshot->GetRefCount() != 1) {
        snapshot->Release();  // a concurrent last release destroys it
        return;
    }
    // The last holder: the spare list keeps the reference.
    snapshot->Unregister();
    // The occluders are cleared here because taking a spare snapshot resets only its matrices and
    // frustum.
    snapshot->m_occluders.Trunc(0);
    s_cache.m_spareList.Link(snapshot);
}

// Stores five planes for each quad in the current snapshot: the quad's own and one through each
// edge and the eye. The new set replaces the old one, and a count of 0 clears it. The normal comes
// from the first three corners, so a quad has to be flat.
void GrTransformSetOccluders(unsigned count, const Coord3f quads[][4]) {
    CGrCameraSnapshot* snap = IGrTransformGetCurrent();
    const Coord3f eye = GrMatrixInverseTransformPoint(snap->m_view, {0, 0, 0});
    snap->m_occluders.SetCount(5 * count);
    for (unsigned n = 0; n < count; ++n) {
        const Coord3f* q = quads[n];
        GrPlane* planes = &snap->m_occluders[5 * n];
        Coord3f normal = NormalizeFast(Cross(q[2] - q[1], q[0] - q[1]));
        // The eye is on the positive side of every plane of a quad.
        const float sign = Dot(eye - q[0], normal) < 0 ? -1.0f : 1.0f;
        normal = normal * sign;
        planes[0] = {{normal.x, normal.y, normal.z, -Dot(normal, q[0])}};
        for (unsigned i = 0; i < 4; ++i) {
            const Coord3f a = q[i], b = q[(i + 1) % 4];
            // Winding a quad the other way turns both the cross product and the sign, so the edge
            // planes come out the same for either winding.
            const Coord3f n = NormalizeFast(Cross(b - a, eye - a)) * sign;
            planes[1 + i] = {{n.x, n.y, n.z, -Dot(n, eye)}};
        }
    }
}

void GrTransformGetFrustum(const CGrCameraSnapshot* snapshot, const float (**planes)[4], const Coord3f** points) {
    *planes = snapshot->m_planes;
    *points = snapshot->m_points;
}

const GrMatrix* GrTransformGetViewMatrix(const CGrCameraSnapshot* snapshot) {
    return &snapshot->m_view;
}

// Hands out pointers into the snapshot, which must stay held while they are used. The occluder
// count is in planes: two quads give 10.
void IGrTransformGetCullInfo(const CGrCameraSnapshot* snapshot, GrCullInfo* info) {
    info->id = snapshot->GetId();
    info->planes = snapshot->m_planes;
    info->depthExtent = snapshot->m_depthExtent;
    info->occluderPlanes = snapshot->m_occluders.Count();
    info->occluders = (const float(*)[4])snapshot->m_occluders.Ptr();
}

void IGrTransformShutdown() {
    // Dropping the current snapshot first puts it on the spare list if nobody else holds it, so
    // the loop below releases it too.
    IGrTransformDropCurrent();
    while (CGrCameraSnapshot* curr = s_cache.m_spareList.Head()) {
        ASSERT(curr->GetId() == DDI_INVALID_ID);
        ASSERT(curr->GetType() == DDI_IDS);
        ASSERT(curr->GetRefCount() == 1);
        // The last release must also take the snapshot off the list, or Head would return it
        // again; the assertion after it checks this.
        curr->Release();
        ASSERT_TEXT(curr != s_cache.m_spareList.Head(), "curr != m_spareList.Head()");
    }
}

// Transposes the 3 x 4 matrix for row vectors: the translation in column 3 moves to row 3, and the
// new last column is 0, 0, 0, 1.
void GrMatrixTo4x4(const GrMatrix& matrix, float out[4][4]) {
    for (unsigned j = 0; j < 4; ++j) {
        for (unsigned i = 0; i < 3; ++i)
            out[j][i] = matrix.m[i][j];
        out[j][3] = j == 3 ? 1.0f : 0.0f;
    }
}

void GrProjectionPerspective4x4(const GrMatrix& projection, float m[4][4]) {
    // Depth z / w runs from 0 at w' = 1/1024 to 1 at w' = 1.
    const float DEPTH_SCALE = 1049601.0f / 1048576;
    for (unsigned k = 0; k < 4; ++k) {
        m[k][0] = projection.m[0][k];
        m[k][1] = projection.m[1][k];
        m[k][3] = projection.m[2][k];
        // The third row supplies both w and depth. The scale is 1 + 1/1024 + 1/1048576, which
        // times 1023/1024 comes to 1 but for a tiny remainder, so w = 1 lands on the far depth.
        m[k][2] = (projection.m[2][k] - (k == 3 ? 1.0f / 1024 : 0.0f)) * DEPTH_SCALE;
    }
    if (m[2][3] != 1) {
        ASSERT(m[2][3]);
        // Scaling the whole matrix leaves the projected points alone, as x, y, z and w grow
        // together. The factor is taken before the loop, which also changes m[2][3].
        const float inv = 1 / m[2][3];
        for (unsigned i = 0; i < 4; ++i)
            for (unsigned j = 0; j < 4; ++j)
                m[i][j] *= inv;
        // The product with the reciprocal can miss 1 by a rounding error, and the assertion below
        // compares exactly.
        m[2][3] = 1;
    }
    ASSERT(m[0][3] == 0);
    ASSERT(m[1][3] == 0);
    ASSERT(m[2][3] == 1);
    ASSERT(m[3][3] == 0);
}

void GrProjectionOrtho4x4(const GrMatrix& projection, float out[4][4]) {
    GrMatrixTo4x4(projection, out);
}

// The id must belong to a registered snapshot, not a spare one. The eye is the origin of view
// space carried back through the view matrix.
void DdiCameraGetMatrices(int snapshotId, float view[4][4], float projection[4][4], float eye[3]) {
    const CGrCameraSnapshot* snap = GrIdGet<CGrCameraSnapshot>(DDI_CAMERA_SNAPSHOT, snapshotId);
    GrMatrixTo4x4(snap->m_view, view);
    if (snap->m_projection.flags & GR_MATRIX_ORTHOGRAPHIC)
        GrProjectionOrtho4x4(snap->m_projection, projection);
    else
        GrProjectionPerspective4x4(snap->m_projection, projection);
    const Coord3f e = GrMatrixInverseTransformPoint(snap->m_view, {0, 0, 0});
    eye[0] = e.x;
    eye[1] = e.y;
    eye[2] = e.z;
}
