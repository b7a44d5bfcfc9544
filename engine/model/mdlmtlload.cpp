// The two material sections of a geometry chunk: layered materials (layers as
// parallel arrays) and binary materials (layers, named constants and texture
// transforms), with the conversions of their file codes.
#include "engine/gr/grmatprog.h"
#include "engine/model/mdlamet.h"
#include "engine/model/mdlpriv.h"

namespace {

// Indexed by the low seven bits of a record's sort byte. Codes 5, 6 and 7 share order 5, and a
// code past the table becomes 0 in ModelReadLayeredMtls.
const uint8_t SORT_ORDER[] = {0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15};
// Indexed by the operation byte of a layer: code 2 gives 4, and a code of 13 or more gives 0.
const uint8_t TEX_OP[] = {0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6};
const uint8_t TEX_SOURCE[] = {6, 0, 1, 2, 3, 4, 5};  // 6: the base texture
const uint32_t TEX_SOURCE_BASE = 6;

// (file bit, converted bit) of the layer flags.
const uint32_t TEX_FLAG_MAP[][2] = {
    {0x1, 0x1},       {0x2, 0x2},       {0x4, 0x8},        {0x8, 0x20},      {0x10, 0x200000}, {0x20, 0x40000},
    {0x40, 0x800},    {0x80, 0x80},     {0x100, 0x100},    {0x200, 0x200},   {0x400, 0x400},   {0x800, 0x10},
    {0x1000, 0x40},   {0x2000, 0x4000}, {0x4000, 0x8000},  {0x8000, 0x20000}, {0x10000, 0x80000},
};

// The low five bits choose the source and bit 0x20 passes through unchanged. Code 0x25 gives 0x24
// when the path byte has its top bit set, and 0x26, the base texture, when it has not. Codes past
// the table also give the base texture.
uint32_t ConvertTexSource(uint32_t code, uint32_t pathIndexByte) {
    const uint32_t low = code & 0x1F;
    uint32_t source = low < sizeof(TEX_SOURCE) ? TEX_SOURCE[low] : TEX_SOURCE_BASE;
    if (low == 5 && !(pathIndexByte & 0x80))
        source = TEX_SOURCE_BASE;
    return source | (code & 0x20);
}

// The arrays of t layers, each of t elements of the given size.
const uint8_t* TakeArray(CMdlCursor* cursor, unsigned count, unsigned size) {
    // The product is formed in 64 bits, so a huge count asks for its true size instead of wrapping
    // to a small one that the cursor could satisfy.
    return cursor->Take((uint64_t)count * size);
}

}  // namespace

uint32_t ModelConvertMtlFlags(uint32_t b) {
    uint32_t flags = 0;
    if (b & 0x1)
        flags |= 0x80;
    if (b & 0x2)
        flags |= 0x20000;
    if (b & 0x4)
        flags |= 0x80000;
    // Bits 0x2 and 0x4 together add a third flag to the two they set alone, so an input of 0x6
    // gives 0xE0000.
    if ((b & 0x6) == 0x6)
        flags |= 0x40000;
    if (b & 0x8)
        flags |= 0x40;
    return flags;
}

// Bit 0x1 of the result is left clear here. The two readers set it themselves, by different rules.
uint32_t ModelConvertMtlFlags2(uint32_t b) {
    return (b & 0x2) | (b & 0x10 ? 0x4 : 0) | (b & 0x20 ? 0x8 : 0);
}

// The mapped bits must end up consistent: two opposing bits cancel each other, and the groups 0x3
// and 0x78 survive only together. File bits 0x5 become 0x9 and stay. File bits 0xD become 0x29,
// lose 0x28 as a pair, and then lose the lone 0x1, which leaves 0.
uint32_t ModelConvertTexFlags(uint32_t in) {
    in &= 0xFFFFFF;
    uint32_t f = 0;
    for (const auto& bit : TEX_FLAG_MAP) {
        if (in & bit[0])
            f |= bit[1];
    }
    if ((f & 0x3) == 0x3)
        f &= ~0x3u;
    if ((f & 0x28) == 0x28)
        f &= ~0x28u;
    if ((f & 0x50) == 0x50)
        f &= ~0x50u;
    // These two tests come after the pairs have cancelled, because a cancelled pair can empty its
    // group and so take the other group with it.
    if (!(f & 0x3))
        f &= ~0x78u;
    if (!(f & 0x78))
        f &= ~0x3u;
    return f;
}

