// Level 0 drawn merged: every level-0 model of the map loaded once as a
// cluster model (a geoset and a texture), the textures packed into one DXT3
// atlas, and per 4 x 4 block of level-0 cells one graphics model that draws
// all the block's instances in one call, each with its own world transform
// and its own place in the atlas, lit by the terrain chunk's light map where
// the device can. Clusters fade out with distance.
#include <cmath>
#include <cstring>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/map/terrain/trntexture.h"
#include "engine/map/zones/znint.h"
#include "engine/model/mdlcluster.h"
#include "engine/model/model.h"

namespace {

// The render pass that every cluster model is assigned when it is built.
const unsigned RENDER_PASS_GROUND_COVER = 8;
const uint32_t TEX_SET_ZEROS_AND_TRANSLATION = 288;  // set 1 zeros, set 2 the instance's (x, y)
const uint32_t WHITE = 0xFFFFFFFF;
const uint32_t ALPHA_SHIFT = 24;
// Clusters fade over the last 768 units before the distance where they vanish.
const float FADE_WIDTH = 768;
// One cell fewer than the level 0 window has to spare, so the fade ends inside the window.
const unsigned FADE_EXTRA_CELLS = 3;
const unsigned CHUNK_CELLS = 32;
const float TWO_PI = 6.2831855f;
const float SWAY_AMPLITUDE[3] = {16, 0.2f, 0};

// The device's capability word: vertex and pixel shaders, and material programs.
const uint32_t CAPS_VERTEX_SHADERS = 0x800000;
const uint32_t CAPS_PIXEL_SHADERS = 0x8000;
const uint32_t CAPS_MATERIAL_PROGRAMS = 0x200;

const uint32_t FALLBACK_MATERIAL_FLAGS = 0x10080;  // no culling
const unsigned GROUND_COVER_SORT = 15;  // the last translucent group of a pass

// The placeholder of a model that did not load: an upright quad, 32 units
// wide and tall, in an opaque white texture.
struct QuadVertex {
    // Position, normal and one texture coordinate pair, 32 bytes in this order, have to match the
    // vertex format flags given to GrGeosetCreate.
    float position[3];
    float normal[3];
    float uv[2];
};
const QuadVertex PLACEHOLDER[4] = {{{-16, 0, 0}, {0, 0, -1}, {0, 1}},
                                   {{-16, 0, -32}, {0, 0, -1}, {0, 0}},
                                   {{16, 0, 0}, {0, 0, -1}, {1, 1}},
                                   {{16, 0, -32}, {0, 0, -1}, {1, 0}}};
// Two triangles sharing the edge 1-2, both wound the same way.
const uint16_t PLACEHOLDER_INDICES[6] = {0, 1, 2, 2, 1, 3};
const unsigned DXT_BLOCK_BYTES = 16;
const unsigned DXT_BLOCK_SIDE = 4;

HGrGeoset PlaceholderGeoset() {
    static_assert(sizeof(QuadVertex) == 32);
    return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1), PLACEHOLDER, 6,
                          PLACEHOLDER_INDICES, 0);
}

HGrTexture WhiteTexture(ZoneAtlasSize size) {
    const Coord2u dims(size.width, size.height);
    void** bits = GrImageAlloc(GR_FORMAT_DXT3, dims, 1, nullptr);
    uint8_t* p = (uint8_t*)bits[0];
    // Width and height are expected in whole 4 x 4 blocks: 64 x 32 gives 16 * 8 = 128 blocks of 16
    // bytes.
    const unsigned blocks = (size.width / DXT_BLOCK_SIDE) * (size.height / DXT_BLOCK_SIDE);
    for (unsigned b = 0; b < blocks; ++b, p += DXT_BLOCK_BYTES) {
        // In a DXT3 block, 8 bytes of alpha come first, then two 16-bit colours, then 4 bytes of
        // colour indices. Zero indices pick the first colour for all 16 texels.
        memset(p, 0xFF, 12);  // opaque alpha, both colours white
        memset(p + 12, 0, 4);
    }
    // The texture takes over the image memory, so it is not freed here.
    return GrTextureCreate(bits, GR_FORMAT_DXT3, dims, 1, GR_TEXTURE_TRANSFER_OWNERSHIP);
}

