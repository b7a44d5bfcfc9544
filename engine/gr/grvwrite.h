// Vertex writers: interleave separate position, normal and texture-coordinate
// arrays into vertices of position, normal and 1 to 4 texture sets, with the
// normals as given or negated (the back face of cloth).
#pragma once

#include <cstdint>

#include "base/rtl/hash.h"

const unsigned GR_VWRITE_MAX_TEXSETS = 4;

// Positions and normals are 3 floats a vertex, texture coordinates 2 per set.
using FGrVertexWrite = void (*)(void* dest, const float* positions, const float* normals, const float* texCoords,
                                unsigned count);

struct GrVertexWriterKey {
    unsigned texSets;
    unsigned negate;
    unsigned GetHash() const { return texSets << (negate ? 1 : 0); }
    bool operator==(const GrVertexWriterKey& other) const {
        return texSets == other.texSets && negate == other.negate;
    }
};
struct GrVertexWriter {
    GrVertexWriterKey m_key;
    FGrVertexWrite m_write;
    THashLink m_link;
};
// Registration while globals are initialised.
void GrVertexWriterInit(GrVertexWriter* writer, unsigned texSets, bool negate, FGrVertexWrite write);

// The writer for format position | normal | texSets sets; null when none is registered.
FGrVertexWrite GrVertexWriterFind(unsigned texSets, bool negate);
