// The cloud layers: up to two flat discs around the camera at the cloud
// heights of the records that apply, scrolled with the wind, faded near their
// altitude and, over high ground, hidden by an alpha texture made from the
// terrain's heights.
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grxform.h"
#include "engine/map/environment/envint.h"
#include "engine/map/terrain/terrain.h"

namespace {

// Keeps one model per selected cloud record, all built on a single shared disc, and hands the
// visible ones to the caller's list. CloudUpdate settles the selection, rebuilds the models when
// the selection asks for it and moves the scroll; CloudRender relies on that result, since it
// pairs selection entry i with model i. Alpha textures are made separately from the terrain and
// found again by exact cloud height, and remaking them invalidates the selection so that the next
// update builds new materials. Altitude is the negative of z, so terrain and camera heights change
// sign before they are compared.
const unsigned RINGS = 7, RING_VERTICES = ENV_RING_VERTICES;
const float DISC_RADIUS = 28072.0f;
const float FADE_DISTANCE = 500.0f;  // the layer fades out within it of the camera's altitude
const float SCROLL_SCALE = 0.01f;
const unsigned RENDER_PASS = 4;
const uint32_t MATERIAL_FLAGS = 192;
const unsigned SORT_ORDER = 8;

// The cloud texture blended by the alpha texture, mapped onto the map.
HGrMaterial TwoTextureMaterial(HGrTexture cloud, HGrTexture alpha) {
    // The per-stage arrays run in parallel, one element per stage, so a stage added to one must be
    // added to all and to stageCount. The cloud stage uses texture transform 0 and the alpha stage
    // transform 1, the two indices PlaceLayer fills; the last stage has no texture and so no
    // transform, -1.
    const int bufferOp[1] = {GR_TEXOP_BLEND_ALPHA};
    const unsigned stageCount[1] = {3};
    const int args[3] = {0x23, 3, 8};
    const HGrTexture textures[3] = {cloud, alpha, nullptr};
    const int colorOps[3] = {GR_TEXOP_MODULATE, GR_TEXOP_MODULATE, GR_TEXOP_KEEP};
    const int alphaOps[3] = {GR_TEXOP_MODULATE, GR_TEXOP_MODULATE, GR_TEXOP_MODULATE};
    const uint32_t flags[3] = {0xE00, 0x980, 0};
    const int arrays[3] = {0, 0, 0};
    const int transforms[3] = {0, 1, -1};
    return GrMaterialCreateStaged(1, bufferOp, stageCount, 3, args, textures, colorOps, alphaOps, flags, arrays,
                                  transforms, MATERIAL_FLAGS, SORT_ORDER);
}

// The same blending with the alpha stage left out. Only texture transform 0 is in use, so
// PlaceLayer leaves transform 1 alone for these models.
HGrMaterial OneTextureMaterial(HGrTexture cloud) {
    const int bufferOp[1] = {GR_TEXOP_BLEND_ALPHA};
    const unsigned stageCount[1] = {2};
    const int args[2] = {0x23, 8};
    const HGrTexture textures[2] = {cloud, nullptr};
    const int colorOps[2] = {GR_TEXOP_MODULATE, GR_TEXOP_KEEP};
    const int alphaOps[2] = {GR_TEXOP_MODULATE, GR_TEXOP_MODULATE};
    const uint32_t flags[2] = {0xE00, 0};
    const int arrays[2] = {0, 0};
    const int transforms[2] = {0, -1};
    return GrMaterialCreateStaged(1, bufferOp, stageCount, 2, args, textures, colorOps, alphaOps, flags, arrays,
                                  transforms, MATERIAL_FLAGS, SORT_ORDER);
}

// The material the device draws, or null; the alpha form when it takes it.
HGrMaterial LayerMaterial(HGrTexture cloud, HGrTexture alpha, uint32_t* usesAlpha) {
    *usesAlpha = 0;
    // usesAlpha turns 1 only once the device has accepted the material, which keeps it in step
    // with the stages the model really has. A refused material is closed before the simpler one is
    // tried; the caller closes the one returned.
    if (alpha) {
        HGrMaterial material = TwoTextureMaterial(cloud, alpha);
        if (EnvDeviceTakes(material)) {
            *usesAlpha = 1;
            return material;
        }
        GrMaterialClose(material);
    }
    HGrMaterial material = OneTextureMaterial(cloud);
    if (EnvDeviceTakes(material))
        return material;
    GrMaterialClose(material);
    return nullptr;
}

// Model i stands for selection entry i. A record without a texture, or whose material is refused,
// leaves a null in its place instead of moving the later ones up, and CloudRender steps over it.
void RebuildLayers(EnvClouds* clouds) {
    if (!clouds->dome)
        clouds->dome = CloudBuildDome();
    // The old models are closed only after the new ones are built, so that whatever both sets use
    // is not let go in between.
    HGrModel old[ENV_CLOUD_LAYERS];
    for (unsigned i = 0; i < ENV_CLOUD_LAYERS; ++i) {
        old[i] = clouds->layers[i];
        clouds->layers[i] = nullptr;
        clouds->usesAlpha[i] = 0;
    }
    const TArray<EnvSelectEntry>& entries = clouds->select.entries;
    for (unsigned i = 0; i < entries.Count() && i < ENV_CLOUD_LAYERS; ++i) {
        const EnvCloudValues& values = EnvRecordAt(clouds->env, entries[i].index).values.clouds;
        if (!values.texture)
            continue;
        HGrTexture cloud = GrTextureCreateFromFile(values.texture, 0);
        HGrTexture alpha = nullptr;
        // The match is exact float equality, which holds because both sides come from the same
        // record value. While EnvFade moves a height, the value between matches no slot as a rule,
        // and the layer does without alpha until the fade's end invalidates the selection.
        for (unsigned slot = 0; slot < ENV_CLOUD_ALPHA_TEXTURES && !alpha; ++slot)
            if (clouds->alphaHeights[slot] == values.height)
                alpha = clouds->alphaTextures[slot];
        if (HGrMaterial material = LayerMaterial(cloud, alpha, &clouds->usesAlpha[i])) {
            const HGrGeometry geometry = GrGeometry(clouds->dome);
            clouds->layers[i] = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
            GrModelSetRenderPass(clouds->layers[i], RENDER_PASS);
            // The model is built by now, so this function gives up its own hold on the material,
            // and below on the cloud texture. The alpha texture is not closed here because it
            // belongs to clouds->alphaTextures.
            GrMaterialClose(material);
        }
        EnvClose(&cloud);
    }
    for (HGrModel& model : old)
        EnvClose(&model);
}

// White with the alpha of a terrain height against the cloud height H and
// its band B = 2 f H: opaque at or below H - B, clear at H and above.
uint32_t AlphaTexel(float height, float cloudHeight, float band) {
    const float altitude = -height;
    // With H = 1000 and f = 0.25 the band is 500. Terrain at altitude 750 gives 1 - (750 - 1000 +
    // 500) / 500 = 0.5, stored as 127; at 500 it gives 255 and at 1000 it gives 0.
    const float alpha = altitude <= cloudHeight - band ? 1 : 1 - MathMin(1, (altitude - cloudHeight + band) / band);
    return 0x00FFFFFFu | (uint32_t)(255 * alpha) << 24;
}

// Half of the smallest power of two that is at least n: 97 goes up to 128 and gives 64, and 128
// gives 64 too. n must be 2 or more, since 1 gives 0.
unsigned HalfPow2(unsigned n) {
    unsigned p = 1;
    while (p < n)
        p <<= 1;
    return p / 2;
}

HGrTexture BuildAlphaTexture(float cloudHeight, float fadeBand, Terrain* terrain) {
    const TrnCoord dims = TrnGetDims(terrain);
    const unsigned across = dims.x + 1, down = dims.y + 1;  // vertices
    const Coord2u size(HalfPow2(across), HalfPow2(down));
    const unsigned levels = GrImageCalcLevelCount(size);
    void** argb = GrImageAlloc(GR_FORMAT_ARGB8888, size, levels, nullptr);
    const float band = 2 * fadeBand * cloudHeight;
    uint32_t* texels = (uint32_t*)argb[0];
    // Only the top level is filled from the terrain; the mips come from it. Each texel takes one
    // vertex by integer scaling: with 97 vertices and 64 texels, texel 63 reads vertex 63 * 97 /
    // 64 = 95, and the result stays below the vertex count.
    for (unsigned r = 0; r < size.y; ++r)
        for (unsigned c = 0; c < size.x; ++c)
            texels[r * size.x + c] =
                AlphaTexel(TrnGetHeight(terrain, c * across / size.x, r * down / size.y), cloudHeight, band);
    GrImageBuildMips(argb, nullptr, GR_FORMAT_ARGB8888, size, 1, levels, 0);
    void** dxt = GrImageAlloc(GR_FORMAT_DXT5, size, levels, nullptr);
    GrImageConvert(dxt, nullptr, GR_FORMAT_DXT5, argb, nullptr, GR_FORMAT_ARGB8888, size, levels, 0);
    GrImageFree(argb);
    // The flag hands the DXT5 memory to the texture, so only the ARGB copy is freed here.
    return GrTextureCreate(dxt, GR_FORMAT_DXT5, size, levels, GR_TEXTURE_TRANSFER_OWNERSHIP);
}

void AddAlphaTexture(EnvClouds* clouds, const EnvValues& values, Terrain* terrain) {
    const EnvCloudValues& c = values.clouds;
    if (!(values.groups & ENV_GROUP_CLOUDS) || !c.texture || c.fadeBand == 0)
        return;
    // Slots fill from the front without gaps, so the first null one ends the search. Records of
    // equal height share one texture, and the fade band of the first to arrive decides how it
    // looks.
    unsigned slot = 0;
    for (; slot < ENV_CLOUD_ALPHA_TEXTURES && clouds->alphaTextures[slot]; ++slot)
        if (clouds->alphaHeights[slot] == c.height)
            return;
    if (slot == ENV_CLOUD_ALPHA_TEXTURES) {
        LogPrintf(LOG_WARNING, "Maps can have a maximum of %d cloud alpha textures.", (int)ENV_CLOUD_ALPHA_TEXTURES);
        return;
    }
    clouds->alphaHeights[slot] = c.height;
    clouds->alphaTextures[slot] = BuildAlphaTexture(c.height, c.fadeBand, terrain);
}

// The texture and world transforms of a layer drawn around the camera.
void PlaceLayer(const EnvClouds* clouds, HGrModel model, bool usesAlpha, const EnvCloudValues& values,
                const float eye[3]) {
    const float tiling = values.tiling;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // Adding the camera's position, in disc spans, ties the pattern to the map while the disc
    // moves with the camera. With tiling 4, a camera a quarter span from the origin shifts the
    // coordinate by 1, one full repeat.
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, {tiling, tiling, 0},
                              {(eye[0] / ENV_CLOUD_DISC_SPAN + clouds->scroll[0]) * tiling,
                               (eye[1] / ENV_CLOUD_DISC_SPAN + clouds->scroll[1]) * tiling, 0});
    GrModelSetTextureTransform(model, 0);
    if (usesAlpha) {
        const float* r = clouds->env->rect;
        const float w = r[2] - r[0], h = r[3] - r[1];
        // The cloud transform must be cleared first, or the scale below would be combined with it.
        // The second axis is flipped: for a rect from 0 to 1000, a camera at y = 250 maps the
        // disc's centre to 0.75.
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, {ENV_CLOUD_DISC_SPAN / w, -ENV_CLOUD_DISC_SPAN / h, 0},
                                  {(eye[0] - r[0]) / w, 1 - (eye[1] - r[1]) / h, 0});
        GrModelSetTextureTransform(model, 1);
    }
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, -values.height});
    GrModelSetWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace

