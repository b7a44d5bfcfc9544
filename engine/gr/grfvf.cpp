/*
 * Describes vertex layouts as bit masks and converts vertices from one layout to another.
 * ConvertFvf copies directly when nothing changes, else looks for a registered fast path and falls
 * back to the general routine. Both of those run ConvertVertex, which walks a source and a
 * destination cursor through the components in one fixed order. That order, the size tables and
 * the component tests must agree, or the cursors drift. The fast paths enter a shared table during
 * static initialisation, so conversions belong after that.
 */
#include "engine/gr/grfvf.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"

// The tables hold the summed size of each combination of bits, so a vertex size takes four lookups
// and no loop.
static const uint8_t SIZE_LOW[16] = {0, 12, 4, 16, 12, 24, 16, 28, 4, 16, 8, 20, 16, 28, 20, 32};
static const uint8_t SIZE_FRAME[8] = {0, 12, 12, 24, 12, 24, 24, 36};
static const uint8_t SIZE_TEX[16] = {0, 8, 8, 16, 8, 16, 16, 24, 8, 16, 16, 24, 16, 24, 24, 32};

unsigned GrFvfGetVertexSize(uint32_t fvf) {
    // For 0x135 this adds 24 for the 5, 24 for the 3 and 8 for the 1, giving 56 bytes. Bit 7 is
    // masked off and adds nothing.
    return SIZE_LOW[fvf & 0xF] + SIZE_FRAME[(fvf >> 4) & 7] + SIZE_TEX[(fvf >> 8) & 0xF] + SIZE_TEX[(fvf >> 12) & 0xF];
}

// Packs three components into a byte each, the first one highest and the top byte zero: (0, 0, 1)
// becomes 0x008080FF.
uint32_t GrFvfPackVector(const float v[3]) {
    uint32_t word = 0;
    for (unsigned i = 0; i < 3; ++i) {
        // The trick below works only from -1 to 1; beyond that the biased value would leave the
        // range from 1 to 2 and its exponent would change.
        const float c = v[i] < -1.0f ? -1.0f : v[i] > 1.0f ? 1.0f : v[i];
        // Between 1 and 2 the exponent is constant, so the top eight mantissa bits are the result:
        // -1 gives 0, 0 gives 0x80 and 1 gives 0xFF. The factor is a little under one half because
        // with a full half 1 would become 2.0, whose mantissa is zero.
        const float biased = 1.5f + 0.4999995231628418f * c;
        uint32_t bits;
        memcpy(&bits, &biased, 4);
        word = word << 8 | ((bits >> 15) & 0xFF);
    }
    return word;
}

