// Inside the model system: the pieces a debug overlay is made of.
#pragma once

#include "base/rtl/array.h"
#include "engine/model/mdlpriv.h"

// Shapes of one material each, made into one model.
class CMdlOverlay {
public:
    CMdlOverlay() = default;
    CMdlOverlay(const CMdlOverlay&) = delete;
    CMdlOverlay& operator=(const CMdlOverlay&) = delete;
    ~CMdlOverlay();

    // Takes the geometry (none is skipped) and the material.
    void Add(HGrGeometry geometry, HGrMaterial material, uint32_t submodelColour = 0xFFFFFFFF);
    // A solid colour of the op: opaque ones load, translucent ones blend.
    void AddSolid(HGrGeoset geoset, uint32_t colour, uint32_t materialFlags, int op = GR_TEXOP_LOAD,
                  uint32_t submodelColour = 0xFFFFFFFF);
    unsigned Count() const { return m_geometry.Count(); }
    HGrModel Build() const;

private:
    TArray<HGrGeometry> m_geometry;
    TArray<HGrMaterial> m_materials;
    TArray<uint32_t> m_colours;
};

// The overlays of the model file's collision data (kinds 2, 3 and 4): the
// collision layers and the path outlines of its collision container.
void MdlDebugCollision(const ModelInstance* instance, unsigned kind, HFile collision, CMdlOverlay* overlay);
// The line-of-sight planes of its collision container (kinds 1 and 3).
void MdlDebugSightPlanes(HFile collision, CMdlOverlay* overlay);
// Normal lines (kind 5) or skinning colours (kind 6) in place of the
// geosets, with the instance's other submodels.
void MdlDebugMesh(const ModelInstance* instance, unsigned kind, CMdlOverlay* overlay);
