// The sky: a dome around the camera with up to two blended layers of the
// records that apply, a second dome for the layers' third textures where the
// device runs shaders, and the sun sprite.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grxform.h"
#include "engine/map/environment/envint.h"

namespace {

const unsigned RINGS = 11, RING_VERTICES = ENV_RING_VERTICES;
// Height and radius of each ring as parts of the dome radius, and its texture v.
const float RING_SHAPE[RINGS][3] = {
    {0, 1, 1},         {0.03125f, 1, 0.96875f}, {0.0625f, 1, 0.9375f}, {0.125f, 1, 0.875f},   {0.25f, 1, 0.75f},
    {1, 1, 0.25f},     {1, 0.5f, 0.125f},       {1, 0.25f, 0.0625f},   {1, 0.125f, 0.03125f}, {1, 0.0625f, 0.015625f},
    {1, 0, 0.001953f},
};
const float PI = 3.14159265f;
const unsigned RENDER_PASS = 4;
// DeviceRunsShaders asks for both bits, so a device that reports just one of them is treated as
// fixed-function.
const uint32_t CAPS_SHADERS = 0x800000 | 0x8000;
const uint32_t CAPS_PROGRAMS = 0x200;
const uint32_t LAYER_WORD = 0x300;
const uint32_t LAYER_MATERIAL_FLAGS = 192, SECOND_MATERIAL_FLAGS = 449, FIXED_MATERIAL_FLAGS = 448;
const unsigned LAYER_SORT = 3, SECOND_SORT = 7, SUN_SORT = 4;
const int LAYER_BLEND = GR_TEXOP_LOAD, SECOND_BLEND = GR_TEXOP_BLEND_PREMULTIPLIED;
const float SUN_HALF_EXTENT = 25000.0f;
// Used in place of 1 / h² when the haze height is 0. With a zero offset even the lowest grey
// level, 1/255, gives about 392157, which the vertex shaders clamp to k = 1, so no haze is mixed
// in.
const float NO_HAZE = 100000000.0f;

// Without a device the word is 0, so the capability tests fail and the sky takes its
// fixed-function paths.
uint32_t Caps() {
    return GrDeviceExists() ? (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
}

bool DeviceRunsShaders() {
    return (Caps() & CAPS_SHADERS) == CAPS_SHADERS;
}

// The model takes its matrix from the top of the world stack. The push and pop leave the caller's
// matrix as it was.
void SetIdentityWorld(HGrModel model) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// Without a device the value is dropped. SkyUpdate and SkyRender send their constants again on
// later calls.
void SetConstant(unsigned id, float x, float y, float z, float w) {
    if (!GrDeviceExists())
        return;
    const float value[4] = {x, y, z, w};
    GrDeviceSetShaderConstant(nullptr, id, value);
}

// Gives the caller a handle of its own to close, independent of the one passed in.
HGrTexture Duplicate(HGrTexture texture) {
    return HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(texture)));
}

// A model of one geoset and material, drawn in the sky pass.
HGrModel SkyModel(HGrGeoset geoset, HGrMaterial material) {
    const HGrGeometry geometry = GrGeometry(geoset);
    // Callers close their geoset and material right after this, so the model must live on
    // references of its own.
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    GrModelSetRenderPass(model, RENDER_PASS);
    SetIdentityWorld(model);
    return model;
}

// Needs domeRadius and the placeholder to be set. The solid material only fills the slot until
// RebuildMaterials puts the real one on the dome.
HGrModel DomeModel(EnvSky* sky) {
    HGrGeoset dome = SkyBuildDome(sky->domeRadius);
    const int load = GR_TEXOP_LOAD;
    HGrMaterial solid = GrMaterialCreate(1, &sky->placeholder, &load, nullptr, nullptr, nullptr, 0, 0);
    HGrModel model = SkyModel(dome, solid);
    GrMaterialClose(solid);
    GrGeosetClose(dome);
    return model;
}