// Levels down to 4 x 4 of the smallest texture keep every level of every
// texture in whole blocks of its own.
unsigned AtlasLevels(unsigned count, const ZoneAtlasSize sizes[], ZoneAtlasSize atlas) {
    unsigned side = atlas.width < atlas.height ? atlas.width : atlas.height;
    for (unsigned i = 0; i < count; ++i) {
        const ZoneAtlasSize s = ZnAtlasPackedSize(sizes[i]);
        side = s.height < side ? s.height : side;
    }
    unsigned levels = 1;
    // Halves the smallest side until it is one block: 32, 16, 8, 4 makes four levels. A further
    // level would mix neighbouring textures within a block.
    for (; side > DXT_BLOCK_SIDE; side >>= 1)
        ++levels;
    return levels;
}

// The atlas modulated by the light map of the block's chunk, on camera-space
// coordinates turned into the chunk's by texture transform 0.
HGrMaterial LightMaterial(HGrTexture atlas, HGrTexture light) {
    const HGrTexture textures[2] = {atlas, light};
    // The light map's alpha is its darkness: the shade colour over the atlas by it.
    const int ops[2] = {GR_TEXOP_BLEND_ALPHA, GR_TEXOP_BLEND_ALPHA};
    // Only the light map is transformed, and it is clamped so that filtering at a chunk's edge
    // does not bring in the opposite edge.
    const uint32_t flags[2] = {0, GR_TEXFLAG_TRANSFORM | GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_CLAMP_V};
    const int arrays[2] = {0, -1};
    const int transforms[2] = {-1, 0};
    return GrMaterialCreate(2, textures, ops, flags, arrays, transforms, FALLBACK_MATERIAL_FLAGS, GROUND_COVER_SORT);
}

HGrMaterial ClusterMaterial(HGrTexture atlas, HGrTexture light, ZoneCluster* cluster,
                            bool multitexture) {
    const uint32_t caps = (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    // The lit material needs both kinds of shader, a device without material programs and a light
    // map. Otherwise the atlas is drawn alone.
    if ((caps & CAPS_VERTEX_SHADERS) && (caps & CAPS_PIXEL_SHADERS) && !(caps & CAPS_MATERIAL_PROGRAMS) && light) {
        // These flags are results as well: ZnClusterBuild picks the texture coordinate source by
        // the variant flag, and ZnGetRenderModels sets the light transform by the multitextured
        // one.
        cluster->flags |= CLUSTER_FLAG_MULTITEXTURED | (multitexture ? CLUSTER_FLAG_ALT_VARIANT : 0);
        return LightMaterial(atlas, light);
    }
    cluster->flags &= (uint8_t)~CLUSTER_FLAG_MULTITEXTURED;
    const int op = GR_TEXOP_BLEND_ALPHA;
    return GrMaterialCreate(1, &atlas, &op, nullptr, nullptr, nullptr, FALLBACK_MATERIAL_FLAGS, GROUND_COVER_SORT);
}

// Instance rows for the merged model.
struct Row4 {
    float v[4];
};
struct Row3 {
    float v[3];
};
template <class ROW>
auto Rows(const TArray<ROW>& rows) {
    // Views the rows as an array of float[4] or float[3], which works because a row holds nothing
    // but its array. The pointer is good until the TArray grows.
    return reinterpret_cast<const decltype(ROW::v)*>(rows.Ptr());
}

}  // namespace

