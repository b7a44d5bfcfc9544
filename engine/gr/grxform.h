// Transform stacks and camera snapshots. Five process-wide stacks, used on
// the game thread, place everything drawn: projection, view, world and two
// texture-coordinate sets. Projection and view are frozen into a shared,
// reference-counted camera snapshot with its frustum, which models carry and
// the back-end looks up by DDI id.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmatrix.h"

enum EGrTransform : unsigned {
    GR_TRANSFORM_PROJECTION = 0,  // with a companion inverse stack
    GR_TRANSFORM_VIEW = 1,        // world to eye
    GR_TRANSFORM_WORLD = 2,
    GR_TRANSFORM_TEXTURE = 3,
    GR_TRANSFORM_TEXTURE2 = 4,
    GR_TRANSFORMS = 5,
};

// What a field-of-view angle spans.
enum EGrPerspectiveType : unsigned {
    GR_PERSPECTIVE_DIAGONAL = 0,
    GR_PERSPECTIVE_HORIZONTAL = 1,
    GR_PERSPECTIVE_VERTICAL = 2,
};

// x0, y0, x1, y1.
struct GrRect {
    float x0, y0, x1, y1;
};

struct GrPlane {
    float v[4];  // normal and d; positive is outside
};

class CGrCameraSnapshot : public CGrIdObject {
public:
    CGrCameraSnapshot() : m_depthExtent(0), m_view{}, m_projection{}, m_planes{}, m_points{}, m_occluders(16) {}

    int GetRefCount() const { return RefCount(); }

    float m_depthExtent;  // from the centre of the near rectangle to that of the far one
    GrMatrix m_view;
    GrMatrix m_projection;
    float m_planes[5][4];    // left, bottom, right, top, far; no near plane
    Coord3f m_points[5];     // the eye, then the far corners (-1,-1), (1,-1), (1,1), (-1,1)
    TArray<GrPlane> m_occluders;  // five per occluder quad
    TLink m_spareLink;
};

// Stack operations. Multiplying by R means current = current x R.
void GrTransformMultiply(unsigned transform, const float row0[4], const float row1[4], const float row2[4]);
void GrTransformIdentity(unsigned transform);
void GrTransformLoad(unsigned transform, const GrMatrix& matrix);
const GrMatrix* GrTransformGetMatrix(unsigned transform);
const unsigned GR_TRANSFORM_PUSH_LEVELS = 30;  // the depth of the push stack
void GrTransformPush(unsigned transform);
void GrTransformPop(unsigned transform, unsigned popCount);
void GrTransformPopPush(unsigned transform, unsigned popCount);
void GrTransformTranslate(unsigned transform, Coord3f p);
void GrTransformScale(unsigned transform, Coord3f scale);
void GrTransformScaleUniform(unsigned transform, float scale);
void GrTransformScaleTranslate(unsigned transform, Coord3f scale, Coord3f p);
void GrTransformRotate(unsigned transform, float angle, Coord3f axis);
void GrTransformLookAt(unsigned transform, Coord3f eye, Coord3f target, Coord3f up);
void GrTransformPerspective(unsigned transform, const GrRect& rect, float distance);
void GrTransformPerspectiveFov(unsigned transform, float fov, float distance, float aspect, unsigned type);
void GrTransformPerspectiveScreen(unsigned transform, float fov, float distance, unsigned type);
float GrTransformConvertFov(float angle, float aspect, unsigned fromType, unsigned toType);
void GrTransformOrtho(unsigned transform, const GrRect& rect, float depth);
void GrTransformRemap(unsigned transform, const GrRect& source, const GrRect& target, const float offset[2],
                      const float scale[2], bool homogeneous);
// current = inverse(current) x the matrix saved by the innermost push, consuming that level.
void GrTransformMultiplyInverse(unsigned transform);
void GrTransformMultiplyInverseView(unsigned transform);
void GrTransformStrip(unsigned transform, unsigned strip);
void GrTransformPoints(unsigned transform, bool inverse, unsigned count, Coord3f points[]);
void GrTransformVectors(unsigned transform, bool inverse, unsigned count, Coord3f vectors[]);
// By the perspective 4 x 4 form of the current projection.
void GrTransformPlanes(unsigned count, float planes[][4]);
// The world point under projected x, y (-1..1) on the near plane, or on the far one.
Coord3f GrTransformUnproject(float x, float y, bool farPlane);
Coord3f GrTransformScreenToRay(float x, float y);
void GrTransformGetProjectionScale(float out[2]);

// Snapshots. The cache keeps the current one; a caller that keeps it adds a reference.
CGrCameraSnapshot* GrTransformGetCurrent();
void GrTransformRelease(CGrCameraSnapshot* snapshot);
// quads are four points each; 0 removes every occluder.
void GrTransformSetOccluders(unsigned count, const Coord3f quads[][4]);
void GrTransformGetFrustum(const CGrCameraSnapshot* snapshot, const float (**planes)[4], const Coord3f** points);
const GrMatrix* GrTransformGetViewMatrix(const CGrCameraSnapshot* snapshot);
struct GrCullInfo {
    int id;
    const float (*planes)[4];
    float depthExtent;
    unsigned occluderPlanes;
    const float (*occluders)[4];
};
void IGrTransformGetCullInfo(const CGrCameraSnapshot* snapshot, GrCullInfo* info);
// The last device is gone: the snapshot cache and its spare list are emptied.
void IGrTransformShutdown();

// Row-vector 4 x 4 forms for the back-end.
void GrMatrixTo4x4(const GrMatrix& matrix, float out[4][4]);
void GrProjectionPerspective4x4(const GrMatrix& projection, float out[4][4]);
void GrProjectionOrtho4x4(const GrMatrix& projection, float out[4][4]);
// Service of the back-end: a snapshot's view and projection as 4 x 4 matrices, and its eye.
void DdiCameraGetMatrices(int snapshotId, float view[4][4], float projection[4][4], float eye[3]);

// For the snapshot module: the world point of a projected one, through the
// inverse projection and the inverse view; and the cache's snapshot dropped.
Coord3f IGrTransformUnproject(Coord3f projected);
void IGrTransformDropCurrent();