HGrMaterial ImageMaterial(EEnvSkyImage image, unsigned count, const HGrTexture textures[], uint32_t flags) {
    const TArray<uint8_t>& bytes = EnvSkyImage(image);
    return GrMaterialCreateFromData(bytes.Count(), bytes.Ptr(), count, textures, 0, nullptr, flags);
}

// Builds one pass from a pair of the programs Init created, so it is only usable when useShaders
// is set. The count is the number of textures in the pass, not of layers.
HGrMaterial ProgramMaterial(const EnvSky* sky, EEnvSkyProgram pixel, EEnvSkyProgram vertex, unsigned count,
                            const HGrTexture textures[], int blend, uint32_t flags, unsigned sort) {
    // Sized for the largest case, a ramp and a second texture for each layer; smaller materials
    // use the front of it.
    uint32_t words[2 * ENV_SKY_LAYERS];
    for (uint32_t& word : words)
        word = LAYER_WORD;
    const unsigned counts[1] = {count};
    return GrMaterialCreateFromProgram(1, &sky->programs[pixel], &sky->programs[vertex], counts, textures, words,
                                       nullptr, nullptr, &blend, flags, sort);
}

// The fixed-function layers: the ramps, with the scrolled second textures
// where a layer has one.
HGrMaterial FixedLayerMaterial(unsigned count, const HGrTexture ramps[], const HGrTexture seconds[],
                               const bool hasSecond[]) {
    HGrTexture textures[4];
    int ops[4];
    uint32_t words[4];
    int arrays[4] = {0, 0, 0, 0};
    const int transforms[4] = {-1, 0, -1, 0};
    unsigned n = 0;
    if (count == 1 && !hasSecond[0]) {
        textures[0] = ramps[0];
        ops[0] = GR_TEXOP_LOAD;
        words[0] = 0x300;
        return GrMaterialCreate(1, textures, ops, words, nullptr, nullptr, FIXED_MATERIAL_FLAGS, LAYER_SORT);
    }
    if (count == 1) {
        textures[n] = ramps[0], ops[n] = GR_TEXOP_LOAD, words[n++] = 0x300;
        textures[n] = seconds[0], ops[n] = GR_TEXOP_BLEND_ALPHA, words[n++] = 0xB00;
        return GrMaterialCreate(n, textures, ops, words, arrays, nullptr, FIXED_MATERIAL_FLAGS, LAYER_SORT);
    }
    // Two ramps alone need two stages. If either layer has a second texture, the four-stage form
    // below is used for both, and the layer without one samples the placeholder.
    if (!hasSecond[0] && !hasSecond[1]) {
        textures[n] = ramps[0], ops[n] = GR_TEXOP_LOAD, words[n++] = 0x300;
        textures[n] = ramps[1], ops[n] = GR_TEXOP_BLEND_ALPHA, words[n++] = 0x312;
        return GrMaterialCreate(n, textures, ops, words, arrays, nullptr, FIXED_MATERIAL_FLAGS, LAYER_SORT);
    }
    textures[n] = ramps[0], ops[n] = GR_TEXOP_LOAD, words[n++] = 0x300;
    textures[n] = seconds[0], ops[n] = GR_TEXOP_BLEND_ALPHA, words[n++] = 0xB00;
    textures[n] = ramps[1], ops[n] = GR_TEXOP_BLEND_ALPHA, words[n++] = 0x312;
    textures[n] = seconds[1], ops[n] = GR_TEXOP_BLEND_ALPHA, words[n++] = 0xB12;
    return GrMaterialCreate(n, textures, ops, words, arrays, transforms, FIXED_MATERIAL_FLAGS, LAYER_SORT);
}