namespace {

struct Vec3 {
    float v[3];
};

inline Vec3 Load3(const uint8_t* p) {
    Vec3 r;
    // Copied rather than read through a float pointer, as vertex data is plain bytes with no
    // promised alignment.
    memcpy(r.v, p, 12);
    return r;
}

// Uses the 3 by 3 part alone, since a direction must not be moved by the translation. The length
// is not restored, so a scaling matrix scales the result.
inline Vec3 Rotate(const GrMatrix& m, const Vec3& a) {
    return {{m.m[0][0] * a.v[0] + m.m[0][1] * a.v[1] + m.m[0][2] * a.v[2],
             m.m[1][0] * a.v[0] + m.m[1][1] * a.v[1] + m.m[1][2] * a.v[2],
             m.m[2][0] * a.v[0] + m.m[2][1] * a.v[1] + m.m[2][2] * a.v[2]}};
}

inline void PutWord(uint8_t*& d, uint32_t word) {
    memcpy(d, &word, 4);
    d += 4;
}

// A component copied as it is, or zero when the source lacks it; each cursor
// passes it when its format has it.
inline void Copy(uint8_t*& d, const uint8_t*& s, bool inSource, bool inDest, unsigned bytes) {
    // The two cursors move independently: a component only in the source is skipped, one only in
    // the destination is zeroed.
    if (inDest) {
        if (inSource)
            memcpy(d, s, bytes);
        else
            memset(d, 0, bytes);
        d += bytes;
    }
    if (inSource)
        s += bytes;
}

// A three-float component: copied, rotated, or zero when the source lacks it.
inline void Direction(uint8_t*& d, const uint8_t*& s, bool inSource, bool inDest, bool rotate, const GrMatrix* m) {
    if (inDest && inSource && rotate) {
        memcpy(d, Rotate(*m, Load3(s)).v, 12);
        d += 12;
        s += 12;
        return;
    }
    Copy(d, s, inSource, inDest, 12);
}

// One vertex of S into D. Written once and inlined both into the general
// routine and into every fast path with S, D and T constant, so that both
// produce the same bytes.
__attribute__((always_inline)) inline void ConvertVertex(uint8_t*& d, const uint8_t*& s, uint32_t S, uint32_t D,
                                                          bool T, const GrMatrix* transforms) {
    const GrMatrix* m = nullptr;
    if (T) {
        unsigned group = 0;
        // The group is read ahead, before either cursor moves, since the position in front of it
        // already needs the matrix. One byte is used, so the index runs from 0 to 255 and
        // transforms must have an entry for it.
        if (S & GR_FVF_GROUP)
            group = s[(S & GR_FVF_POSITION) ? 12 : 0];
        m = &transforms[group];
    }
    // Position.
    if (D & GR_FVF_POSITION) {
        if (!(S & GR_FVF_POSITION)) {
            memset(d, 0, 12);
        } else if (T) {
            const Vec3 p = Load3(s);
            // Unlike directions, a position also takes the translation in the fourth column.
            const float out[3] = {
                m->m[0][0] * p.v[0] + m->m[0][1] * p.v[1] + m->m[0][2] * p.v[2] + m->m[0][3],
                m->m[1][0] * p.v[0] + m->m[1][1] * p.v[1] + m->m[1][2] * p.v[2] + m->m[1][3],
                m->m[2][0] * p.v[0] + m->m[2][1] * p.v[1] + m->m[2][2] * p.v[2] + m->m[2][3]};
            memcpy(d, out, 12);
        } else {
            memcpy(d, s, 12);
        }
        d += 12;
    }
    if (S & GR_FVF_POSITION)
        s += 12;
    // Group.
    ASSERT(!T || !(D & GR_FVF_GROUP));
    // A transformed vertex has used up its group, so the word is dropped; untransformed, it is
    // copied for a later step.
    Copy(d, s, S & GR_FVF_GROUP, D & GR_FVF_GROUP, 4);
    // The start of each vector is remembered because the cursor will be past all three by the time
    // the tangent frame is packed.
    const uint8_t* normal = s;
    Direction(d, s, S & GR_FVF_NORMAL, D & GR_FVF_NORMAL, T, m);
    // Diffuse colour: zero when missing (transparent black).
    Copy(d, s, S & GR_FVF_DIFFUSE, D & GR_FVF_DIFFUSE, 4);
    const uint8_t* tangent = s;
    Direction(d, s, S & GR_FVF_TANGENT, D & GR_FVF_TANGENT, T, m);
    const uint8_t* bitangent = s;
    Direction(d, s, S & GR_FVF_BITANGENT, D & GR_FVF_BITANGENT, T, m);
    // Tangent frame: copied as it is, or packed from the three vectors.
    if (D & GR_FVF_TANGENT_FRAME) {
        if (S & GR_FVF_TANGENT_FRAME) {
            memcpy(d, s, 12);
            d += 12;
        } else if ((S & 0x34) == 0x34) {
            // 0x34 stands for all three vectors together; if one is missing the frame is zeroed
            // instead. Three packed words fill the same 12 bytes as the other branches, and
            // PutWord moves the cursor itself.
            for (const uint8_t* vector : {normal, tangent, bitangent}) {
                Vec3 v = Load3(vector);
                if (T)
                    v = Rotate(*m, v);
                PutWord(d, GrFvfPackVector(v.v));
            }
        } else {
            memset(d, 0, 12);
            d += 12;
        }
    }
    if (S & GR_FVF_TANGENT_FRAME)
        s += 12;
    // Texture sets.
    for (unsigned k = 0; k < 8; ++k) {
        const uint32_t bit = 0x100u << k;
        // Sets are matched by number: from 0x105 to 0x305, set 0 is copied and set 1 comes out
        // zero.
        Copy(d, s, S & bit, D & bit, 8);
    }
}

THashTable<GrFvfConverter, GrFvfKey>& Converters() {
    // Made by the first converter that registers, so before all of them.
    static THashTable<GrFvfConverter, GrFvfKey> s_fvfConverters(&GrFvfConverter::m_link);
    return s_fvfConverters;
}

}  // namespace

