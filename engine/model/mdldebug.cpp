// Debug overlays: an extra graphics model drawn with an instance that shows
// data of its model file that is otherwise invisible (its bounds, whether it
// has lights, where its sound events play).
#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "engine/gr/grbuild.h"
#include "engine/model/mdlpriv.h"

namespace {

enum : unsigned { DEBUG_BOUND_0 = 7, DEBUG_BOUND_1 = 8, DEBUG_LIGHTS = 9, DEBUG_SOUNDS = 10 };
const unsigned SIDES = 30;
const uint32_t BOUND_COLOUR = 0x80808080;
const uint32_t LIGHTS_COLOUR = 0xA8FFFF00, LIGHTS_MTL_FLAGS = 0x100;
const float LIGHTS_RADIUS = 100, LIGHTS_HALF_HEIGHT = 5000;
const uint32_t SOUND_BOX_COLOUR = 0xA80000FF, SOUND_BOX_MTL_FLAGS = 0x180;
const uint32_t SOUND_RANGE_COLOUR = 0x7F00FF00, SOUND_RANGE_MTL_FLAGS = 0x140;
const float SOUND_BOX_HALF = 5, SOUND_DEFAULT_RADIUS = 1080, SOUND_RANGE_DEPTH = 50;
const unsigned SOUND_DEF_BYTES = 18;
const uint32_t OVERLAY_TAG = 0xD0000000;

// Shapes of one material each, made into one model.
class COverlay {
public:
    ~COverlay() {
        for (HGrGeometry g : m_geometry)
            HandleClose(HandleToRec(g));
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
    }
    void Add(HGrGeoset geoset, uint32_t colour, uint32_t materialFlags) {
        if (!geoset)
            return;
        m_geometry.Add(GrGeometry(geoset));
        m_materials.Add(ModelMaterialCreateSolid(colour, materialFlags));
    }
    HGrModel Build() const {
        return m_geometry.Count() ? GrModelCreate(m_geometry.Count(), m_geometry.Ptr(), m_materials.Ptr(), nullptr,
                                                  nullptr)
                                  : nullptr;
    }

private:
    TArray<HGrGeometry> m_geometry;
    TArray<HGrMaterial> m_materials;
};

void BuildSounds(const ModelSkeleton* s, COverlay* overlay) {
    const unsigned n = s->m_soundDefCount;
    for (unsigned i = 0; i < n; ++i) {
        const uint8_t* def = s->m_soundDefs.Ptr() + 4 * n + SOUND_DEF_BYTES * i;
        const Coord3f p = {(float)(int16_t)LeGet16(def + 12), (float)(int16_t)LeGet16(def + 14),
                           (float)(int16_t)LeGet16(def + 16)};
        const float radius = MdlF32(def + 8) != 0 ? MdlF32(def + 8) : SOUND_DEFAULT_RADIUS;
        const Coord3f half = {SOUND_BOX_HALF, SOUND_BOX_HALF, SOUND_BOX_HALF};
        overlay->Add(GrBuildBoxGeoset(p - half, p + half), SOUND_BOX_COLOUR, SOUND_BOX_MTL_FLAGS);
        overlay->Add(GrBuildCylinderGeoset(p.x, p.y, radius, p.z, p.z + SOUND_RANGE_DEPTH, SIDES),
                     SOUND_RANGE_COLOUR, SOUND_RANGE_MTL_FLAGS);
    }
}

void Build(ModelInstance* inst) {
    ASSERT_TEXT(!inst->m_debugModel, "!m_grEffectModel");
    const ModelSkeleton* s = inst->m_skel;
    COverlay overlay;
    switch (inst->m_debugKind) {
    case DEBUG_BOUND_0:
    case DEBUG_BOUND_1: {
        const Coord3f b = s->m_bounds[inst->m_debugKind - DEBUG_BOUND_0];
        overlay.Add(GrBuildCylinderGeoset(0, 0, b.x, -b.y, -b.z, SIDES), BOUND_COLOUR, 0);
        break;
    }
    case DEBUG_LIGHTS:
        if (inst->m_geom->m_lights.Count())
            overlay.Add(GrBuildCylinderGeoset(0, 0, LIGHTS_RADIUS, -LIGHTS_HALF_HEIGHT, LIGHTS_HALF_HEIGHT, SIDES),
                        LIGHTS_COLOUR, LIGHTS_MTL_FLAGS);
        break;
    case DEBUG_SOUNDS:
        BuildSounds(s, &overlay);
        break;
    default:
        break;  // the overlays of collision, paths, sight planes, normals and skinning are not built yet
    }
    inst->m_debugModel = overlay.Build();
    if (!inst->m_debugModel)
        return;
    unsigned stream;
    GrModelSetUserTag(inst->m_debugModel, ExtractArchiveFileId(s->Name(), &stream) | OVERLAY_TAG);
    inst->m_flags |= MODEL_FLAG_CHANGED;
}

void Close(ModelInstance* inst) {
    if (inst->m_debugModel)
        GrModelClose(inst->m_debugModel);
    inst->m_debugModel = nullptr;
}

}  // namespace

void ModelSetDebugModel(HModel model, unsigned kind) {
    ModelInstance* inst = ModelFromHandle(model);
    Close(inst);
    inst->m_debugKind = kind;
    if (kind)
        Build(inst);
}

void ModelRebuildDebugModel(ModelInstance* inst) {
    if (!inst->m_debugKind)
        return;
    Close(inst);
    Build(inst);
}
