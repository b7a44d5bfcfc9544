// Model-file vertex formats: texture sets from bit 4, tangent 0x1000 and
// bitangent 0x2000; position, group, normal and diffuse as the graphics layer's.
// Vertices are laid out as the graphics layer's: each component at the size
// of a vertex made of the components before it.
#include <cmath>
#include <cstring>

#include "engine/gr/grfvf.h"
#include "engine/model/mdlpriv.h"

namespace {

const uint32_t MODEL_FVF_TANGENT = 0x1000;
const uint32_t MODEL_FVF_BITANGENT = 0x2000;
const unsigned TEX_SET_BYTES = 8;
const float TEX_COORD_TOLERANCE = 1.0f / 256;

// A stream of 12 bytes per vertex written at its offset in every vertex.
void Interleave3(uint8_t* dest, uint32_t before, unsigned stride, unsigned count, const float* stream) {
    if (!stream)
        return;
    const unsigned offset = GrFvfGetVertexSize(before);
    ASSERT_TEXT(offset + 12 <= stride, "destOffset + sourceSize <= destStride");
    for (unsigned v = 0; v < count; ++v)
        memcpy(dest + v * stride + offset, stream + 3 * v, 12);
}

}  // namespace

uint32_t MdlFvfToGr(uint32_t modelFvf) {
    return (modelFvf & 0xFF0) << 4 | ((modelFvf >> 8) & 0x30) | (modelFvf & 0xF);
}

void MdlFvfBuild(bool normal, bool tangents, bool bitangents, bool groups, unsigned texSets, unsigned groupCount,
                 uint32_t* modelFvf, unsigned* vertexSize) {
    ASSERT(texSets <= 8);
    uint32_t fvf = ((1u << texSets) - 1) << 4 | GR_FVF_POSITION;
    if (normal)
        fvf |= GR_FVF_NORMAL;
    if (tangents)
        fvf |= MODEL_FVF_TANGENT;
    if (bitangents)
        fvf |= MODEL_FVF_BITANGENT;
    if (groups || groupCount > 1)
        fvf |= GR_FVF_GROUP;
    *modelFvf = fvf;
    *vertexSize = GrFvfGetVertexSize(MdlFvfToGr(fvf));
}

void MdlFvfInterleave(uint8_t* dest, uint32_t grFvf, unsigned stride, unsigned count, const MdlFvfStreams& s) {
    if (grFvf & GR_FVF_POSITION)
        Interleave3(dest, 0, stride, count, s.positions);
    if (grFvf & GR_FVF_NORMAL)
        Interleave3(dest, grFvf & 0x3, stride, count, s.normals);
    if (grFvf & GR_FVF_TANGENT)
        Interleave3(dest, grFvf & 0xF, stride, count, s.tangents);
    if (grFvf & GR_FVF_BITANGENT)
        Interleave3(dest, grFvf & 0x1F, stride, count, s.bitangents);
    // Texture sets count from set 0 while they are contiguous.
    unsigned offset = GrFvfGetVertexSize(grFvf & 0xFF);
    for (unsigned set = 0; set < 8 && (grFvf & (GR_FVF_TEXCOORDS(1) << set)); ++set, offset += TEX_SET_BYTES) {
        ASSERT_TEXT(offset + TEX_SET_BYTES <= stride, "destOffset + sourceSize <= destStride");
        for (unsigned v = 0; s.texCoords[set] && v < count; ++v)
            memcpy(dest + v * stride + offset, s.texCoords[set] + 2 * v, TEX_SET_BYTES);
    }
    if (!(grFvf & GR_FVF_GROUP))
        return;
    // Group g covers the next vertices by its run length, cut at the last vertex.
    const unsigned groupOffset = GrFvfGetVertexSize(grFvf & GR_FVF_POSITION);
    unsigned v = 0;
    for (unsigned g = 0; g < s.groupCount && v < count; ++g) {
        const unsigned run = s.groupVertices[g] < count - v ? s.groupVertices[g] : count - v;
        for (unsigned k = 0; k < run; ++k, ++v) {
            const uint32_t value = g;
            memcpy(dest + v * stride + groupOffset, &value, 4);
        }
    }
}

bool MdlFvfTexCoordsEqual(uint32_t grFvf, unsigned vertexSize, const uint8_t* a, const uint8_t* b) {
    ASSERT_TEXT(GR_FVF_TEXCOORDS(8) & grFvf, "GR_FVF_TEXCOORDS(8) & grFvf");
    for (unsigned at = GrFvfGetVertexSize(grFvf & 0xFF); at + TEX_SET_BYTES <= vertexSize; at += TEX_SET_BYTES) {
        float u[2], w[2];
        memcpy(u, a + at, 8);
        memcpy(w, b + at, 8);
        if (std::fabs(u[0] - w[0]) > TEX_COORD_TOLERANCE || std::fabs(u[1] - w[1]) > TEX_COORD_TOLERANCE)
            return false;
    }
    return true;
}
