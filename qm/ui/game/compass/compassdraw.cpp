// The models the parts share the making of: quads of one textured layer in
// the frames' pass, placed in the frame.
#include "base/rtl/handle.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/compass/compassint.h"

// Builds the compass's render models and places them. A texture goes into a material and the
// material into a model, with each intermediate handle closed on the way, so the caller of a model
// builder has only the model to close. A material from CompassMaterial is the caller's until
// CompassDynasetModel takes it over. Placement goes through the shared world transform stack,
// which is reset to identity before each use.
HGrMaterial CompassMaterial(unsigned textureFile, uint32_t texFlags, int texOp, uint32_t layerFlags, unsigned sortOrder) {
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(textureFile).path, texFlags);
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, 0x3E0, sortOrder);
    if (texture)
        HandleClose(HandleToRec(texture));
    return material;
}

HGrModel CompassDynasetModel(HGrDynaset dynaset, HGrMaterial material) {
    HGrGeometry geometry = GrGeometry(dynaset);
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    // Closed even when no model was made, so the caller must not use this handle again.
    GrMaterialClose(material);
    if (model) {
        GrModelSetRenderPass(model, COMPASS_RENDER_PASS);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(model, 0);
    }
    return model;
}

void CompassDynasetShow(HGrDynaset dynaset, HGrModel model, bool shown) {
    if (!shown) {
        // Hiding discards the contents, so the set has to be filled again before it is next shown.
        GrDynasetLockVertices(dynaset, 0);
        GrDynasetUnlockVertices(dynaset, {0, 0, 0}, {0, 0, 0});
        GrDynasetSetIndices(dynaset, 0, nullptr);
    }
    if (model)
        GrModelSetVisible(model, shown);
}

HGrModel CompassQuadModel(const float rect[4], unsigned textureFile, uint32_t texFlags, int texOp, uint32_t layerFlags,
                          unsigned sortOrder) {
    if (!FrameIsInitialized())  // models need the device
        return nullptr;
    HGrMaterial material = CompassMaterial(textureFile, texFlags, texOp, layerFlags, sortOrder);
    HGrModel model = GrBuildQuadModel(rect, 0, GR_BUILD_TEX_UNIT, material);
    GrMaterialClose(material);
    if (model)
        GrModelSetRenderPass(model, COMPASS_RENDER_PASS);
    return model;
}

void CompassPlace(HGrModel model, float x, float y, float scale) {
    if (!model)
        return;
    // The quad is scaled first and then moved: with (0, 10) and scale 100, its corner (1, 1) lands
    // at (100, 110).
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {x, y, 0});
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    GrModelSetWorldTransform(model, 0);
}
