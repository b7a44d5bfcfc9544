// The small models frames draw with: textured quads, quads cut from art
// files, nine-part borders and patterned outlines, in frame-local units with
// the identity world transform, and the cache of art-file textures.
#include <cmath>

#include "base/os/win32/core/exeheap.h"
#include "base/rtl/hash.h"
#include "base/rtl/str.h"
#include "engine/frame/frmdrawi.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grxform.h"

namespace {

// CreateModel hands FrameModelVertex arrays over as raw memory, so this format and that struct
// must change together.
const uint32_t VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);
const uint32_t ART_TEXTURE_FLAGS = GR_TEXTURE_NO_LOD_REDUCTION | GR_TEXTURE_NO_MIPMAPS;
const unsigned FRAME_RENDER_PASS = 6;
const uint32_t MATERIAL_FLAGS = 0x3E0;
const uint32_t ART_LAYER_FLAGS = 0x180;
const uint32_t LAYER_FLAGS_KEEP = 0x100000;  // the caller's layer flags stand as they are
const uint32_t LAYER_FLAGS_DEFAULT = 0x12;
const unsigned OUTLINE_SIDE = 32;

// Holds the textures GetArtMaterial loads. Entries stay until FrModelFlushArtTextures, whatever
// happens to the models that used them.
FrameTextureTable s_artTextures(&FrameTextureEntry::m_link);

// Closes the geoset handle once the model is made, so the caller must not use it afterwards. The
// material handle stays the caller's to close.
HGrModel FinishModel(HGrGeoset geoset, HGrMaterial material) {
    HGrGeometry geometry = GrGeometry(geoset);
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    ASSERT_TEXT(model, "model");
    GrModelSetUserTag(model, FRAME_MODEL_TAG);
    GrModelSetRenderPass(model, FRAME_RENDER_PASS);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    GrGeosetClose(geoset);
    return model;
}

HGrModel CreateModel(unsigned vertexCount, const FrameModelVertex vertices[], unsigned indexCount,
                     const uint16_t indices[], HGrMaterial material) {
    // Three position floats and one pair of texture coordinates make 12 + 8 = 20 bytes; padding or
    // a new field would put every vertex after the first out of step.
    static_assert(sizeof(FrameModelVertex) == 20);
    HGrGeoset geoset = GrGeosetCreate(vertexCount, VERTEX_FORMAT, vertices, indexCount, indices, 0);
    return FinishModel(geoset, material);
}

// The caller closes the returned material but not the texture, whose handle belongs to the cache.
HGrMaterial GetArtMaterial(const wchar_t artFilename[], int texOp, uint32_t layerFlags) {
    HGrTexture texture = FrModelLoadTexture(&s_artTextures, artFilename, ART_TEXTURE_FLAGS);
    // The default bits are added to what the caller passed: 0x180 becomes 0x192, while 0x100180
    // goes through unchanged.
    if (!(layerFlags & LAYER_FLAGS_KEEP))
        layerFlags |= LAYER_FLAGS_DEFAULT;
    return GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, MATERIAL_FLAGS,
                            texOp < GR_TEXOP_MODULATE ? 0 : 12);
}

// Texture coordinates of one side of a border: where the inset columns (or
// rows) sit in the art. Insets that do not fit meet at one split point.
struct BorderAxis {
    float a, b;    // inner positions
    float ta, tb;  // their texture coordinates, a's from the low side
};

// Works for an axis running either way. With p0 = 0, p1 = 100, insets 10 and 20 and an art size of
// 50, half is 0.01, a = 10, b = 80, ta = 0.2 * 0.98 + 0.01 = 0.206 and tb = 0.6 * 0.98 + 0.01 =
// 0.598.
BorderAxis BorderSplit(float p0, float p1, float lowInset, float highInset, float artSize) {
    const float half = 0.5f / artSize;
    BorderAxis axis;
    if (p1 > p0) {
        axis.a = p0 + lowInset;
        axis.b = p1 - highInset;
    } else {
        axis.a = p0 - lowInset;
        axis.b = p1 + highInset;
    }
    // The insets fit when b lies on the same side of a as p1 does of p0. Two zero insets pass this
    // test, so the division below does not meet a zero sum.
    if ((axis.b <= axis.a) == (p1 <= p0)) {
        axis.ta = lowInset / artSize * (1 - 2 * half) + half;
        axis.tb = (1 - highInset / artSize) * (1 - 2 * half) + half;
    } else {
        // The length is shared in proportion to the insets. From 0 to 20 with insets 10 and 30 the
        // split is at 5; in art of size 50, ta is then 0.1 and tb is 1 - 15 / 50 = 0.7, so the
        // middle part has no extent and the outer parts are cropped.
        const float split = p0 + (p1 - p0) * lowInset / (lowInset + highInset);
        axis.a = axis.b = split;
        axis.ta = std::fabs(split - p0) / artSize;
        axis.tb = 1 - std::fabs(p1 - split) / artSize;
    }
    return axis;
}

}  // namespace