// Picks the form the device can run: a material image if it runs shaders but lacks CAPS_PROGRAMS,
// the programs if it has that bit and accepts the material, and fixed-function stages otherwise.
HGrMaterial CreateLayerMaterial(const EnvSky* sky, unsigned count, const HGrTexture ramps[], const HGrTexture seconds[],
                                const bool hasSecond[]) {
    ASSERT_TEXT(count, "count");
    ASSERT_TEXT(ramps[0], "ramps[0]");
    if (sky->useShaders) {
        HGrTexture textures[2 * ENV_SKY_LAYERS];
        // The pixel shaders expect ramps in even stages and second textures in odd ones: two
        // layers give ramp 0, second 0, ramp 1, second 1. A layer without a second texture still
        // fills its stage, with the placeholder.
        for (unsigned i = 0; i < count; ++i) {
            textures[2 * i] = ramps[i];
            textures[2 * i + 1] = seconds[i];
        }
        if (!(Caps() & CAPS_PROGRAMS))
            return ImageMaterial(count == 1 ? ENV_SKY_IMAGE_LAYER1 : ENV_SKY_IMAGE_LAYER2, 2 * count, textures,
                                 LAYER_MATERIAL_FLAGS);
        HGrMaterial material =
            ProgramMaterial(sky, count == 1 ? ENV_SKY_PS_LAYER1 : ENV_SKY_PS_LAYER2, ENV_SKY_VS_LAYER, 2 * count,
                            textures, LAYER_BLEND, LAYER_MATERIAL_FLAGS, LAYER_SORT);
        // A program material the device refuses is closed, and control falls through to the
        // fixed-function layers.
        if (EnvDeviceTakes(material))
            return material;
        GrMaterialClose(material);
    }
    return FixedLayerMaterial(count, ramps, seconds, hasSecond);
}

// Makes the materials of both domes from the selected records. SortAndCut must have run first,
// since the arrays here hold at most ENV_SKY_LAYERS layers.
void RebuildMaterials(EnvSky* sky) {
    const TArray<EnvSelectEntry>& entries = sky->select.entries;
    ASSERT_TEXT(entries.Count(), "m_selectArray.Count()");
    ASSERT_TEXT(entries.Count() <= ENV_SKY_LAYERS, "m_selectArray.Count() <= MAX_LAYERS");
    const unsigned count = entries.Count();
    // Indexed by kind of texture first and layer second, so that a row such as textures[2] can be
    // passed on as the texture list of a material. Slots of unused layers stay null.
    HGrTexture textures[ENV_SKY_TEXTURES][ENV_SKY_LAYERS] = {};
    bool present[ENV_SKY_TEXTURES][ENV_SKY_LAYERS] = {};
    unsigned named[ENV_SKY_TEXTURES] = {};
    for (unsigned i = 0; i < count; ++i) {
        const EnvSkyValues& values = EnvRecordAt(sky->env, entries[i].index).values.sky;
        for (unsigned j = 0; j < ENV_SKY_TEXTURES; ++j) {
            const wchar_t* name = values.layer[j];
            HGrTexture& texture = textures[j][i];
            if (!name) {
                // Even a missing texture gets its own handle, so the closing loop at the end can
                // treat the slots alike.
                texture = Duplicate(sky->placeholder);
                continue;
            }
            present[j][i] = true;
            ++named[j];
            // Ramps come from the cache, which keeps its own handle, hence the duplicate. Second
            // and third textures are loaded anew at each rebuild and belong to this function.
            texture = j == 0 ? Duplicate(SkyCacheTexture(sky, name)) : GrTextureCreateFromFile(name, 0);
        }
    }
    // One named third texture in any selected layer is enough for SkyRender to draw the second
    // dome. With none, the dome still gets its material but is left out of the list.
    sky->thirdTextures = named[2] > 0;
    HGrMaterial layer = CreateLayerMaterial(sky, count, textures[0], textures[1], present[1]);
    GrModelSetMaterial(sky->layerDome, layer);
    GrMaterialClose(layer);
    if (sky->secondDome) {
        ASSERT_TEXT(count, "count");
        ASSERT_TEXT(sky->useShaders, "m_useShaders");
        HGrMaterial second =
            !(Caps() & CAPS_PROGRAMS)
                ? ImageMaterial(count == 1 ? ENV_SKY_IMAGE_SECOND1 : ENV_SKY_IMAGE_SECOND2, count, textures[2],
                                SECOND_MATERIAL_FLAGS)
                : ProgramMaterial(sky, count == 1 ? ENV_SKY_PS_SECOND1 : ENV_SKY_PS_SECOND2, ENV_SKY_VS_SECOND, count,
                                  textures[2], SECOND_BLEND, SECOND_MATERIAL_FLAGS, SECOND_SORT);
        GrModelSetMaterial(sky->secondDome, second);
        GrMaterialClose(second);
    }
    // The materials hold what they need by now; these are the handles taken in the loop above.
    for (auto& row : textures)
        for (HGrTexture& texture : row)
            EnvClose(&texture);
}