// The counts in m_layeredMtls and the texture paths must be in place before this runs. The arrays
// are taken in file order, and the missing ones are caught before any list is sized, so a damaged
// count fails without a large allocation.
unsigned ModelReadLayeredMtls(ModelGeometry* g, CMdlCursor* cursor) {
    MdlLayeredMtls& l = g->m_layeredMtls;
    const unsigned n = l.mtlCount, t = l.layerCount, f = l.texSourceFlag;
    const uint8_t* recs = TakeArray(cursor, n, 8);
    const uint8_t* flags = TakeArray(cursor, t, 2);
    const uint8_t* coords = TakeArray(cursor, t, 1);
    const uint8_t* hashes = TakeArray(cursor, t, 4);
    const uint8_t* ops = TakeArray(cursor, t, 1);
    const uint8_t* paths = TakeArray(cursor, t, 1);
    const uint8_t* sources = f ? TakeArray(cursor, t, 1) : nullptr;
    if (!recs || !flags || !coords || !hashes || !ops || !paths || (f && !sources))
        return MODEL_ERR_MATERIALS;

    l.mtls.SetCountExact(n);
    l.texSource.SetCountExact(t);
    l.layerFlags.SetCountExact(t);
    l.texCoordSource.SetCountExact(t);
    l.texTransformHash.SetCountExact(t);
    l.texTransformIndex.SetCountExact(t);
    l.texOp.SetCountExact(t);
    l.texPathIndex.SetCountExact(t);
    for (unsigned i = 0; i < t; ++i) {
        l.layerFlags[i] = ModelConvertTexFlags(LeGet16(flags + 2 * i));
        l.texCoordSource[i] = (int8_t)coords[i];
        l.texTransformHash[i] = LeGet32(hashes + 4 * i);
        l.texTransformIndex[i] = 0;
        l.texOp[i] = ops[i] < sizeof(TEX_OP) ? TEX_OP[ops[i]] : 0;
        l.texPathIndex[i] = paths[i];
        l.texSource[i] = f ? ConvertTexSource(sources[i], paths[i]) : TEX_SOURCE_BASE;
        // Generated coordinates are -1 to -3; anything lower means nothing.
        if (l.texCoordSource[i] < -3)
            return MODEL_ERR_MATERIALS;
        // The low seven bits of the path byte are the path index, and the top bit only matters to
        // ConvertTexSource. With three paths, 0x82 means index 2 and passes, while 0x83 fails
        // unless the layer has flag 0x200000.
        if ((paths[i] & 0x7F) >= g->m_texturePaths.Count() && !(l.layerFlags[i] & 0x200000))
            return MODEL_ERR_MATERIALS;
        if (l.texCoordSource[i] < 0 && !(l.layerFlags[i] & 0x800)) {
            if (l.texTransformHash[i])
                return MODEL_ERR_MATERIALS;  // a projected layer has no animated transform
            g->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
        }
    }
    unsigned layer = 0;
    for (unsigned i = 0; i < n; ++i) {
        const uint8_t* r = recs + 8 * i;
        MdlLayeredMtl& m = l.mtls[i];
        if (r[6] == 8)  // the effect-file shader is not for model files
            return MODEL_ERR_MATERIALS;
        m.flags = ModelConvertMtlFlags(r[0]);
        m.flags2 = ModelConvertMtlFlags2(r[0]);
        const unsigned sort = r[1] & 0x7F;
        m.sortOrder = sort < sizeof(SORT_ORDER) ? SORT_ORDER[sort] : 0;
        m.animHash = LeGet32(r + 2);
        // Readers such as MaterialColorAnim take 0 as no animation and 1 as the first track.
        m.animIndex = 0;
        m.pixelShaderId = r[6];
        m.layerCount = r[7];
        // Layers are handed out in record order. The running start never exceeds t, so the
        // subtraction in the check below cannot wrap, and the check must precede the loop that
        // reads the layers' flags.
        m.firstLayer = layer;
        // A material's layers are gathered into lists of MDL_MAX_LAYERS.
        if (m.layerCount > t - layer || m.layerCount > MDL_MAX_LAYERS)
            return MODEL_ERR_MATERIALS;
        // One layer with converted flag 0x20 or 0x40 is enough to set bit 0x1, without which
        // MaterialColorAnim ignores the material's animation.
        for (unsigned k = layer; k < layer + m.layerCount; ++k) {
            if (l.layerFlags[k] & 0x60)
                m.flags2 |= 0x1;
        }
        layer += m.layerCount;
    }
    // Layers that no material claimed make the section invalid, just as too few do.
    return layer == t ? MODEL_ERR_NONE : MODEL_ERR_MATERIALS;
}