// Nine quads of two triangles, the centre included. The numbers depend on the vertex order of
// FrModelBuildArtBorder: four groups of four, one group for each corner part.
const uint16_t FR_MODEL_BORDER_INDICES[54] = {
    0, 2,  1, 0, 3,  2,  1,  7,  4,  1,  2,  7,  2,  8,  7,  2,  13, 8,
    3, 13, 2, 3, 12, 13, 4,  6,  5,  4,  7,  6,  7,  9,  6,  7,  8,  9,
    8, 10, 9, 8, 11, 10, 12, 14, 13, 12, 15, 14, 13, 11, 8,  13, 14, 11,
};

// The v coordinates are swapped: the edge at y0 takes uv1.y and the edge at y1 takes uv0.y. The
// material handle is left open for the caller.
HGrModel FrModelCreateQuad(const FrameRect& r, FrameVec2 uv0, FrameVec2 uv1, HGrMaterial material) {
    const FrameModelVertex vertices[4] = {
        {r.x0, r.y0, 0, uv0.x, uv1.y},
        {r.x1, r.y0, 0, uv1.x, uv1.y},
        {r.x0, r.y1, 0, uv0.x, uv0.y},
        {r.x1, r.y1, 0, uv1.x, uv0.y},
    };
    // These vertices run row by row, those of FrModelCreateArtQuad round the rectangle; the index
    // lists differ so that the winding is the same.
    static const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    return CreateModel(4, vertices, 6, indices, material);
}

HGrModel FrModelCreateArtQuad(const FrameRect& r, const wchar_t artFilename[], Coord2u artDims, Coord2u srcPos,
                              Coord2u srcSize, int texOp, uint32_t layerFlags) {
    const float w = (float)artDims.x, h = (float)artDims.y;
    // Coordinates stop at texel centres, so that filtering does not pull in neighbouring art. A
    // piece 32 wide at 0 in art 64 wide runs from 0.5 / 64 to 31.5 / 64. Both art dimensions must
    // be nonzero.
    const float u0 = ((float)srcPos.x + 0.5f) / w, u1 = ((float)(srcPos.x + srcSize.x) - 0.5f) / w;
    const float v0 = ((float)srcPos.y + 0.5f) / h, v1 = ((float)(srcPos.y + srcSize.y) - 0.5f) / h;
    const FrameModelVertex vertices[4] = {
        {r.x0, r.y0, 0, u0, v1},
        {r.x1, r.y0, 0, u1, v1},
        {r.x1, r.y1, 0, u1, v0},
        {r.x0, r.y1, 0, u0, v0},
    };
    static const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    HGrMaterial material = GetArtMaterial(artFilename, texOp, layerFlags | ART_LAYER_FLAGS);
    HGrModel model = CreateModel(4, vertices, 6, indices, material);
    GrMaterialClose(material);
    return model;
}

void FrModelBuildArtBorder(const FrameRect& r, const FrameRect& insets, Coord2u artDims, FrameModelVertex v[16]) {
    const float hx = 0.5f / (float)artDims.x, hy = 0.5f / (float)artDims.y;
    const BorderAxis x = BorderSplit(r.x0, r.x1, insets.x0, insets.x1, (float)artDims.x);
    const BorderAxis y = BorderSplit(r.y0, r.y1, insets.y0, insets.y1, (float)artDims.y);
    // The band at y0 shows the art's last rows: its rows run against y.
    const float va = y.ta, vb = y.tb;
    const float xa = x.a, xb = x.b, ya = y.a, yb = y.b, ua = x.ta, ub = x.tb;
    const FrameModelVertex vertices[16] = {
        {r.x0, r.y0, 0, hx, 1 - hy}, {xa, r.y0, 0, ua, 1 - hy},   {xa, ya, 0, ua, vb},       {r.x0, ya, 0, hx, vb},
        {xb, r.y0, 0, ub, 1 - hy},   {r.x1, r.y0, 0, 1 - hx, 1 - hy}, {r.x1, ya, 0, 1 - hx, vb}, {xb, ya, 0, ub, vb},
        {xb, yb, 0, ub, va},         {r.x1, yb, 0, 1 - hx, va},   {r.x1, r.y1, 0, 1 - hx, hy}, {xb, r.y1, 0, ub, hy},
        {r.x0, yb, 0, hx, va},       {xa, yb, 0, ua, va},         {xa, r.y1, 0, ua, hy},     {r.x0, r.y1, 0, hx, hy},
    };
    for (unsigned i = 0; i < 16; ++i)
        v[i] = vertices[i];
}