// Replaces the sun sprite. The old one is closed before the early return, so a record without a
// sun texture, or with size 0, leaves the sky without a sun.
void BuildSun(EnvSky* sky, const EnvSkyValues& values, const float sunDirection[3]) {
    EnvClose(&sky->sun);
    if (!values.sunTexture || values.sunSize == 0)
        return;
    // This is half the side of the quad: a sunSize of 0.1 gives 2500, a sprite 5000 units across.
    const float extent = SUN_HALF_EXTENT * values.sunSize;
    // The light direction points away from the sun, so it is reversed to put the sprite on the
    // side the light comes from.
    const float towards[3] = {-sunDirection[0], -sunDirection[1], -sunDirection[2]};
    float corners[4][3];
    SkyBuildSunQuad(sky->domeRadius, extent, extent, towards, corners);
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EnvVertex vertices[4];
    for (unsigned i = 0; i < 4; ++i)
        vertices[i] = {corners[i][0], corners[i][1], corners[i][2], 0xFFFFFFFF, uv[i][0], uv[i][1]};
    // Two triangles sharing the edge between corners 1 and 2, in the corner order SkyBuildSunQuad
    // writes.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset quad = GrGeosetCreate(4, ENV_VERTEX_FVF, vertices, 6, indices, 0);
    HGrTexture texture = GrTextureCreateFromFile(values.sunTexture, 0);
    const int op = GR_TEXOP_BLEND_ALPHA;
    const uint32_t word = 0x180;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &word, nullptr, nullptr, FIXED_MATERIAL_FLAGS, SUN_SORT);
    sky->sun = SkyModel(quad, material);
    GrMaterialClose(material);
    EnvClose(&texture);
    GrGeosetClose(quad);
}

// Loads the ramps of the global values and of each record with a sky group up front, so a change
// of record finds them in the cache. Only layer[0] is loaded, as RebuildMaterials caches no other
// kind.
void PreloadTextures(EnvSky* sky) {
    const Environment* env = sky->env;
    if (env->global.values.sky.layer[0])
        SkyCacheTexture(sky, env->global.values.sky.layer[0]);
    for (const EnvRecord* record : env->envArray)
        if ((record->values.groups & ENV_GROUP_SKY) && record->values.sky.layer[0])
            SkyCacheTexture(sky, record->values.sky.layer[0]);
}