void ZnClusterAtlasBuild(Zones* zones) {
    TArray<const wchar_t*> collected;
    ZnCollectClusterModelNames(&zones->defs, true, &collected);
    // A level-0 model the texture list does not name has no texture number:
    // its instances are left out of their clusters.
    TArray<const wchar_t*> names;
    TArray<const ZoneTexture*> entries;
    for (const wchar_t* name : collected) {
        if (const ZoneTexture* entry = ZnTextureFind(&zones->cache, name)) {
            // Names and entries are added together, so one index stands for the same model in both
            // and in the arrays sized from them below.
            names.Add(name);
            entries.Add(entry);
        }
    }
    const unsigned n = names.Count();
    // With no models the set stays empty, and ZnClusterBuild then skips every prop by its count
    // check.
    if (!n)
        return;
    TArray<HGrGeoset> geosets;
    TArray<unsigned> texIndex;
    TArray<HGrTexture> textures;
    TArray<uint32_t> clusterFlags;
    geosets.SetCountExact(n);
    texIndex.SetCountExact(n);
    textures.SetCountExact(n);
    clusterFlags.SetCountExact(n);
    // A geoset still null after ModelCreateCluster marks a model that did not load.
    geosets.ClearRange(0, n);
    texIndex.ClearRange(0, n);
    textures.ClearRange(0, n);
    clusterFlags.ClearRange(0, n);
    unsigned texCount = 0;
    ModelCreateCluster(n, names.Ptr(), geosets.Ptr(), &texCount, texIndex.Ptr(), textures.Ptr(),
                       clusterFlags.Ptr());
    TArray<ZoneAtlasSize> sizes;
    sizes.SetCountExact(n);
    TArray<bool> sized;
    sized.SetCountExact(n);
    sized.ClearRange(0, n);
    for (unsigned i = 0; i < n; ++i) {
        const ZoneAtlasSize size = {entries[i]->width, entries[i]->height};
        if (!geosets[i]) {
            geosets[i] = PlaceholderGeoset();
            clusterFlags[i] = 0;
            // The placeholder gets a texture number of its own at the end of the list. Its white
            // texture has the packed size, so it fills its place in the atlas.
            texIndex[i] = texCount;
            textures[texCount++] = WhiteTexture(ZnAtlasPackedSize(size));
        }
        ASSERT_TEXT(texIndex[i] < texCount, "texIndex[index] < texCount");
        // A texture takes the size the list gives its first model.
        if (!sized[texIndex[i]]) {
            sizes[texIndex[i]] = size;
            sized[texIndex[i]] = true;
        }
    }

    TArray<ZoneAtlasPos> positions;
    positions.SetCountExact(texCount);
    const ZoneAtlasSize atlasSize = ZnAtlasPack(texCount, sizes.Ptr(), positions.Ptr());
    ZoneClusters& set = zones->clusterSet;
    const unsigned levels = AtlasLevels(texCount, sizes.Ptr(), atlasSize);
    // The atlas is created empty and filled by the copies below, so it has to allow modification
    // and keep the computed number of levels.
    set.atlas = GrTextureCreateEmpty(GR_FORMAT_DXT3, Coord2u(atlasSize.width, atlasSize.height), levels,
                                     GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_ENABLE_MODIFICATION |
                                         GR_TEXTURE_NO_LOD_REDUCTION);
    for (unsigned t = 0; t < texCount; ++t) {
        if (!textures[t])
            continue;
        // A texture larger than the block it was packed for is cut to the block.
        const ZoneAtlasSize block = ZnAtlasPackedSize(sizes[t]);
        GrTextureBlt(set.atlas, Coord2u(positions[t].x, positions[t].y), textures[t],
                     ImgBltRect{0, 0, block.width, block.height}, 0, 0);
        // A copy that waits for a file texture to load holds it.
        HandleClose(HandleToRec(textures[t]));
    }
    // Indexed by texture number, with one entry more than there are textures so that the highest
    // number fits; 0 means a prop without a texture.
    set.models.SetCountExact(zones->cache.textures.Count() + 1);
    set.models.ClearRange(0, set.models.Count());
    for (unsigned i = 0; i < n; ++i) {
        ZoneClusterModel& m = set.models[entries[i]->number];
        const ZoneAtlasSize block = ZnAtlasPackedSize(sizes[texIndex[i]]);
        const ZoneAtlasPos at = positions[texIndex[i]];
        const float w = (float)atlasSize.width, h = (float)atlasSize.height;
        // The set now owns the geoset; ZnClustersRelease closes it.
        m.geoset = geosets[i];
        // Two rows that map the model's own 0 to 1 coordinates to its place in the atlas. A block
        // 64 wide at x = 128 in an atlas 512 wide has scale 0.125 and offset 0.25, so u = 1
        // becomes 0.375.
        m.texRows[0][0] = (float)block.width / w;
        m.texRows[0][1] = 0;
        m.texRows[0][2] = (float)at.x / w;
        m.texRows[1][0] = 0;
        m.texRows[1][1] = (float)block.height / h;
        m.texRows[1][2] = (float)at.y / h;
        m.flags = clusterFlags[i] & MODEL_CLUSTER_ALT_MTLS;
    }
}

