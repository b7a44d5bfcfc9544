// The back-end service table: while it runs commands the back-end reads the
// graphics layer's objects through these functions, by DDI id. The slot order
// is fixed; slots whose owners are not yet part of the graphics layer are null.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgblt.h"

// A named shader constant's value, as the back-end reads it.
struct GrShaderConstant {
    float value[4];
};

struct GrStageDef;
struct DdiPerfGraphInfo;
struct GrMatrix;

using FDdiService = void (*)();

struct DdiServices {
    void (*materialGetInfo)(int textureSetId, unsigned* count, const int** textureIds);  // 0
    void (*doNothing)();          // 1: unused
    void (*deviceGetShaderConstants)(int deviceIndex, unsigned* count, const GrShaderConstant** values);
    unsigned (*deviceGetModeMetric)(int deviceIndex, unsigned metric, int* value);
    unsigned (*deviceGetMode)(int deviceIndex, unsigned* mode);
    void* (*deviceGetParentWindow)(int deviceIndex);
    const char* (*deviceGetTitle)(int deviceIndex);
    void (*deviceSetModeMetric)(int deviceIndex, unsigned mode, unsigned metric, int value, unsigned notify);
    void (*deviceSetMode)(int deviceIndex, unsigned mode, unsigned markAll);
    void (*deviceNotifyLost)(int deviceIndex);  // 9
    uint32_t (*dynasetGetFvf)(int id);
    unsigned (*dynasetGetIndexCount)(int id);
    unsigned (*dynasetGetVertexCount)(int id);
    void (*dynasetOutputVertices)(unsigned vertexCount, void* vertexDest, uint32_t fvf, unsigned indexCount,
                                  uint16_t* indexDest, int dynasetId, int cameraId, const GrMatrix matrices[],
                                  uint32_t* preTransformed, uint32_t drawFlags);
    void (*fvfTransformPositions)(float* out, const void* vertices, uint32_t fvf, unsigned count,
                                  const float planes[][4], unsigned planeCount);
    void (*fvfConvert)(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, unsigned count,
                       const GrMatrix* transforms);
    void (*geosetGetIndices)(int id, unsigned* indexCount, const uint16_t** indices, unsigned* usedVertexCount);
    void (*geosetGetVertices)(int id, unsigned* vertexCount, const void** vertices, uint32_t* fvf);  // 17
    void (*idSetResident)(int deviceIndex, unsigned kind, int id);
    uint32_t (*modelGetUserTag)(int modelId);
    void (*perfAddCounter)(unsigned counter, uint32_t amount);  // 20
    void (*perfGraphGetInfo)(int id, DdiPerfGraphInfo* info);
    void (*perfGraphSetToggles)(int id, uint32_t toggles);
    unsigned (*programGetPass)(int shaderId, unsigned pass, uint32_t* shaderFlags, unsigned stageCount[],
                               GrStageDef stages[], bool* isLast);
    unsigned (*matConstRegister)(const char name[], unsigned registerCount);
    const char* (*matConstGetName)(unsigned id);
    const uint8_t* (*programGetBinary)(int shaderId, const char id[4], uint32_t* shaderFlags,
                                       unsigned* transformCount, const int** transforms, unsigned* textureCount,
                                       unsigned* bytes);
    void (*stageProgramGetInfo)(int programId, unsigned* bytes, const void** data, unsigned* nameCount,
                                const char* const** names);
    void (*pixelProgramGetInfo)(int programId, unsigned* bytes, const void** data, unsigned* nameCount,
                                const char* const** names);
    unsigned (*programIsBinary)(int shaderId);
    void (*textureDiscardBits)(int id);  // 30
    void (*textureBlt)(int id, void* destBits, EGrFormat destFormat, unsigned destPitch, unsigned level);
    void (*textureBltRect)(int id, void* const destLevels[], EGrFormat destFormat, Coord2u destPos, Coord2u destDims,
                           const unsigned destPitches[], const ImgBltRect* sourceRect, unsigned levels);
    void (*textureCubeBlt)(int id, unsigned face, void* destBits, EGrFormat destFormat, unsigned destPitch,
                           unsigned level);
    void (*textureGetLevels)(int id, Coord2u* dims, unsigned* levels, uint32_t* flags);
    unsigned (*textureChooseFormat)(int id, unsigned n, EGrFormat* format, unsigned* bits);
    unsigned (*textureGetType)(int id);
    unsigned (*textureExists)(int id);
    void (*cameraGetMatrices)(int snapshotId, float view[4][4], float projection[4][4], float eye[3]);  // 38
    // Per transform group of the submodel, 4 floats that give a local position's projected depth.
    const float* (*modelGetSubmodelWorld)(int snapshotId, int modelId, unsigned submodel, unsigned* groupCount);
    const GrMatrix* (*modelGetSubmodelMatrices)(int modelId, unsigned submodel);
    // Per group matrix its 4 x 4 row-vector form.
    const float* (*modelGetSubmodelConstants)(int modelId, unsigned submodel, unsigned* count);
    // Per entry (-1: left as it was; else the low 8 bits index the second texture-transform set)
    // the 2 x 2 bump-environment matrix.
    void (*modelGetBumpMatrices)(int modelId, unsigned count, const int32_t entries[], float out[][4]);
    // Per entry (as above, the first set) a 4 x 4 texture-coordinate matrix, 2D or 3D.
    void (*modelGetTexCoordMatrices)(int modelId, unsigned count, const int32_t entries[], const uint8_t threeD[],
                                     float out[][16]);  // 43
};
static_assert(sizeof(DdiServices) == 44 * sizeof(void*));

const DdiServices* IGrGetServices();
