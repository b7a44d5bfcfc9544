// Graphics-layer vertex formats as Direct3D FVF codes and vertex declarations.
#include <cstring>

#include "base/rtl/hash.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/grfvf.h"

// These bits lie where Direct3D encodes the size of each texture coordinate set. Two floats per
// set are encoded as zero there, and this code uses no other size, so the bits are free.
const uint32_t D3DFVF_TANGENT = 0x10000;
const uint32_t D3DFVF_BITANGENT = 0x20000;
const uint32_t D3DFVF_TANGENT_FRAME = 0x40000;
// The three bits above combined. A format with any of them must not reach SetFVF, which would take
// them for coordinate sizes.
const uint32_t D3DFVF_OWN_BITS = 0x70000;

struct Dx9DeclKey {
    uint32_t fvf;
    unsigned GetHash() const { return HashDword(fvf); }
    bool operator==(const Dx9DeclKey& other) const { return fvf == other.fvf; }
};
struct Dx9DeclRecord {
    Dx9DeclKey key;
    IDirect3DVertexDeclaration9* declaration;
    THashLink link;
};

// Translates flag by flag, removing each one it has handled, so that anything without a
// translation is caught at the end.
uint32_t GrFvfToD3dFvf(uint32_t grfvf) {
    ASSERT_TEXT(!(grfvf & GR_FVF_TANGENT_FRAME) || !(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT)),
                "!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))");
    uint32_t result = 0;
    if (grfvf & GR_FVF_TEXCOORD_MASK) {
        // The count moves from one bit field to the other: two sets become 2 << 8, or 0x200.
        result |= GR_FVF_TEXCOORD_COUNT(grfvf) << D3DFVF_TEXCOUNT_SHIFT;
        grfvf &= ~GR_FVF_TEXCOORD_MASK;
    }
    static const struct {
        uint32_t gr, d3d;
    } MAP[] = {
        {GR_FVF_POSITION | GR_FVF_GROUP, D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR},
        {GR_FVF_POSITION, D3DFVF_XYZ},
        {GR_FVF_NORMAL, D3DFVF_NORMAL},
        {GR_FVF_TANGENT, D3DFVF_TANGENT},
        {GR_FVF_BITANGENT, D3DFVF_BITANGENT},
        {GR_FVF_DIFFUSE, D3DFVF_DIFFUSE},
        {GR_FVF_TANGENT_FRAME, D3DFVF_TANGENT_FRAME},
    };
    // The order of the table matters. Position with group must be tried before plain position, and
    // clearing the matched bits keeps the second entry from matching as well.
    for (const auto& entry : MAP) {
        if ((grfvf & entry.gr) == entry.gr) {
            result |= entry.d3d;
            grfvf &= ~entry.gr;
        }
    }
    ASSERT_TEXT(!grfvf, "currFlag");
    return result;
}

// Lays the elements out one after another, so the order of the calls sets the offsets. Position,
// diffuse and one texture set land at 0, 12 and 16, with 24 bytes per vertex. With up to 8 texture
// sets, at most 15 entries are used, including the end marker.
unsigned Dx9BuildDeclaration(uint32_t fvf, D3DVERTEXELEMENT9 elements[16]) {
    unsigned count = 0;
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE usageIndex, WORD bytes) {
        elements[count++] = {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
        offset += bytes;
    };
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    if ((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZB1)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0, 4);
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_TANGENT)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0, 12);
    if (fvf & D3DFVF_BITANGENT)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0, 12);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    // The packed frame uses the same usages and index as the separate vectors above, which is why
    // a format may not have both.
    if (fvf & D3DFVF_TANGENT_FRAME) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_NORMAL, 0, 4);
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TANGENT, 0, 4);
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BINORMAL, 0, 4);
    }
    const unsigned sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (unsigned i = 0; i < sets; ++i)
        add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, (BYTE)i, 8);
    elements[count++] = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
    return count;
}

// Formats with private bits need a declaration, which is created on first use and then kept by
// format code. A failed creation is not stored, so the next call tries again.
void Dx9SetVertexFormat(Dx9Context* context, uint32_t fvf) {
    if (!(fvf & D3DFVF_OWN_BITS)) {
        DX9_CHECK(context->device->SetFVF(fvf));
        return;
    }
    ASSERT(!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT)));
    if (!context->declarations) {
        context->declarations = new THashTable<Dx9DeclRecord, Dx9DeclKey>(&Dx9DeclRecord::link);
    }
    Dx9DeclRecord* record = context->declarations->Find({fvf});
    if (!record) {
        D3DVERTEXELEMENT9 elements[16];
        Dx9BuildDeclaration(fvf, elements);
        IDirect3DVertexDeclaration9* declaration = nullptr;
        if (FAILED(context->device->CreateVertexDeclaration(elements, &declaration)))
            return;  // the previous format stays
        record = new Dx9DeclRecord{{fvf}, declaration, {}};
        context->declarations->Insert(record);
    }
    DX9_CHECK(context->device->SetVertexDeclaration(record->declaration));
}

void Dx9ReleaseVertexDeclarations(Dx9Context* context) {
    if (!context->declarations)
        return;
    while (Dx9DeclRecord* record = context->declarations->Head()) {
        // The link is part of the record, so it must leave the table before the record is deleted.
        context->declarations->Unlink(record);
        record->declaration->Release();
        delete record;
    }
    delete context->declarations;
    context->declarations = nullptr;
}
