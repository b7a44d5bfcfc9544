// The materials of a geometry until the model material sets arrive: one
// material per material index, a white surface tinted by each part's colour.
#include "engine/gr/grtexture.h"
#include "engine/model/mdlpriv.h"

HGrMaterial ModelMaterialCreateSolid(uint32_t colour) {
    HGrTexture texture = GrTextureCreateSolid(colour);
    const int op = GR_TEXOP_LOAD;
    const uint32_t flags = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0, GR_SORT_DEFAULT);
    HandleClose(HandleToRec(texture));
    return material;
}

void ModelMtlsBuild(ModelGeometry* g) {
    const unsigned count = g->m_layeredMtls.mtlCount + g->m_binaryMtls.mtlCount;
    g->m_mtls.SetCountExact(count);
    for (HGrMaterial& material : g->m_mtls)
        material = ModelMaterialCreateSolid(0xFFFFFFFF);
}
