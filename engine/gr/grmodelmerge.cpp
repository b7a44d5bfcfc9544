// Geometry combining: one model whose single submodel is a geoset built from
// several geosets with their world and texture transforms baked in.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmodeli.h"

namespace {

// The texture set spec packs one 4-bit field per texture set, set 0 lowest. A spec of 0x21 fills
// set 0 with the translation and clears set 1; a field of 0 leaves the set as the append wrote it.
const unsigned TEX_SET_FIELD_BITS = 4;
const unsigned TEX_SET_FILL_TRANSLATION = 1;
const unsigned TEX_SET_FILL_ZERO = 2;
// 16-bit indexes reach this many vertices.
const unsigned MAX_COMBINED_VERTICES = 0x10000;

// Counts up to the highest nonzero field, so zero fields below it count too: 0x100 gives 3, and 0
// gives 0.
unsigned SpecFields(uint32_t spec) {
    unsigned fields = 0;
    for (; spec; spec >>= TEX_SET_FIELD_BITS)
        ++fields;
    return fields;
}

}  // namespace

// Null when the geosets together pass what 16-bit indexes can reach.
CGrModel* IGrModelCombineGeosets(unsigned count, CGrGeoset* const geosets[], CGrMaterial* material,
                                 const GrMatrix worldTransform[], const GrMatrix textureTransform[],
                                 uint32_t texSetSpec) {
    ASSERT_TEXT(worldTransform, "worldTransform");
    ASSERT_TEXT(textureTransform, "textureTransform");
    unsigned vertexCount = 0, indexCount = 0;
    for (CGrGeoset* const* geosetCurr = geosets; geosetCurr < geosets + count; ++geosetCurr) {
        // Each geoset is moved by one world matrix, so it can't have several groups that would
        // each need their own.
        ASSERT_TEXT(IGrGeosetGetGroupCount(*geosetCurr) <= 1, "IGrGeosetGetGroupCount(**geosetCurr) <= 1");
        vertexCount += IGrGeosetGetVertexCount(*geosetCurr);
        indexCount += IGrGeosetGetIndexCount(*geosetCurr);
    }
    // Tested before the buffers are allocated, so this return has nothing to free. A total of
    // exactly 65536 passes, its highest index being 65535.
    if (vertexCount > MAX_COMBINED_VERTICES) {
        LogPrintf(LOG_ERROR, "Combined geometry of %u vertices is too large.\n", vertexCount);
        return nullptr;
    }
    // The vertex format needs room both for the sets the material reads and for those the spec
    // reaches. A material range of 1 with a spec of 0x20 gives two sets.
    const unsigned texSets = std::max(IGrMaterialGetTexArrayRange(material), SpecFields(texSetSpec));
    GrGeosetCombined combined;
    GrFvfMake(true, texSets, 1, &combined.fvf, &combined.vertexSize);
    combined.vertexCapacity = vertexCount;
    combined.indexCapacity = indexCount;
    // Both buffers pass to the new geoset through the adopt flags below, so they are not freed
    // here.
    combined.vertices = (uint8_t*)ALLOC((size_t)combined.vertexSize * vertexCount);
    combined.indices = (uint16_t*)ALLOC(sizeof(uint16_t) * indexCount);

    unsigned vertexOffset = 0, indexOffset = 0;
    for (unsigned i = 0; i < count; ++i) {
        // Taken before the append moves vertexOffset on, because the fills below need the place
        // where this geoset's vertices begin.
        const unsigned first = vertexOffset;
        const bool appended =
            IGrGeosetAppend(geosets[i], combined, &vertexOffset, &indexOffset, &worldTransform[i], textureTransform[i]);
        ASSERT(appended);
        // Column 3 of a world matrix is its translation, so these are the x and y at which the
        // geoset is placed.
        const float translation[2] = {worldTransform[i].m[0][3], worldTransform[i].m[1][3]};
        unsigned set = 0;
        for (uint32_t spec = texSetSpec; spec; spec >>= TEX_SET_FIELD_BITS, ++set) {
            const unsigned field = spec & ((1u << TEX_SET_FIELD_BITS) - 1);
            if (field == TEX_SET_FILL_TRANSLATION)
                IGrGeosetFillTexCoords(geosets[i], combined, first, translation, set);
            else if (field == TEX_SET_FILL_ZERO)
                IGrGeosetClearTexCoords(geosets[i], combined, first, set);
        }
    }
    // The geoset is created with the totals of the first loop, so the appends must have written
    // exactly that much. A shortfall would leave unwritten vertices or indexes in it.
    ASSERT_TEXT(vertexOffset == vertexCount, "vertexOffset == vertexCount");
    ASSERT_TEXT(indexOffset == indexCount, "indexOffset == indexCount");

    CGrGeoset* geoset = IGrGeosetCreateObject(vertexCount, combined.fvf, combined.vertices, indexCount,
                                              combined.indices, GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
    CGrIdObject* geometry = geoset;
    CGrModel* model = IGrModelCreateObject(1, &geometry, &material, nullptr, nullptr);
    geoset->Release();  // the model holds it
    return model;
}

// Resolves the handles and builds one world and one texture matrix per geoset, then leaves the
// rest to IGrModelCombineGeosets. A handle that doesn't resolve gives null before anything is
// combined, and so does a vertex total that is too large.
HGrModel GrModelCreateTransformed(unsigned count, const HGrGeoset geosets[], HGrMaterial material,
                                  const float xRows[][4], const float yRows[][4], const float zRows[][4],
                                  const float uRows[][3], const float vRows[][3], uint32_t texSetSpec) {
    ASSERT(PropIsInteractive());
    ASSERT_TEXT(geosets, "geoset");
    ASSERT_TEXT(xRows, "xWorldTransform");
    ASSERT_TEXT(yRows, "yWorldTransform");
    ASSERT_TEXT(zRows, "zWorldTransform");
    ASSERT_TEXT(uRows, "xTextureTransform");
    ASSERT_TEXT(vRows, "yTextureTransform");
    TArray<CGrGeoset*> geosetPtr;
    TArray<GrMatrix> world, texture;
    geosetPtr.SetCountExact(count);
    world.SetCountExact(count);
    texture.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i) {
        geosetPtr[i] = IGrGeosetFromHandle(geosets[i]);
        ASSERT_TEXT(geosetPtr[i], "result");
        if (!geosetPtr[i])
            return nullptr;
        GrMatrixFromRows(&world[i], xRows[i], yRows[i], zRows[i]);
        GrMatrixTexture2d(&texture[i], {uRows[i][0], uRows[i][1], uRows[i][2]}, {vRows[i][0], vRows[i][1], vRows[i][2]});
    }
    CGrMaterial* materialPtr = (CGrMaterial*)HandleGetObject(HandleToRec(material), HANDLE_KEY_GRMATERIAL);
    ASSERT_TEXT(materialPtr, "result");
    if (!materialPtr)
        return nullptr;
    CGrModel* model = IGrModelCombineGeosets(count, geosetPtr.Ptr(), materialPtr, world.Ptr(), texture.Ptr(), texSetSpec);
    return model ? IGrModelMakeHandle(model) : nullptr;
}
