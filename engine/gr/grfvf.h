// Flexible vertex formats: a bit set names the components of a vertex, and the
// layout follows from it alone (components in ascending bit order, no gaps).
#pragma once

#include <cstdint>

#include "base/rtl/hash.h"
#include "engine/gr/grmatrix.h"

const uint32_t GR_FVF_POSITION = 0x1;       // 3 floats
const uint32_t GR_FVF_GROUP = 0x2;          // u32 transform group; conversion reads its low byte
const uint32_t GR_FVF_NORMAL = 0x4;         // 3 floats
const uint32_t GR_FVF_DIFFUSE = 0x8;        // 0xAARRGGBB
const uint32_t GR_FVF_TANGENT = 0x10;       // 3 floats
const uint32_t GR_FVF_BITANGENT = 0x20;     // 3 floats
const uint32_t GR_FVF_TANGENT_FRAME = 0x40; // packed normal, tangent, bitangent
const uint32_t GR_FVF_TEXCOORD_MASK = 0xFF00;  // sets of 2 floats from bit 8 on
const unsigned GR_FVF_MAX_VERTEX_BYTES = 132;

constexpr uint32_t GR_FVF_TEXCOORDS(unsigned count) {
    return ((1u << count) - 1) << 8;
}
constexpr unsigned GR_FVF_TEXCOORD_COUNT(uint32_t fvf) {
    return (fvf & GR_FVF_TEXCOORD_MASK) ? 32 - __builtin_clz(fvf & GR_FVF_TEXCOORD_MASK) - 8 : 0;
}

unsigned GrFvfGetVertexSize(uint32_t fvf);
// Writes count vertices from the destination's vertex destFirst on. Transforms
// hold one matrix per group; a grouped source converted to an ungrouped
// destination is always transformed.
void ConvertFvf(void* dest, unsigned destFirst, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                unsigned count, const GrMatrix* transforms, unsigned transform);
void GrFvfMake(bool normal, unsigned texCoordSets, unsigned groupCount, uint32_t* fvf, unsigned* vertexSize);
void GrFvfTransformTexCoords(void* vertices, unsigned first, uint32_t fvf, unsigned texCoord, unsigned count,
                             const GrMatrix& matrix);
// x, y, z each in -1..1 (clamped) into bytes x << 16 | y << 8 | z.
uint32_t GrFvfPackVector(const float v[3]);

// Back-end services. The planes are indexed by a vertex's group; a group
// without a plane uses plane 0.
void DdiFvfConvert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, unsigned count,
                   const GrMatrix* transforms);
void DdiFvfTransformPositions(float* out, const void* vertices, uint32_t fvf, unsigned count,
                              const float planes[][4], unsigned planeCount);

// A fast conversion for one exact (source, destination, transform) combination.
using FGrFvfConvert = void (*)(uint8_t* dest, uint8_t* destTerm, const uint8_t* source, unsigned count,
                               const GrMatrix* transforms);
struct GrFvfKey {
    uint32_t destFvf;
    uint32_t sourceFvf;
    uint32_t transform;
    unsigned GetHash() const { return (sourceFvf << 1) ^ (destFvf >> 4) ^ transform ^ destFvf; }
    bool operator==(const GrFvfKey& other) const {
        return destFvf == other.destFvf && sourceFvf == other.sourceFvf && transform == other.transform;
    }
};
struct GrFvfConverter {
    GrFvfKey m_key;
    FGrFvfConvert m_convert;
    THashLink m_link;
};
void GrFvfConverterInit(GrFvfConverter* converter, uint32_t destFvf, uint32_t sourceFvf, unsigned transform,
                        FGrFvfConvert convert);

// Tests: the registered fast path of a combination, or null; and the general
// routine that every other combination takes.
const GrFvfConverter* GrFvfFindConverter(uint32_t destFvf, uint32_t sourceFvf, unsigned transform);
unsigned GrFvfConverterCount();
void GrFvfConvertGeneral(uint8_t* dest, uint32_t destFvf, const uint8_t* source, uint32_t sourceFvf, unsigned count,
                         const GrMatrix* transforms, unsigned transform);
