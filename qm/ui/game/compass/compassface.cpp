// The compass face: three layers over the square, the middle one turning
// with the compass.
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

// Draws the dial as one quad with three texture layers, so turning it means changing a texture
// transform and not the geometry. Creation builds the model and fixes the outer layers' transform;
// each render then sets the middle layer's transform and places the quad. When the frames are not
// initialized the record has no model, and the later calls skip the drawing work.
const unsigned FACE_FILES[3] = {143016, 143015, 143017};
const int FACE_OPS[3] = {GR_TEXOP_BLEND_ALPHA, GR_TEXOP_BLEND_ALPHA, 14};
const uint32_t FACE_LAYER_FLAGS[3] = {0x980, 0x980, 0x100980};
// Index into the model's two texture transforms, by layer: 0 is rewritten on each render, 1 is set
// once at creation.
const int FACE_TRANSFORMS[3] = {1, 0, 1};
const unsigned FACE_SORT = 15, FACE_LAYER = 5;

// Texture coordinates -1..1 to 0..1 with v reversed, turned by d.
void FaceTransform(unsigned stack, CompassVec d) {
    GrTransformIdentity(stack);
    // For d = (0, 1) the corner (1, 1) is halved to (0.5, 0.5), then v is negated and 0.5 added,
    // giving (1, 0). d must have length 1, or the image would be scaled too.
    const float r0[4] = {d.y, d.x, 0, 0.5f}, r1[4] = {d.x, -d.y, 0, 0.5f}, r2[4] = {0, 0, 1, 0};
    GrTransformMultiply(stack, r0, r1, r2);
    GrTransformScaleUniform(stack, 0.5f);
}

}  // namespace

CompassFace* CompassFaceCreate(const CompassRect& rect) {
    CompassFace* face = new CompassFace{rect, nullptr};
    if (!FrameIsInitialized())
        return face;
    HGrTexture textures[3];
    for (unsigned i = 0; i < 3; ++i)
        textures[i] = GrTextureCreateFromFile(UiArtPath(FACE_FILES[i]).path, 0x10);
    HGrMaterial material = GrMaterialCreate(3, textures, FACE_OPS, FACE_LAYER_FLAGS, nullptr, FACE_TRANSFORMS, 0x3E0, FACE_SORT);
    for (HGrTexture t : textures)
        if (t)
            HandleClose(HandleToRec(t));
    // A unit square, so that CompassPlace can use the side of the rect as its scale.
    const float unit[4] = {0, 0, 1, 1};
    face->face = GrBuildQuadModel(unit, 0, GR_BUILD_TEX_SIGNED, material);
    GrMaterialClose(material);
    if (face->face) {
        GrModelSetRenderPass(face->face, COMPASS_RENDER_PASS);
        FaceTransform(GR_TRANSFORM_TEXTURE, {0, 1});  // transform 1, fixed: the outer layers
        GrModelSetTextureTransform(face->face, 1);
    }
    return face;
}

void CompassFaceDestroy(CompassFace* face) {
    if (face->face)
        GrModelClose(face->face);
    delete face;
}

void CompassFaceRender(CompassFace* face, CompassVec d) {
    const CompassRect& r = face->rect;
    if (face->face) {
        FaceTransform(GR_TRANSFORM_TEXTURE, d);
        GrModelSetTextureTransform(face->face, 0);
        CompassPlace(face->face, r.x0, r.y0, r.x1 - r.x0);
    }
}

void CompassFaceAddModels(CompassFace* face, FrameId frame) {
    if (face->face)
        FrameAddModels(frame, 1, &face->face, FACE_LAYER);
}
