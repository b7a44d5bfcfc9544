/*
 * Keeps a table of functions that interleave vertex arrays, keyed by the number of texture sets
 * and the sign of the normals. Each of the eight Writer instantiations enters itself from a static
 * Registrar's constructor, so GrVertexWriterFind can only be relied on once globals are
 * initialised.
 */
#include "engine/gr/grvwrite.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"

namespace {

THashTable<GrVertexWriter, GrVertexWriterKey>& Writers() {
    // Made by the first writer that registers, so before all of them.
    static THashTable<GrVertexWriter, GrVertexWriterKey> s_writers(&GrVertexWriter::m_link);
    return s_writers;
}

template <unsigned SETS, bool NEGATE>
struct Writer {
    static void Write(void* dest, const float* positions, const float* normals, const float* texCoords,
                      unsigned count) {
        float* out = (float*)dest;
        for (unsigned i = 0; i < count; ++i) {
            memcpy(out, positions + 3 * i, 3 * sizeof(float));
            for (unsigned c = 0; c < 3; ++c)
                out[3 + c] = NEGATE ? 0 - normals[3 * i + c] : normals[3 * i + c];
            // Texture coordinates come grouped by vertex: with SETS 2, vertex 3 starts at float
            // 12, and an output vertex is 10 floats long.
            memcpy(out + 6, texCoords + 2 * SETS * i, 2 * SETS * sizeof(float));
            out += 6 + 2 * SETS;
        }
    }
    struct Registrar {
        GrVertexWriter writer;
        Registrar() { GrVertexWriterInit(&writer, SETS, NEGATE, Write); }
        // The table is complete before the first Registrar is, so it outlives them all and can
        // still be unlinked from.
        ~Registrar() { Writers().Unlink(&writer); }
    };
    static Registrar s_registrar;
};
template <unsigned SETS, bool NEGATE>
typename Writer<SETS, NEGATE>::Registrar Writer<SETS, NEGATE>::s_registrar;

// Explicit instantiation also defines s_registrar, whose constructor registers the writer.
template struct Writer<1, false>;
template struct Writer<1, true>;
template struct Writer<2, false>;
template struct Writer<2, true>;
template struct Writer<3, false>;
template struct Writer<3, true>;
template struct Writer<4, false>;
template struct Writer<4, true>;

}  // namespace

void GrVertexWriterInit(GrVertexWriter* writer, unsigned texSets, bool negate, FGrVertexWrite write) {
    ASSERT(texSets >= 1 && texSets <= GR_VWRITE_MAX_TEXSETS);
    writer->m_key = {texSets, negate ? 1u : 0u};
    writer->m_write = write;
    Writers().Insert(writer);
}

FGrVertexWrite GrVertexWriterFind(unsigned texSets, bool negate) {
    const GrVertexWriter* writer = Writers().Find({texSets, negate ? 1u : 0u});
    return writer ? writer->m_write : nullptr;
}