unsigned ModelReadBinaryMtls(ModelGeometry* g, CMdlCursor* cursor) {
    MdlBinaryMtls& b = g->m_binaryMtls;
    const unsigned m = b.mtlCount, e = b.layerCount, c = b.constCount, r = b.transformCount, f = b.texSourceFlag;
    const uint8_t* recs = TakeArray(cursor, m, 9);
    const uint8_t* flags = TakeArray(cursor, e, 2);
    const uint8_t* paths = TakeArray(cursor, e, 1);
    const uint8_t* sources = f ? TakeArray(cursor, e, 1) : nullptr;
    const uint8_t* constFlags = TakeArray(cursor, c, 4);
    const uint8_t* constHashes = TakeArray(cursor, c, 4);
    if (!recs || !flags || !paths || (f && !sources) || !constFlags || !constHashes)
        return MODEL_ERR_MATERIALS;
    // The constant names, each ending in a zero.
    b.consts.SetCountExact(c);
    // Offsets are kept while the names are read, since a growing list may move its characters.
    // Pointers are formed only once the list is complete, and adding to it later could leave them
    // dangling.
    TArray<uint32_t> nameAt;
    nameAt.SetCountExact(c);
    for (unsigned i = 0; i < c; ++i) {
        nameAt[i] = b.names.Count();
        for (;;) {
            const uint8_t* ch = cursor->Take(1);
            if (!ch)
                return MODEL_ERR_MATERIALS;
            b.names.Add((char)*ch);
            if (!*ch)
                break;
        }
    }
    // These arrays follow the names, whose length is known only after every terminator has been
    // found, so they cannot be taken with the earlier ones.
    const uint8_t* xfFlags = TakeArray(cursor, r, 4);
    const uint8_t* xfHashes = TakeArray(cursor, r, 4);
    if (!xfFlags || !xfHashes)
        return MODEL_ERR_MATERIALS;

    b.layers.SetCountExact(e);
    // Of the two flag bytes of a layer only the first is kept, and the source byte is stored as it
    // is, without ConvertTexSource.
    for (unsigned i = 0; i < e; ++i)
        b.layers[i] = {flags[2 * i], paths[i], f ? sources[i] : TEX_SOURCE_BASE};
    for (unsigned i = 0; i < c; ++i) {
        MdlBinaryConst& k = b.consts[i];
        k.flags = LeGet32(constFlags + 4 * i);
        k.hash = LeGet32(constHashes + 4 * i);
        k.animIndex = 0;
        k.name = b.names.Ptr() + nameAt[i];
        k.constId = GrMatConstGet(k.name);
    }
    b.transforms.SetCountExact(r);
    for (unsigned i = 0; i < r; ++i) {
        b.transforms[i] = {LeGet32(xfFlags + 4 * i), 0, LeGet32(xfHashes + 4 * i)};
        if (!b.transforms[i].hash)
            g->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
    }
    b.mtls.SetCountExact(m);
    unsigned constant = 0, layers = 0, transforms = 0;
    for (unsigned i = 0; i < m; ++i) {
        const uint8_t* p = recs + 9 * i;
        MdlBinaryMtl& mtl = b.mtls[i];
        mtl.flags = ModelConvertMtlFlags(p[0]);
        // Bit 0x1 is set for every binary material, so its animation index always counts in
        // MaterialColorAnim.
        mtl.flags2 = ModelConvertMtlFlags2(p[0]) | 0x1;
        mtl.nameIndex = p[1];
        mtl.animHash = LeGet32(p + 2);
        mtl.animIndex = 0;
        mtl.layerCount = p[6];
        // Constants are checked against what is left: with four in all, a material taking three
        // and then one asking for two fails. Layers and transforms are only summed here and
        // compared with their counts at the end.
        if (p[7] > c - constant)
            return MODEL_ERR_MATERIALS;
        mtl.firstConst = constant;
        constant += p[7];
        mtl.endConst = constant;
        mtl.transformCount = p[8];
        // Each material takes its layers and transforms in turn, and names a material file.
        mtl.firstLayer = layers;
        mtl.firstTransform = transforms;
        layers += mtl.layerCount;
        transforms += mtl.transformCount;
        if (mtl.nameIndex >= g->m_materialNames.Count())
            return MODEL_ERR_MATERIALS;
    }
    return constant == c && layers == e && transforms == r ? MODEL_ERR_NONE : MODEL_ERR_MATERIALS;
}