void ZnClusterBuild(Zones* zones, const ZoneCellRect& block, ZoneCluster* cluster) {
    // An existing model has to be released first, since the record is overwritten below.
    ASSERT(!cluster->model);
    ZoneLevel& level = zones->levels[0];
    const ZoneClusters& set = zones->clusterSet;
    TArray<HGrGeoset> geosets;
    TArray<Row4> world[3];
    TArray<Row3> uv[2];
    float heights = 0;
    bool multitexture = false;
    for (int32_t y = block.y0; y < block.y1; ++y) {
        for (int32_t x = block.x0; x < block.x1; ++x) {
            const uint32_t word = *ZnCellSlot(&level, x, y);
            if (!ZnSlotCount(word))
                continue;
            const ZoneProp* props = ZnCellProps(zones, word);
            for (unsigned i = 0; i < ZnSlotCount(word); ++i) {
                const ZoneProp& p = props[i];
                // Props whose texture has no cluster model are left out and do not count toward
                // the mean height.
                if (!p.texture || p.texture >= set.models.Count() || !set.models[p.texture].geoset)
                    continue;
                const ZoneClusterModel& m = set.models[p.texture];
                heights += p.position[2];
                // The geoset, three world rows and two atlas rows are added together, so one index
                // names the same instance in every array.
                geosets.Add(m.geoset);
                ModelMakeTransformRows({p.position[0], p.position[1], p.position[2]},
                                       {p.forward[0], p.forward[1], p.forward[2]}, {p.up[0], p.up[1], p.up[2]}, 1,
                                       world[0].Add()->v, world[1].Add()->v, world[2].Add()->v);
                memcpy(uv[0].Add()->v, m.texRows[0], sizeof(m.texRows[0]));
                memcpy(uv[1].Add()->v, m.texRows[1], sizeof(m.texRows[1]));
                multitexture = multitexture || (m.flags & MODEL_CLUSTER_ALT_MTLS);
            }
        }
    }
    *cluster = ZoneCluster{};
    const unsigned count = geosets.Count();
    // A block with nothing to draw keeps an empty record, which CullClusters passes over by its
    // null model.
    if (!count)
        return;
    // Two tiles in from the corner is the middle of a full 4 x 4 block.
    cluster->centre[0] = (float)block.x0 * ZONE_TILE + 2 * ZONE_TILE;
    cluster->centre[1] = (float)block.y0 * ZONE_TILE + 2 * ZONE_TILE;
    cluster->meanHeight = heights / (float)count;
    // The chunk of the block, counted from the map's western and northern edges: a block 70 tiles
    // east of the western edge is in column 2.
    const int32_t column = (block.x0 - level.bounds.x0) / (int32_t)CHUNK_CELLS;
    const int32_t row = (level.bounds.y1 - 1 - block.y0) / (int32_t)CHUNK_CELLS;
    // Moves the chunk's south-western corner to the origin. Column 2 of a map that starts at tile
    // 0 begins at tile 64, so the x offset is -64 tiles. Rows count southward, hence row + 1 for
    // the southern edge.
    cluster->lightOffset[0] = -ZONE_TILE * (float)(level.bounds.x0 + (int32_t)CHUNK_CELLS * column);
    cluster->lightOffset[1] = -ZONE_TILE * (float)(level.bounds.y1 - (int32_t)CHUNK_CELLS * (row + 1));
    HGrTexture light = nullptr;
    if (zones->terrain) {
        const TrnCoord dims = TrnGetDims(zones->terrain);
        const TrnCoord tile = {(unsigned)(block.x0 - level.bounds.x0), (unsigned)(level.bounds.y1 - 1 - block.y0)};
        // Without terrain, or for a tile outside it, light stays null and ClusterMaterial falls
        // back to the atlas alone.
        if (tile.x < dims.x && tile.y < dims.y)
            light = TrnGetChunkLightTexture(zones->terrain, tile, nullptr);
    }
    // Has to come before the model is created, because it sets the flag that chooses the texture
    // coordinate source there.
    HGrMaterial material = ClusterMaterial(set.atlas, light, cluster, multitexture);
    cluster->model = GrModelCreateTransformed(count, geosets.Ptr(), material, Rows(world[0]), Rows(world[1]),
                                              Rows(world[2]), Rows(uv[0]), Rows(uv[1]),
                                              (cluster->flags & CLUSTER_FLAG_ALT_VARIANT)
                                                  ? TEX_SET_ZEROS_AND_TRANSLATION
                                                  : 0);
    // The local references to light map and material are dropped whether or not the model was
    // created.
    HandleCloseSafe(HandleToRec(light));
    GrMaterialClose(material);
    if (!cluster->model)
        return;
    GrModelSetSubmodelColor(cluster->model, 0, WHITE);
    // The instance rows already hold world positions, so the model as a whole gets the identity.
    // Push and pop leave the caller's world transform as it was.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(cluster->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetRenderPass(cluster->model, RENDER_PASS_GROUND_COVER);
    // Matches the opaque white set above. ZnClusterUpdateFade skips the colour when alpha is
    // unchanged, so the two must agree from the start.
    cluster->alpha = 255;
}