// The order matters. DomeModel and SkyCacheTexture need the placeholder, and useShaders decides
// whether there is a second dome and how cached ramps are loaded, so both are set before those
// calls.
void Init(EnvSky* sky, float radius, const EnvValues& result, const float sunDirection[3]) {
    sky->domeRadius = radius;
    sky->initialised = 1;
    sky->placeholder = GrTextureCreateSolid(0);
    sky->device = GrDeviceGetMark().serial;
    sky->useShaders = DeviceRunsShaders();
    sky->layerDome = DomeModel(sky);
    if (sky->useShaders) {
        sky->secondDome = DomeModel(sky);
        for (unsigned p = 0; p < ENV_SKY_PROGRAMS; ++p) {
            const EEnvSkyProgram program = (EEnvSkyProgram)p;
            const EnvSkyCode code = EnvSkyProgram(program);
            // Kind 1 marks the two vertex programs and 0 the pixel programs.
            const uint32_t kind = program == ENV_SKY_VS_LAYER || program == ENV_SKY_VS_SECOND ? 1 : 0;
            // The 8 is the length of ENV_SKY_PROGRAM_CONSTANTS, whose order fixes the register
            // each name is bound to.
            sky->programs[p] = GrMaterialProgramCreate(kind, code.bytes, code.tokens, 8, ENV_SKY_PROGRAM_CONSTANTS);
        }
        sky->hazeScale = GrMatConstGet("skyHazeScale");
        sky->blendWeights[0] = GrMatConstGet("skyBlendWeights0");
        sky->blendWeights[1] = GrMatConstGet("skyBlendWeights1");
        sky->cloudScroll[0] = GrMatConstGet("skyCloudScroll1");
        sky->cloudScroll[1] = GrMatConstGet("skyCloudScroll2");
    }
    BuildSun(sky, result.sky, sunDirection);
    PreloadTextures(sky);
}

// Everything the sky built for its device's capabilities.
void Release(EnvSky* sky) {
    // The radius, the scroll offsets and the selection are not touched, which lets FollowDevice
    // call Init again with the same radius and the clouds go on from where they were.
    EnvClose(&sky->layerDome);
    EnvClose(&sky->secondDome);
    EnvClose(&sky->sun);
    for (HGrMaterialProgram& program : sky->programs)
        EnvClose(&program);
    while (EnvSkyCacheEntry* entry = sky->cache.Head()) {
        sky->cache.Unlink(entry);
        EnvClose(&entry->texture);
        // Gives back the reference SkyCacheTexture took when it made the entry.
        EnvNameRelease(entry->name);
        delete entry;
    }
    EnvClose(&sky->placeholder);
}

// A device made since the sky was built, which may run other programs: the
// materials are made again for it, and the whole sky where it runs shaders
// and the old one did not, or the other way round.
void FollowDevice(EnvSky* sky, unsigned device, const EnvValues& result, const float sunDirection[3]) {
    // Recorded before the early return, so that a device is followed once and not on each update.
    // Invalidating the selection makes SkyUpdate rebuild the materials later in the same call.
    sky->device = device;
    sky->select.Invalidate();
    if (DeviceRunsShaders() == (sky->useShaders != 0))
        return;
    Release(sky);
    Init(sky, sky->domeRadius, result, sunDirection);
}

// The remainder of offset / 2 pi after division by 1, with the offset's sign.
float ScrollFraction(float offset) {
    // Whole turns drop out, as the texture repeats: an offset of 3 pi gives 0.5, and -3 pi gives
    // -0.5.
    return std::fmod(offset / (2 * PI), 1.0f);
}

}  // namespace

void SkyConstruct(EnvSky* sky) {
    sky->thirdTextures = 1;
    // A quarter turn, which ScrollFraction turns into 0.25, so the third textures start out of
    // step with the second ones.
    sky->scroll[1] = PI / 2;
}

// Builds the rings from the rim up to the apex, with up along negative z. The first five rings
// have the full radius and form a short wall; the rest close in to a point at height r.
HGrGeoset SkyBuildDome(float r) {
    EnvVertex vertices[RINGS * RING_VERTICES];
    for (unsigned k = 0; k < RINGS; ++k) {
        const float a = RING_SHAPE[k][0], b = RING_SHAPE[k][1], c = RING_SHAPE[k][2];
        const float shade = 255 * (1 - c) * (1 - c);
        // The grey level the haze is computed from: v = 0.75 gives 255 * 0.0625, cut to 15, and
        // the apex 254. The rim would give 0, which no haze scale could lift, so it is raised to 1
        // for NO_HAZE to work there too.
        const uint32_t g = (uint32_t)(shade < 1 ? 1 : shade);
        for (unsigned j = 0; j < RING_VERTICES; ++j) {
            // The last vertex of a ring lies on the first, but with u = 0 instead of 1. This seam
            // lets the texture go round exactly once without running backwards over the last quad.
            const float t = 2 * PI * (float)j / (RING_VERTICES - 1);
            vertices[k * RING_VERTICES + j] = {b * r * std::cos(t),
                                               b * r * std::sin(t),
                                               -a * r,
                                               0xFF000000u | g << 16 | g << 8 | g,
                                               1 - (float)j / (RING_VERTICES - 1),
                                               c};
        }
    }
    return EnvRingGeoset(RINGS, vertices);
}