void GrFvfConverterInit(GrFvfConverter* converter, uint32_t destFvf, uint32_t sourceFvf, unsigned transform,
                        FGrFvfConvert convert) {
    // Dropping the group without using it would lose which matrix a vertex needs. ConvertFvf turns
    // such requests into transforming ones, so an entry of this sort without transform would not
    // be found.
    ASSERT(transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP));
    converter->m_key = {destFvf, sourceFvf, transform};
    converter->m_convert = convert;
    // The table links the converter itself through m_link, so it must stay at its address until it
    // is unlinked.
    Converters().Insert(converter);
}

// Null when there is no exact match. The transform flag is part of the key, so pass 0 or 1 and not
// just any non-zero value.
const GrFvfConverter* GrFvfFindConverter(uint32_t destFvf, uint32_t sourceFvf, unsigned transform) {
    return Converters().Find({destFvf, sourceFvf, transform});
}

unsigned GrFvfConverterCount() {
    unsigned count = 0;
    const THashTable<GrFvfConverter, GrFvfKey>& table = Converters();
    for (const GrFvfConverter* c = table.Head(); c; c = table.Next(c))
        ++count;
    return count;
}

void GrFvfConvertGeneral(uint8_t* dest, uint32_t destFvf, const uint8_t* source, uint32_t sourceFvf, unsigned count,
                         const GrMatrix* transforms, unsigned transform) {
    ASSERT(!transform || !(destFvf & GR_FVF_GROUP));
    // The cursors are this function's own parameters, and ConvertVertex advances them by reference
    // to the next vertex.
    for (unsigned i = 0; i < count; ++i)
        ConvertVertex(dest, source, sourceFvf, destFvf, transform != 0, transforms);
}

void ConvertFvf(void* dest, unsigned destFirst, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                unsigned count, const GrMatrix* transforms, unsigned transform) {
    const unsigned destSize = GrFvfGetVertexSize(destFvf);
    uint8_t* start = (uint8_t*)dest + (size_t)destFirst * destSize;
    // destFirst moves only the destination; the source is read from its first vertex.
    if (!transform && destFvf == sourceFvf) {
        memcpy(start, source, (size_t)count * destSize);
        return;
    }
    if (transform)
        ASSERT(!transform || !(destFvf & GR_FVF_GROUP));
    // Leaving the group out forces the transform: 0x107 to 0x105 runs with t = 1 even when the
    // caller passed 0. In that case transforms must not be null.
    const unsigned t = transform || ((sourceFvf & GR_FVF_GROUP) && !(destFvf & GR_FVF_GROUP)) ? 1 : 0;
    if (const GrFvfConverter* converter = GrFvfFindConverter(destFvf, sourceFvf, t)) {
        converter->m_convert(start, start + (size_t)count * destSize, (const uint8_t*)source, count, transforms);
        return;
    }
    // No fast path: the general routine, vertex by vertex.
    GrFvfConvertGeneral(start, destFvf, (const uint8_t*)source, sourceFvf, count, transforms, t);
}

