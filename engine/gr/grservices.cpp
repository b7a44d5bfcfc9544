/*
 * Binds the graphics layer's functions to the slots of the table through which the back-end reads
 * materials, devices, geometry, programs, textures and model matrices. The table is constant and
 * shared, holds no state of its own, and IGrGetServices gives out its address. Adding a service
 * means extending the struct, its size check and this table together.
 */
#include "engine/gr/grservices.h"

#include "engine/gr/grdevicei.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtexcube.h"
#include "engine/gr/grtexsvc.h"
#include "engine/gr/grxform.h"

// Keeps slot 1 filled, so that the slots after it hold their positions and a call through it
// simply returns.
static void DoNothing() {}

// Designated initialisers must follow the order of the struct's members, so a misplaced entry does
// not compile. A slot left out here would compile and be null.
static const DdiServices s_services = {
    .materialGetInfo = DdiMaterialGetInfo,
    .doNothing = DoNothing,
    .deviceGetShaderConstants = DdiDeviceGetShaderConstants,
    .deviceGetModeMetric = DdiDeviceGetModeMetric,
    .deviceGetMode = DdiDeviceGetMode,
    .deviceGetParentWindow = DdiDeviceGetParentWindow,
    .deviceGetTitle = DdiDeviceGetTitle,
    .deviceSetModeMetric = DdiDeviceSetModeMetric,
    .deviceSetMode = DdiDeviceSetMode,
    .deviceNotifyLost = DdiDeviceNotifyLost,
    .dynasetGetFvf = DdiDynasetGetFvf,
    .dynasetGetIndexCount = DdiDynasetGetIndexCount,
    .dynasetGetVertexCount = DdiDynasetGetVertexCount,
    .dynasetOutputVertices = DdiDynasetOutputVertices,
    .fvfTransformPositions = DdiFvfTransformPositions,
    .fvfConvert = DdiFvfConvert,
    .geosetGetIndices = DdiGeosetGetIndices,
    .geosetGetVertices = DdiGeosetGetVertices,
    .idSetResident = DdiIdSetResident,
    .modelGetUserTag = DdiModelGetUserTag,
    .perfAddCounter = DdiPerfAddCounter,
    .perfGraphGetInfo = DdiPerfGraphGetInfo,
    .perfGraphSetToggles = DdiPerfGraphSetToggles,
    .programGetPass = DdiProgramGetPass,
    .matConstRegister = GrMatConstRegister,
    .matConstGetName = GrMatConstGetName,
    .programGetBinary = DdiProgramGetBinary,
    .stageProgramGetInfo = DdiStageProgramGetInfo,
    .pixelProgramGetInfo = DdiPixelProgramGetInfo,
    .programIsBinary = DdiProgramIsBinary,
    .textureDiscardBits = DdiTextureDiscardBits,
    .textureBlt = DdiTextureBlt,
    .textureBltRect = DdiTextureBltRect,
    .textureCubeBlt = DdiTextureCubeBlt,
    .textureGetLevels = DdiTextureGetLevels,
    .textureChooseFormat = DdiTextureChooseFormat,
    .textureGetType = DdiTextureGetType,
    .textureExists = DdiTextureExists,
    .cameraGetMatrices = DdiCameraGetMatrices,
    .modelGetSubmodelWorld = DdiModelGetSubmodelWorld,
    .modelGetSubmodelMatrices = DdiModelGetSubmodelMatrices,
    .modelGetSubmodelConstants = DdiModelGetSubmodelConstants,
    .modelGetBumpMatrices = DdiModelGetBumpMatrices,
    .modelGetTexCoordMatrices = DdiModelGetTexCoordMatrices,
};

// The table is static, so the pointer stays valid for the whole run and needs no release.
const DdiServices* IGrGetServices() {
    return &s_services;
}