HGrGeoset CloudBuildDome() {
    EnvVertex vertices[RINGS * RING_VERTICES];
    for (unsigned d = 0; d < RINGS; ++d) {
        // The vertex alpha falls with the square of the radius so that the rim has no visible
        // edge. Ring 3 of 0 to 6 has m = 0.5, radius 14036 and alpha 191; ring 6 has alpha 0.
        const float m = (float)d / (RINGS - 1), r = DISC_RADIUS * m;
        const uint32_t alpha = (uint32_t)(255 * (1 - m * m));
        for (unsigned j = 0; j < RING_VERTICES; ++j) {
            // Dividing by RING_VERTICES - 1 puts the last vertex of a ring back on the first,
            // which closes the circle.
            const float t = 2 * 3.14159265f * (float)j / (RING_VERTICES - 1);
            vertices[d * RING_VERTICES + j] = {
                r * std::cos(t),           r * std::sin(t),        0,
                0x00FFFFFFu | alpha << 24, 0.5f * m * std::cos(t), 0.5f * m * std::sin(t)};
        }
    }
    return EnvRingGeoset(RINGS, vertices);
}

void CloudUpdate(EnvClouds* clouds, float elapsed, const float wind[3]) {
    EnvSelection& select = clouds->select;
    // Sorting comes before the rebuild so that the models are made in the order CloudRender will
    // read the entries.
    select.SortAndCut(ENV_CLOUD_LAYERS);
    if (select.NeedsRebuild())
        RebuildLayers(clouds);
    // One scroll serves every layer, so the speeds are summed by weight: 0.5 at weight 0.6 and
    // 0.25 at weight 0.4 give 0.4. Scroll counts in disc spans, as PlaceLayer adds it to the
    // camera's position in spans.
    float speed = 0;
    for (const EnvSelectEntry& entry : select.entries)
        speed += EnvRecordAt(clouds->env, entry.index).values.clouds.scrollSpeed * entry.weight;
    clouds->scroll[0] += speed * elapsed * wind[0] * SCROLL_SCALE;
    clouds->scroll[1] += speed * elapsed * wind[1] * SCROLL_SCALE;
}