// Builds the mask for plain geometry. The group word is included only from two groups up, because
// with a single one it would tell nothing.
void GrFvfMake(bool normal, unsigned texCoordSets, unsigned groupCount, uint32_t* fvf, unsigned* vertexSize) {
    ASSERT(texCoordSets <= 8);
    *fvf = GR_FVF_POSITION | GR_FVF_TEXCOORDS(texCoordSets) | (normal ? GR_FVF_NORMAL : 0) |
           (groupCount > 1 ? GR_FVF_GROUP : 0);
    *vertexSize = GrFvfGetVertexSize(*fvf);
}

void GrFvfTransformTexCoords(void* vertices, unsigned first, uint32_t fvf, unsigned texCoord, unsigned count,
                             const GrMatrix& matrix) {
    ASSERT_TEXT(texCoord < GR_FVF_TEXCOORD_COUNT(fvf), "texCoord < GR_FVF_TEXCOORD_COUNT(destFvf)");
    const float(&m)[3][4] = matrix.m;
    // Flags of 0 mean that the matrix at most translates, so without an offset in u or v there is
    // nothing to do.
    if (!matrix.flags && !m[0][3] && !m[1][3])
        return;
    const unsigned size = GrFvfGetVertexSize(fvf);
    // The size without texture sets is where the sets begin. For 0x305 and set 1 that is 24 + 8 =
    // 32 bytes into a vertex of 40. This counts on the sets being numbered without gaps.
    uint8_t* at = (uint8_t*)vertices + (size_t)first * size + GrFvfGetVertexSize(fvf & ~GR_FVF_TEXCOORD_MASK) +
                  8 * texCoord;
    for (unsigned i = 0; i < count; ++i, at += size) {
        float uv[2];
        memcpy(uv, at, 8);
        if (!matrix.flags) {
            uv[0] += m[0][3];
            uv[1] += m[1][3];
        } else if (matrix.flags == GR_MATRIX_SCALE) {
            uv[0] = m[0][0] * uv[0] + m[0][3];
            uv[1] = m[1][1] * uv[1] + m[1][3];
        } else {
            // The old u is kept because the second row needs it after uv[0] has been overwritten.
            const float u = uv[0];
            uv[0] = m[0][0] * u + m[0][1] * uv[1] + m[0][3];
            uv[1] = m[1][0] * u + m[1][1] * uv[1] + m[1][3];
        }
        memcpy(at, uv, 8);
    }
}

void DdiFvfConvert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, unsigned count,
                   const GrMatrix* transforms) {
    // Passing 0 asks for no transform, yet a grouped source going to a layout without groups is
    // still transformed by ConvertFvf.
    ConvertFvf(dest, 0, destFvf, source, sourceFvf, count, transforms, 0);
}

// Writes one float per vertex: the position put into the plane equation of its group. Plane (0, 0,
// 1, -5) and a point with z = 8 give 3.
void DdiFvfTransformPositions(float* out, const void* vertices, uint32_t fvf, unsigned count,
                              const float planes[][4], unsigned planeCount) {
    ASSERT(fvf & GR_FVF_POSITION);
    // At least one plane is needed, as plane 0 also serves vertices without a group and those
    // whose group is out of range.
    ASSERT(planeCount);
    const unsigned size = GrFvfGetVertexSize(fvf);
    const uint8_t* at = (const uint8_t*)vertices;
    for (unsigned i = 0; i < count; ++i, at += size) {
        float p[3];
        memcpy(p, at, 12);
        unsigned group = 0;
        if (fvf & GR_FVF_GROUP) {
            // The group word comes with the geometry: a plane it does not have is plane 0.
            memcpy(&group, at + 12, 4);
            if (group >= planeCount)
                group = 0;
        }
        const float* plane = planes[group];
        out[i] = plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
    }
}