// Places a flat quad at radius along direction, facing the centre. The direction must have unit
// length for that distance to hold, as it is not normalised here.
void SkyBuildSunQuad(float radius, float a, float b, const float direction[3], float corners[4][3]) {
    float across[3] = {direction[1], -direction[0], 0};
    // A vertical direction has no horizontal perpendicular, and a zero vector cannot be
    // normalised, so the x axis is used instead.
    if (across[0] == 0 && across[1] == 0)
        across[0] = 1;
    MathVec3Normalize(across);
    float up[3];
    MathVec3Cross(up, direction, across);
    MathVec3Normalize(up);
    const float signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned c = 0; c < 3; ++c)
            corners[i][c] = direction[c] * radius + signs[i][0] * a * across[c] + signs[i][1] * b * up[c];
}

// Returns the cache's own handle, which stays valid until Release. A caller that wants to keep or
// close it must duplicate it, as RebuildMaterials does.
HGrTexture SkyCacheTexture(EnvSky* sky, const wchar_t* name) {
    ASSERT_TEXT(sky->placeholder, "m_placeHolderTexture");
    ASSERT(name);
    // The cache keeps its own reference on the pooled name: a caller's name
    // need not outlive it.
    const wchar_t* pooled = EnvNameIntern(name);
    const unsigned hash = StrHash(pooled);
    // Comparing pointers is enough, because the pool hands out one pointer for a name as long as a
    // reference is held.
    const auto same = [pooled](const EnvSkyCacheEntry* e) { return e->name == pooled; };
    if (EnvSkyCacheEntry* entry = sky->cache.FindIf(hash, same)) {
        // The entry found already holds a reference, so the one just taken is given back.
        EnvNameRelease(pooled);
        return entry->texture;
    }
    EnvSkyCacheEntry* entry = new EnvSkyCacheEntry{pooled, nullptr, {}};
    if (sky->useShaders) {
        entry->texture = GrTextureCreateFromFile(pooled, 0);
    } else {
        void** bits;
        EGrFormat format;
        Coord2u dims;
        unsigned levels;
        if (GrImageLoadFromFile(pooled, &bits, nullptr, &format, &dims, &levels)) {
            // Fixed-function devices get the ramp as RGB565 with a full mip chain; levels the file
            // lacks are built before the conversion.
            const unsigned all = GrImageCalcLevelCount(dims);
            if (levels < all)
                GrImageBuildMips(bits, nullptr, format, dims, levels, all, 0);
            void** rgb = GrImageAlloc(GR_FORMAT_RGB565, dims, all, nullptr);
            GrImageConvert(rgb, nullptr, GR_FORMAT_RGB565, bits, nullptr, format, dims, all, 0);
            GrImageFree(bits);
            // The texture takes over the converted pixels, so only the loaded ones are freed here.
            entry->texture = GrTextureCreate(rgb, GR_FORMAT_RGB565, dims, all, GR_TEXTURE_TRANSFER_OWNERSHIP);
        } else {
            // A failed load is cached as well, so the file is not tried again at each rebuild.
            entry->texture = Duplicate(sky->placeholder);
        }
    }
    sky->cache.Insert(entry, hash);
    return entry->texture;
}

