// Models: the unit the graphics layer draws. A model is an ordered list of
// submodels, each a piece of geometry (geoset or dynaset) with a material,
// plus what the back-end needs to draw them: the camera snapshot, light
// zones, world transforms combined per transform group, texture transforms,
// colours, visibility and per-submodel shader constants. A model that a
// device render call queued must keep its geometry, materials, camera and
// zones until the device's pass ends.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatrix.h"

class CGrDevice;
class CGrModel;
class CIGrTextureRef;

HANDLE_DECLARE(HGrModel);
// Any geometry handle (access key "grgm"): a geoset or a dynaset of any kind.
HANDLE_DECLARE(HGrGeometry);
HANDLE_DECLARE(HGrLightZone);
HANDLE_DECLARE(HGrGeoset);

template <class H>
HGrGeometry GrGeometry(H handle) {
    return HandleFromRec<HGrGeometry>(HandleToRec(handle));
}

// Visible flags and colours may be null: every submodel visible and white.
HGrModel GrModelCreate(unsigned count, const HGrGeometry geometry[], const HGrMaterial materials[],
                       const uint32_t visible[], const uint32_t colours[]);
// One submodel whose geoset combines the geosets with their world matrices
// (rows x, y, z) and texture matrices (rows u, v) baked in. Each 4-bit field j
// of texSetSpec says what set j becomes on a geoset that lacks it: 1 the
// geoset's world translation (x, y), 2 zeros.
HGrModel GrModelCreateTransformed(unsigned count, const HGrGeoset geosets[], HGrMaterial material,
                                  const float xRows[][4], const float yRows[][4], const float zRows[][4],
                                  const float uRows[][3], const float vRows[][3], uint32_t texSetSpec);
// Shares geometry and materials; user tag, render pass and counts start at 0.
HGrModel GrModelClone(HGrModel model);
void GrModelClose(HGrModel model);
void GrModelAddCached(unsigned count, const HGrModel models[]);
unsigned GrModelReleaseCached(unsigned count, const HGrModel models[]);

void GrModelSetUserTag(HGrModel model, uint32_t tag);
void GrModelSetRenderPass(HGrModel model, unsigned pass);
void GrModelSetColor(HGrModel model, uint32_t colour);
void GrModelSetAlpha(HGrModel model, uint8_t alpha);
void GrModelSetSubmodelColor(HGrModel model, unsigned index, uint32_t colour);
void GrModelSetVisible(HGrModel model, uint32_t visible);
void GrModelSetSubmodelVisible(HGrModel model, unsigned index, uint32_t visible);
// The current camera snapshot.
void GrModelSetCamera(HGrModel model);
void GrModelSetCameraArray(unsigned count, const HGrModel models[]);
// A null zone clears it.
void GrModelSetLightZone(unsigned count, const HGrModel models[], HGrLightZone zone);
void GrModelSetCurrentLightZone(unsigned count, const HGrModel models[]);
void GrModelSetGeometry(HGrModel model, unsigned count, const HGrGeometry geometry[]);
void GrModelSetSubmodelGeometry(HGrModel model, unsigned index, HGrGeometry geometry);
void GrModelSetMaterial(HGrModel model, HGrMaterial material);
void GrModelSetSubmodelMaterial(HGrModel model, unsigned index, HGrMaterial material);
void GrModelSetSubmodelConstant(HGrModel model, unsigned index, uint32_t constant, const float value[4]);
// From the current matrix of the texture stacks.
void GrModelSetTextureTransform(HGrModel model, unsigned index);
void GrModelSetTextureTransform2(HGrModel model, unsigned index);
// From the current world matrix; a bad one is stored as the identity and logged.
void GrModelSetWorldTransform(HGrModel model, unsigned index);
// Loads world transform index into the world stack.
void GrModelApplyWorldTransform(HGrModel model, unsigned index);
// True when some visible geoset is hit nearer than *distance (lowered to
// the hit). Flags bit 0 skips submodels that may be left out of ray tests.
bool GrModelIntersectRay(HGrModel model, Coord3f origin, Coord3f direction, float spread, float* distance,
                         unsigned flags);
// The horizontal radius about point and the height range that take in every model.
void GrModelsGetExtent(unsigned count, const HGrModel models[], Coord3f point, float* radius,
                       float heightRange[2]);

// For the graphics layer's own modules (the fonts build models of their pages).
CGrModel* IGrModelFromHandle(HGrModel model);
// The model takes over the caller's reference on a texture rectangle its geometry
// depends on, and keeps it while it lives.
void IGrModelKeep(CGrModel* model, CIGrTextureRef* rect);
void IGrModelSetWorldIdentity(CGrModel* model, unsigned index);

// End of a pass: the models drawn on the device drop their render references.
void IGrModelReleaseQueue(CGrDevice* device);
// The device is going: its render queue goes with it.
void IGrModelForgetDevice(int deviceIndex);