// The fast paths: the vertex routine with the combination fixed at compile time.
template <uint32_t S, uint32_t D, unsigned T>
struct FastPath {
    static void Convert(uint8_t* dest, uint8_t* destTerm, const uint8_t* source, unsigned count,
                        const GrMatrix* transforms) {
        for (unsigned i = 0; i < count; ++i)
            ConvertVertex(dest, source, S, D, T != 0, transforms);
        // Catches a disagreement between the size tables, which gave destTerm, and the bytes that
        // ConvertVertex really wrote.
        ASSERT(dest == destTerm);
    }
    struct Registrar {
        GrFvfConverter converter;
        // The template names the source first, while the init call takes the destination first.
        Registrar() { GrFvfConverterInit(&converter, D, S, T, Convert); }
        // The table is complete before the first registrar is, so it is destroyed after them and
        // still exists here.
        ~Registrar() { Converters().Unlink(&converter); }
    };
    static Registrar s_registrar;
};
template <uint32_t S, uint32_t D, unsigned T>
typename FastPath<S, D, T>::Registrar FastPath<S, D, T>::s_registrar;

// Referencing each registrar instantiates it in registration order.
template struct FastPath<0x5, 0x1, 0>;
template struct FastPath<0x1, 0x5, 0>;
// The group picks the matrix and is then left out, taking a vertex from 28 to 24 bytes.
template struct FastPath<0x7, 0x5, 1>;
template struct FastPath<0x105, 0x101, 0>;
template struct FastPath<0x101, 0x105, 0>;
// Equal layouts need a path only with a transform; without one ConvertFvf has already copied the
// block.
template struct FastPath<0x105, 0x105, 1>;
template struct FastPath<0x103, 0x101, 1>;
template struct FastPath<0x107, 0x105, 1>;
template struct FastPath<0x305, 0x301, 0>;
template struct FastPath<0x301, 0x305, 0>;
template struct FastPath<0x305, 0x305, 1>;
template struct FastPath<0x307, 0x305, 1>;
template struct FastPath<0x705, 0x701, 0>;
template struct FastPath<0x701, 0x705, 0>;
template struct FastPath<0x705, 0x705, 1>;
template struct FastPath<0x707, 0x705, 1>;
template struct FastPath<0xf05, 0xf01, 0>;
template struct FastPath<0xf01, 0xf05, 0>;
template struct FastPath<0xf05, 0xf05, 1>;
template struct FastPath<0xf07, 0xf05, 1>;
// Texture sets the destination lacks are skipped, here from 32 bytes down to 24.
template struct FastPath<0x105, 0x5, 0>;
template struct FastPath<0x305, 0x5, 0>;
template struct FastPath<0x705, 0x5, 0>;
template struct FastPath<0xf05, 0x5, 0>;
template struct FastPath<0x107, 0x5, 1>;
template struct FastPath<0x307, 0x5, 1>;
template struct FastPath<0x707, 0x5, 1>;
template struct FastPath<0xf07, 0x5, 1>;
// Sets missing from the source are added as zeros.
template struct FastPath<0x105, 0x705, 0>;
template struct FastPath<0x305, 0x705, 0>;
template struct FastPath<0x305, 0x105, 0>;
template struct FastPath<0x105, 0x705, 1>;
template struct FastPath<0x305, 0x705, 1>;
template struct FastPath<0x305, 0x105, 1>;
// Packs three full vectors into a tangent frame, which shrinks the vertex from 56 to 32 bytes.
template struct FastPath<0x135, 0x141, 0>;
template struct FastPath<0x335, 0x341, 0>;
template struct FastPath<0x337, 0x341, 1>;
// Here the group survives into the destination, so the frame is packed without a transform; the
// path above uses the group up instead.
template struct FastPath<0x337, 0x343, 0>;
template struct FastPath<0x735, 0x741, 0>;
template struct FastPath<0x737, 0x741, 1>;
template struct FastPath<0x737, 0x743, 0>;
template struct FastPath<0xf37, 0xf41, 1>;
template struct FastPath<0xf37, 0xf43, 0>;
template struct FastPath<0xf35, 0xf41, 0>;