void CloudRender(EnvClouds* clouds, const float eye[3], TArray<HGrModel>* list) {
    const TArray<EnvSelectEntry>& entries = clouds->select.entries;
    for (unsigned i = 0; i < entries.Count() && i < ENV_CLOUD_LAYERS; ++i) {
        const EnvCloudValues& values = EnvRecordAt(clouds->env, entries[i].index).values.clouds;
        HGrModel model = clouds->layers[i];
        if (!values.texture || !model)
            continue;
        // For a layer at 2000 and a camera at altitude 1750, d is 0.5; with opacity 0.5 and weight
        // 1 the alpha is 255 * 0.25 * 0.5, cut to 31.
        const float d = MathMin(1, MathAbs(-eye[2] - values.height) / FADE_DISTANCE);
        const unsigned alpha = (unsigned)(255 * d * d * values.opacity * entries[i].weight);
        // A layer the camera stands in is skipped; the next one still shows.
        if (!alpha)
            continue;
        PlaceLayer(clouds, model, clouds->usesAlpha[i] != 0, values, eye);
        GrModelSetSubmodelColor(model, 0, 0x00FFFFFFu | alpha << 24);
        list->Add(model);
    }
}

void CloudRebuildAlphaTextures(EnvClouds* clouds, Terrain* terrain) {
    // All slots are emptied before any is filled, because AddAlphaTexture takes a null slot as the
    // end of those in use. The global record goes first, so it gets a slot before the regions can
    // use them up.
    for (unsigned slot = 0; slot < ENV_CLOUD_ALPHA_TEXTURES; ++slot) {
        clouds->alphaHeights[slot] = 0;
        EnvClose(&clouds->alphaTextures[slot]);
    }
    const Environment* env = clouds->env;
    AddAlphaTexture(clouds, env->global.values, terrain);
    for (const EnvRecord* record : env->envArray)
        AddAlphaTexture(clouds, record->values, terrain);
    // The layers still carry materials made with the old textures; this makes the next CloudUpdate
    // replace them.
    clouds->select.Invalidate();
}

void CloudDestroy(EnvClouds* clouds) {
    for (HGrModel& model : clouds->layers)
        EnvClose(&model);
    for (HGrTexture& texture : clouds->alphaTextures)
        EnvClose(&texture);
    EnvClose(&clouds->dome);
    clouds->select.entries.Clear();
}