// Resets the whole record, flags and alpha included. On an empty record it changes nothing, so
// blocks without a model can be passed too.
void ZnClusterRelease(ZoneCluster* cluster) {
    if (cluster->model)
        GrModelClose(cluster->model);
    *cluster = ZoneCluster{};
}

void ZnClusterUpdateFade(Zones* zones, ZoneCluster* cluster) {
    const unsigned range = (unsigned)zones->levels[0].range;
    // With range 1920 and 96-unit tiles, far is (20 + 3) * 96 = 2208 and the fade starts at 1440.
    // A cluster at 1632 is a quarter through: 255 * 0.75 rounds to 191. The distance is to the
    // block's centre, so its instances fade together.
    const float far = ZONE_TILE * (float)(range / (unsigned)ZONE_TILE + FADE_EXTRA_CELLS);
    const float dx = cluster->centre[0] - zones->camera[0], dy = cluster->centre[1] - zones->camera[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    uint8_t alpha = 255;
    if (d > far)
        alpha = 0;
    else if (d > far - FADE_WIDTH)
        alpha = (uint8_t)MathMax((float)MathRoundToInt(255 * (1 - (d - (far - FADE_WIDTH)) / FADE_WIDTH)), 0);
    // Avoids touching the model while a cluster stays fully opaque or fully faded.
    if (alpha == cluster->alpha)
        return;
    cluster->alpha = alpha;
    // Alpha goes in the top byte over white: 191 gives 0xBFFFFFFF.
    GrModelSetSubmodelColor(cluster->model, 0, (uint32_t)alpha << ALPHA_SHIFT | (WHITE >> 8));
}

void ZnClusterSetLightTransform(ZoneCluster* cluster) {
    ASSERT_TEXT(cluster->flags & CLUSTER_FLAG_MULTITEXTURED, "cluster->flags & CLUSTER_FLAG_MULTITEXTURED");
    // The chunk's 3072 units across the light map, v from its northern side.
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // Maps u = x / 3072 and v = 1 - y / 3072 within the chunk: a point 768 units east and 768
    // north of its south-western corner gets (0.25, 0.75).
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, {1 / ZONE_CHUNK, -1 / ZONE_CHUNK, 1}, {0, 1, 0});
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, {cluster->lightOffset[0], cluster->lightOffset[1], 0});
    // Brings camera-space positions back to the world before the chunk offset applies. The result
    // depends on the current view, so it is set again whenever the cluster is collected for
    // drawing.
    GrTransformMultiplyInverseView(GR_TRANSFORM_TEXTURE);
    GrModelSetTextureTransform(cluster->model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

void ZnSwayAdvance(Zones* zones, float elapsed, float swayRate) {
    ZoneClusters& set = zones->clusterSet;
    // Kept within one turn, so the phase does not lose float precision as time adds up.
    set.swayPhase = std::fmod(set.swayPhase + elapsed * swayRate, TWO_PI);
    // Registered once, on the first call. The phase advances even without a device; just the
    // upload is skipped.
    static const unsigned s_afs = GrMatConstRegister("znAfs", 1);
    if (!GrDeviceExists())
        return;
    // The three amplitudes and, last, the phase go to the shader as one constant.
    const float value[4] = {SWAY_AMPLITUDE[0], SWAY_AMPLITUDE[1], SWAY_AMPLITUDE[2], set.swayPhase};
    GrDeviceSetShaderConstant(nullptr, s_afs, value);
}

void ZnClustersRelease(Zones* zones) {
    // The block models are closed before the geosets and the atlas they were made from.
    for (ZoneCluster& cluster : zones->clusters)
        ZnClusterRelease(&cluster);
    ZoneClusters& set = zones->clusterSet;
    for (ZoneClusterModel& m : set.models)
        HandleCloseSafe(HandleToRec(m.geoset));
    set.models.Clear();
    HandleCloseSafe(HandleToRec(set.atlas));
    set.atlas = nullptr;
    // The visible lists may still point to clusters whose models are now gone, so a new cull is
    // required before models are collected again.
    zones->propsInvalid = true;
}