HGrModel FrModelCreateArtBorder(const FrameRect& rect, const FrameRect& insets, const wchar_t artFilename[],
                                Coord2u artDims, int texOp, uint32_t layerFlags) {
    FrameModelVertex vertices[16];
    FrModelBuildArtBorder(rect, insets, artDims, vertices);
    HGrMaterial material = GetArtMaterial(artFilename, texOp, layerFlags | ART_LAYER_FLAGS);
    HGrModel model = CreateModel(16, vertices, 54, FR_MODEL_BORDER_INDICES, material);
    GrMaterialClose(material);
    return model;
}

// Column i of the texture is coloured when bit i of the mask is set, and every row is alike. A
// mask of 0xFFFF colours columns 0 to 15 and leaves 16 to 31 at zero.
HGrModel FrModelCreateOutline(const FrameRect& r, uint32_t colour, uint32_t patternMask) {
    const Coord2u dims(OUTLINE_SIDE, OUTLINE_SIDE);
    void** bits = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    uint32_t* pixels = (uint32_t*)bits[0];
    for (unsigned row = 0; row < OUTLINE_SIDE; ++row) {
        for (unsigned i = 0; i < OUTLINE_SIDE; ++i)
            pixels[row * OUTLINE_SIDE + i] = (patternMask >> i & 1) ? colour : 0;
    }
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, dims, 1, ART_TEXTURE_FLAGS);
    GrImageFree(bits);
    const int texOp = GR_TEXOP_BLEND_ALPHA;
    const uint32_t layerFlags = 0x400312;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, MATERIAL_FLAGS, 0);
    // This texture is not in the art cache, so the handle made here has to be closed here.
    HandleClose(HandleToRec(texture));

    // One pattern repeat covers 32 units, so an edge 80 long spans u from 0 to 2.5. Each edge has
    // its own two vertices, because u runs along x on two edges and along y on the other two.
    const float uw = (r.x1 - r.x0) / OUTLINE_SIDE, uh = (r.y1 - r.y0) / OUTLINE_SIDE;
    const FrameModelVertex vertices[8] = {
        {r.x0, r.y0, 0, 0, 0}, {r.x1, r.y0, 0, uw, 0}, {r.x0, r.y1, 0, 0, 0}, {r.x1, r.y1, 0, uw, 0},
        {r.x0, r.y0, 0, 0, 0}, {r.x0, r.y1, 0, uh, 0}, {r.x1, r.y0, 0, 0, 0}, {r.x1, r.y1, 0, uh, 0},
    };
    // One degenerate triangle along each edge.
    static const uint16_t indices[12] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7};
    HGrModel model = CreateModel(8, vertices, 12, indices, material);
    GrMaterialClose(material);
    return model;
}

// Unlinks the entry from its table as well; the loop in FrModelFlushTextures ends only because of
// this.
FrameTextureEntry::~FrameTextureEntry() {
    if (m_texture)
        HandleClose(HandleToRec(m_texture));
    m_link.Unlink();
}

// The file name alone is the key, so textureFlags counts only for the first load of a name. The
// table keeps the returned handle: callers must not close it or use it after a flush.
HGrTexture FrModelLoadTexture(FrameTextureTable* table, const wchar_t filename[], uint32_t textureFlags) {
    FrameTextureEntry* entry = table->Find(THashKeyStr(filename));
    if (!entry) {
        entry = new (ALLOC(sizeof(FrameTextureEntry))) FrameTextureEntry;
        // The name must be set before Insert, which files the entry under it.
        entry->SetStringCopy(filename);
        entry->m_texture = GrTextureCreateFromFile(filename, textureFlags);
        ASSERT_TEXT(entry->m_texture, "texture");
        table->Insert(entry);
    }
    ASSERT_TEXT(entry->m_texture, "ptr->texture");
    return entry->m_texture;
}

void FrModelFlushTextures(FrameTextureTable* table) {
    // Takes the head afresh each time, since the entry just destroyed cannot lead to the next.
    // FREE pairs with the ALLOC under the placement new.
    while (FrameTextureEntry* entry = table->Head()) {
        entry->~FrameTextureEntry();
        FREE(entry);
    }
}

unsigned FrModelTextureCount(const FrameTextureTable& table) {
    unsigned count = 0;
    for (FrameTextureEntry* entry = table.Head(); entry; entry = table.Next(entry))
        ++count;
    return count;
}

void FrModelFlushArtTextures() {
    FrModelFlushTextures(&s_artTextures);
}

unsigned FrModelArtTextureCount() {
    return FrModelTextureCount(s_artTextures);
}