// Per-frame step: sets the sky up on first use, follows a changed device, renews the sun, cuts the
// selection to the layers that fit and rebuilds the materials if needed, then sets the weights and
// advances the scroll. The selection must already hold at least one entry.
void SkyUpdate(EnvSky* sky, float elapsed, Environment* env, const EnvValues& result) {
    const float* sunDirection = env->lights.sunDirection;
    if (!sky->initialised) {
        ASSERT_TEXT(sky->farDist != 0, "m_farDist != 0");
        Init(sky, sky->farDist, result, sunDirection);
    }
    const unsigned device = GrDeviceGetMark().serial;
    // A serial of 0 is no device; the sky then keeps what it has until there is one again.
    if (device && device != sky->device)
        FollowDevice(sky, device, result, sunDirection);
    const EnvValues& applied = env->applied;
    // The sun is rebuilt only where the new values differ from the applied ones. Texture names are
    // compared as pointers, not as text.
    if (result.sky.sunSize != applied.sky.sunSize || result.sky.sunTexture != applied.sky.sunTexture ||
        result.light.sunAngle != applied.light.sunAngle)
        BuildSun(sky, result.sky, sunDirection);
    EnvSelection& select = sky->select;
    ASSERT_TEXT(select.entries.Count(), "m_selectArray.Count()");
    // Must come before the rebuild, which asserts that no more than ENV_SKY_LAYERS entries are
    // left.
    select.SortAndCut(ENV_SKY_LAYERS);
    if (select.NeedsRebuild())
        RebuildMaterials(sky);
    // The materials for a single layer use no weights, so there is nothing to send for one.
    if (select.entries.Count() == 2) {
        const float w0 = select.entries[0].weight;
        if (sky->useShaders) {
            SetConstant(sky->blendWeights[0], 0, 0, 0, w0);
            SetConstant(sky->blendWeights[1], 0, 0, 0, select.entries[1].weight);
        } else {
            // The share of the second layer, repeated in all four channels: w0 = 0.75 gives 255 -
            // 191 = 64 and the colour 0x40404040. The weight must lie in 0..1, or the subtraction
            // leaves the byte range.
            const uint32_t v = 255 - (uint32_t)MathFloorToInt(255 * w0);
            GrModelSetColor(sky->layerDome, v * 0x01010101u);
        }
    }
    // The offsets are angles that grow without being wrapped here. At a scroll speed of 1 a full
    // turn takes 64 pi, about 201, units of elapsed.
    sky->scroll[0] += elapsed * applied.sky.scroll1 / 32;
    sky->scroll[1] += elapsed * applied.sky.scroll2 / 32;
}

// Adds the sky's models to the list and sets their constants or transforms. Before the first
// SkyUpdate there is nothing to draw.
void SkyRender(EnvSky* sky, const EnvSkyValues& applied, TArray<HGrModel>* list) {
    if (!sky->initialised)
        return;
    const float f1 = ScrollFraction(sky->scroll[0]);
    if (sky->useShaders) {
        const float h = applied.hazeHeight;
        // Sets k = q / h² - offset in the vertex shaders: with h = 0.5 and no offset the scale is
        // 4, so the haze is gone from a grey level of 0.25 upwards.
        SetConstant(sky->hazeScale, h == 0 ? NO_HAZE : 1 / (h * h), -applied.hazeOffset, 0, 0);
        SetConstant(sky->cloudScroll[0], f1, 0, 0, 0);
        if (sky->secondDome)
            SetConstant(sky->cloudScroll[1], ScrollFraction(sky->scroll[1]), 0, 0, 0);
    } else {
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, {f1, 0, 0});
        GrModelSetTextureTransform(sky->layerDome, 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }
    list->Add(sky->layerDome);
    if (sky->secondDome && sky->thirdTextures) {
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        // Maps domeScale 0 to half size and caps it at 0.975 from 0.95 upwards, so the second dome
        // stays inside the layer dome.
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, 0.5f + 0.5f * MathMin(applied.domeScale, 0.95f));
        GrModelSetWorldTransform(sky->secondDome, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        list->Add(sky->secondDome);
    }
    if (sky->sun)
        list->Add(sky->sun);
}

void SkyDestroy(EnvSky* sky) {
    Release(sky);
    sky->select.entries.Clear();
}
