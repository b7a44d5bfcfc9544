// The cameras of a frame: orthographic views of its frame and client
// rectangles for 2D drawing, and a perspective view of the client rectangle
// for frames that draw models.
#include <cmath>

#include "engine/frame/frmint.h"
#include "engine/gr/grxform.h"

namespace {

// A field of view asked for with FRAME_PROJECTION_4X3 spans this screen shape.
const float ASPECT_4X3 = 1.3333334f;

}  // namespace

// The corner moves to the nearest whole pixel so that texels meet pixels
// exactly; the size stays, so the picture does not stretch.
void FrameRectSetCamera(const Frame* frame, unsigned camera) {
    ASSERT(camera == FRAME_CAMERA_FRAME || camera == FRAME_CAMERA_CLIENT);
    const FrameRect& r = camera == FRAME_CAMERA_FRAME ? frame->m_rect.m_frame : frame->m_rect.m_client;
    FrameVec2 corner = FrameSnapPoint({r.x0, r.y0});
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformTranslate(GR_TRANSFORM_VIEW, {-corner.x, -corner.y, 0});
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    // An empty rectangle draws nothing, but its matrices must stay finite.
    float pixel = FrameGetPixelSize();
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, {0, 0, std::fmax(r.x1 - r.x0, pixel), std::fmax(r.y1 - r.y0, pixel)}, 1);
}

// Models built in frame-local units: the view is the identity and the
// projection takes the viewport, moved by the snapped corner, onto -1..1.
void FrameRectSetCameraIn(const Frame* frame, unsigned camera, const FrameRect& viewport) {
    ASSERT(camera == FRAME_CAMERA_FRAME || camera == FRAME_CAMERA_CLIENT);
    const FrameRect& r = camera == FRAME_CAMERA_FRAME ? frame->m_rect.m_frame : frame->m_rect.m_client;
    FrameVec2 corner = FrameSnapPoint({r.x0, r.y0});
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    float pixel = FrameGetPixelSize();
    GrTransformOrtho(GR_TRANSFORM_PROJECTION,
                     {viewport.x0 - corner.x, viewport.y0 - corner.y,
                      std::fmax(viewport.x1, viewport.x0 + pixel) - corner.x,
                      std::fmax(viewport.y1, viewport.y0 + pixel) - corner.y},
                     1);
}

void FrameRectSetProjection(const Frame* frame, float fov, float zFar, unsigned flags) {
    const FrameRect& c = frame->m_rect.m_client;
    float width = c.x1 - c.x0, height = c.y1 - c.y0;
    if (width <= 0 || height <= 0)
        return;
    unsigned type = GR_PERSPECTIVE_DIAGONAL;
    if (flags & FRAME_PROJECTION_4X3) {
        // The angle is the diagonal of a 4:3 screen: other shapes keep its height.
        fov = GrTransformConvertFov(fov, ASPECT_4X3, GR_PERSPECTIVE_DIAGONAL, GR_PERSPECTIVE_VERTICAL);
        type = GR_PERSPECTIVE_VERTICAL;
    }
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, fov, zFar, width / height, type);
}

void FrameSetProjection(FrameId frameId, float fov, float zFar, unsigned flags) {
    ASSERT_TEXT(fov > 0.0f, "fov > 0.0f");
    ASSERT_TEXT(zFar > 0.0f, "zFar > 0.0f");
    FrameRectSetProjection(FrameFromId(frameId), fov, zFar, flags);
}
