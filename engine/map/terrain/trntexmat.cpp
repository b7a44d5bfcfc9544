// The chunk materials of the texturing, by display mode and by what the
// device runs, and the public operations on the display mode, the variant and
// the texture colours.
//
// Each kind of material is a chain: the material programs where the device
// has them, validated once per terrain (a failure is remembered and the path
// not tried again), the staged or layer forms after them; the compiled
// material images where it has none. The reflection chains add the
// environment's cube map over the ground and fall back to the plain chains.
#include "engine/gr/grdevice.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatprog.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnshaders.h"
#include "engine/map/terrain/trntexture.h"

namespace ITerrain {

namespace {

const unsigned SORT_TERRAIN = 1;
const uint32_t FILTER_LOW = 0x180;    // clamped coordinates
const uint32_t FILTER_HIGH = 0x2180;  // and anisotropic filtering, from quality 3
const unsigned FILTER_HIGH_QUALITY = 3;
const unsigned SHINY_HIGH_QUALITY = 3;
const uint32_t LAYER_FLAGS_PLAIN = 0x62;  // added to the filter where the layer stands alone
const uint32_t OVERLAY_FLAGS = 0x980;
const int NO_TRANSFORM = -1;

// Device capabilities: material programs, pixel and vertex shaders.
const uint32_t CAPS_PROGRAMS = 0x200;
const uint32_t CAPS_PIXEL_SHADERS = 0x8000;
const uint32_t CAPS_VS_IN_USE = 0x400000;
const uint32_t CAPS_VERTEX_SHADERS = 0x800000;
const uint32_t CAPS_ONE_PROGRAM = CAPS_PIXEL_SHADERS | CAPS_VS_IN_USE;
const uint32_t CAPS_REFLECTION = CAPS_VERTEX_SHADERS | CAPS_PIXEL_SHADERS;

const uint32_t FLAGS_STAGED = 0x1000000;
const uint32_t FLAGS_SHINY_PROGRAMS = 0x1000400;
const uint32_t FLAGS_SHINY_IMAGE = 0x1000000;
const uint32_t SHINY_ATLAS_COLOUR = 0xFF0000FF, SHINY_BAKED_COLOUR = 0xFF8080FF;

uint32_t s_filter = FILTER_LOW;
FTrnCubeMap s_cubeMaps;

uint32_t Caps() {
    return GrDeviceExists() ? (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
}

bool Has(uint32_t caps, uint32_t bits) {
    return (caps & bits) == bits;
}

// The material when the device draws it: asked once per terrain and kind,
// while the kind's state has not been validated; a refusal closes it and
// rules the kind out for good.
HGrMaterial Validated(int* state, HGrMaterial material) {
    if (!material)
        return nullptr;
    if (*state & PROGRAM_VALIDATED)
        return material;
    if (GrDeviceValidateMaterial(nullptr, material)) {
        *state |= PROGRAM_VALIDATED;
        return material;
    }
    *state = 0;
    GrMaterialClose(material);
    return nullptr;
}

HGrMaterialProgram Program(TexMgr& tex, ETrnProgram which) {
    if (!tex.programs[which]) {
        const TrnProgramCode code = TrnProgram(which);
        const HGrMaterialProgram program =
            code.vertex ? GrMaterialProgramCreate(1, code.size, code.bytes, TRN_VERTEX_CONSTANTS, TRN_VERTEX_CONSTANT_NAMES)
                        : GrMaterialProgramCreate(0, code.size, code.bytes, TRN_PIXEL_CONSTANTS, TRN_PIXEL_CONSTANT_NAMES);
        tex.programs[which] = HandleToRec(program);
    }
    return HandleFromRec<HGrMaterialProgram>(tex.programs[which]);
}

HGrMaterial FromImage(ETrnImage image, unsigned count, const HGrTexture textures[], uint32_t flags) {
    const TArray<uint8_t>& bytes = TrnMaterialImage(image);
    return GrMaterialCreateFromData(bytes.Count(), bytes.Ptr(), count, textures, 0, nullptr, flags);
}

// The ground's textures and how the pixel programs read them: the colour
// textures first, then the light texture.
struct Ground {
    bool atlas;
    HGrTexture textures[4];
    unsigned count;
    int sets[4];
};

Ground GroundOf(bool atlas, HGrTexture colour, HGrTexture light) {
    if (atlas)
        return {true, {colour, colour, colour, light}, 4, {0, 1, 2, 3}};
    return {false, {colour, light}, 2, {0, 0}};
}

HGrMaterial GroundProgram(TexMgr& tex, const Ground& g) {
    uint32_t flags[4];
    for (uint32_t& f : flags)
        f = s_filter;
    const HGrMaterialProgram pixel = Program(tex, g.atlas ? TRN_PS_ATLAS : TRN_PS_BAKED);
    const int blend = GR_TEXOP_LOAD;
    return GrMaterialCreateFromProgram(1, &pixel, nullptr, &g.count, g.textures, flags, g.sets, nullptr, &blend, 0,
                                       SORT_TERRAIN);
}

// The three layers blended by the device's stages, modulated by the vertex
// lighting; the light texture is not shown.
HGrMaterial AtlasStaged(HGrTexture atlas) {
    const int bufferOp = GR_TEXOP_LOAD;
    const unsigned stageCount = 4;
    const int texture = GR_STAGEARG_COLOR1_TEXTURE | GR_STAGEARG_ALPHA1_TEXTURE;
    const int args[4] = {texture, texture, texture, GR_STAGEARG_COLOR1_DIFFUSE | GR_STAGEARG_ALPHA1_DIFFUSE};
    const HGrTexture textures[4] = {atlas, atlas, atlas, nullptr};
    const int colorOps[4] = {GR_TEXOP_LOAD, GR_TEXOP_BLEND_ALPHA, GR_TEXOP_BLEND_ALPHA, GR_TEXOP_MODULATE};
    const int alphaOps[4] = {GR_TEXOP_LOAD, GR_TEXOP_KEEP, GR_TEXOP_KEEP, GR_TEXOP_KEEP};
    const uint32_t flags[4] = {s_filter, s_filter, s_filter, 0};
    const int sets[4] = {0, 1, 2, 0};
    return GrMaterialCreateStaged(1, &bufferOp, &stageCount, 4, args, textures, colorOps, alphaOps, flags, sets,
                                  nullptr, FLAGS_STAGED, SORT_TERRAIN);
}

HGrMaterial AtlasLayers(HGrTexture atlas) {
    const HGrTexture textures[3] = {atlas, atlas, atlas};
    const int ops[3] = {GR_TEXOP_LOAD, GR_TEXOP_BLEND_ALPHA, GR_TEXOP_BLEND_ALPHA};
    const uint32_t flags[3] = {s_filter + LAYER_FLAGS_PLAIN, s_filter + LAYER_FLAGS_PLAIN,
                               s_filter + LAYER_FLAGS_PLAIN};
    const int sets[3] = {0, 1, 2};
    return GrMaterialCreate(3, textures, ops, flags, sets, nullptr, 0, SORT_TERRAIN);
}

HGrMaterial BakedLayer(HGrTexture baked) {
    const int op = GR_TEXOP_LOAD;
    const uint32_t flags = s_filter + LAYER_FLAGS_PLAIN;
    return GrMaterialCreate(1, &baked, &op, &flags, nullptr, nullptr, 0, SORT_TERRAIN);
}

// The plain chain of the ground's kind.
HGrMaterial GroundMaterial(TexMgr& tex, const Ground& g) {
    const uint32_t caps = Caps();
    if (!(caps & CAPS_PROGRAMS)) {
        const ETrnImage image = g.atlas ? (tex.variant ? TRN_IMAGE_ATLAS_ALT : TRN_IMAGE_ATLAS)
                                        : (tex.variant ? TRN_IMAGE_BAKED_ALT : TRN_IMAGE_BAKED);
        return FromImage(image, g.count, g.textures, 0);
    }
    int& programState = tex.programState[g.atlas ? PROGRAM_ATLAS : PROGRAM_BAKED];
    if (programState && Has(caps, CAPS_ONE_PROGRAM))
        if (HGrMaterial material = Validated(&programState, GroundProgram(tex, g)))
            return material;
    if (!g.atlas)
        return BakedLayer(g.textures[0]);
    int& stagedState = tex.programState[PROGRAM_ATLAS_STAGED];
    if (stagedState)
        if (HGrMaterial material = Validated(&stagedState, AtlasStaged(g.textures[0])))
            return material;
    return AtlasLayers(g.textures[0]);
}

// The shiny texture the high-quality reflection reads: the terrain's own, or
// one solid colour made by the first chain that needs it.
HGrTexture ShinyTexture(TexMgr& tex, bool atlas) {
    if (!tex.shinyTexture)
        tex.shinyTexture = HandleToRec(GrTextureCreateSolid(atlas ? SHINY_ATLAS_COLOUR : SHINY_BAKED_COLOUR));
    return HandleFromRec<HGrTexture>(tex.shinyTexture);
}

// The ground drawn, then the reflection added over it: the shiny texture
// three times and the cube, or the cube alone.
HGrMaterial ShinyPrograms(TexMgr& tex, const Ground& g, HGrTexture shiny, HGrTexture cube) {
    const bool hq = shiny != nullptr;
    HGrTexture textures[8];
    uint32_t flags[8];
    int sets[8];
    unsigned n = 0;
    for (; n < g.count; ++n) {
        textures[n] = g.textures[n];
        flags[n] = s_filter;
        sets[n] = g.sets[n];
    }
    const unsigned reflection = hq ? 4 : 1;
    for (unsigned i = 0; i < reflection; ++i, ++n) {
        textures[n] = hq && i < 3 ? shiny : cube;
        flags[n] = 0;
        sets[n] = 0;
    }
    const HGrMaterialProgram pixels[2] = {Program(tex, g.atlas ? TRN_PS_ATLAS : TRN_PS_BAKED),
                                          Program(tex, hq ? TRN_PS_REFLECT_HQ : TRN_PS_REFLECT)};
    const HGrMaterialProgram seconds[2] = {nullptr, Program(tex, hq ? TRN_VS_REFLECT_HQ : TRN_VS_REFLECT)};
    const unsigned counts[2] = {g.count, reflection};
    const int blends[2] = {GR_TEXOP_LOAD, GR_TEXOP_ADD};
    return GrMaterialCreateFromProgram(2, pixels, seconds, counts, textures, flags, sets, nullptr, blends,
                                       FLAGS_SHINY_PROGRAMS, SORT_TERRAIN);
}

HGrMaterial ShinyImage(const Ground& g, HGrTexture shiny, HGrTexture cube) {
    HGrTexture textures[6];
    unsigned n = 0;
    for (; n < g.count; ++n)
        textures[n] = g.textures[n];
    if (shiny)
        textures[n++] = shiny;
    textures[n++] = cube;
    const ETrnImage image = g.atlas ? (shiny ? TRN_IMAGE_ATLAS_SHINY_HQ : TRN_IMAGE_ATLAS_SHINY)
                                    : (shiny ? TRN_IMAGE_BAKED_SHINY_HQ : TRN_IMAGE_BAKED_SHINY);
    return FromImage(image, n, textures, FLAGS_SHINY_IMAGE);
}

// The high-quality form first at the high texture qualities, then the
// normal one; null when the device has no reflection.
HGrMaterial ShinyMaterial(Terrain* terrain, const Ground& g, HGrTexture cube) {
    TexMgr& tex = terrain->textures;
    const uint32_t caps = Caps();
    if (!Has(caps, CAPS_REFLECTION))
        return nullptr;
    const bool programs = (caps & CAPS_PROGRAMS) != 0;
    HGrMaterial material = nullptr;
    if (tex.quality != TRN_TEX_QUALITY_UNSET && tex.quality >= SHINY_HIGH_QUALITY) {
        const HGrTexture shiny = ShinyTexture(tex, g.atlas);
        material = programs ? ShinyPrograms(tex, g, shiny, cube) : ShinyImage(g, shiny, cube);
    }
    if (!material)
        material = programs ? ShinyPrograms(tex, g, nullptr, cube) : ShinyImage(g, nullptr, cube);
    return material;
}

// The environment's cube map for the chunk, when its ground reaches below
// the reflection's height; a new handle or null.
HGrTexture ChunkCubeMap(const TexMgr& tex, const Chunk* chunk) {
    if (tex.shinyStrength == 0 || tex.shinyHeight < -chunk->heightMax || !s_cubeMaps)
        return nullptr;
    const float point[3] = {chunk->origin[0], chunk->origin[1], chunk->heightMax};
    return s_cubeMaps(point);
}

HGrMaterial NormalMaterial(Terrain* terrain, const Chunk* chunk, const Ground& g) {
    HGrMaterial material = nullptr;
    if (const HGrTexture cube = ChunkCubeMap(terrain->textures, chunk)) {
        material = ShinyMaterial(terrain, g, cube);
        HandleClose(HandleToRec(cube));
    }
    return material ? material : GroundMaterial(terrain->textures, g);
}

HGrMaterial OverlayMaterial(bool atlas, HGrTexture colour, HGrTexture overlay) {
    ASSERT_TEXT(overlay, "m_overlayTexture");
    if (atlas) {
        const int sets[4] = {0, 1, 2, 3};
        const HGrTexture textures[4] = {colour, colour, colour, overlay};
        const int ops[4] = {GR_TEXOP_LOAD, GR_TEXOP_BLEND_ALPHA, GR_TEXOP_BLEND_ALPHA, GR_TEXOP_ADD};
        const uint32_t flags[4] = {s_filter, s_filter, s_filter, OVERLAY_FLAGS};
        const int transforms[4] = {NO_TRANSFORM, NO_TRANSFORM, NO_TRANSFORM, 0};
        return GrMaterialCreate(4, textures, ops, flags, sets, transforms, 0, SORT_TERRAIN);
    }
    const HGrTexture textures[2] = {colour, overlay};
    const int ops[2] = {GR_TEXOP_LOAD, GR_TEXOP_ADD};
    const uint32_t flags[2] = {s_filter, OVERLAY_FLAGS};
    const int transforms[2] = {NO_TRANSFORM, 0};
    return GrMaterialCreate(2, textures, ops, flags, nullptr, transforms, 0, SORT_TERRAIN);
}

// Finishes the queued work, makes the change and textures the resident
// chunks again in the new state.
void Retexture(Terrain* terrain, void (*change)(Terrain*, int), int value) {
    Flush(terrain);
    change(terrain, value);
    Refresh(terrain, terrain->update.window, REFRESH_TEXTURE);
    Flush(terrain);
}

}  // namespace

HGrMaterial TexChunkMaterial(Terrain* terrain, const Chunk* chunk, bool atlas, HGrTexture colour, HGrTexture light) {
    const TexWork& work = terrain->textures.work;
    switch (work.displayMode) {
        case TERRAIN_DISPLAY_NORMAL:
            return NormalMaterial(terrain, chunk, GroundOf(atlas, colour, light));
        case TERRAIN_DISPLAY_OVERLAY:
            return OverlayMaterial(atlas, colour, HandleFromRec<HGrTexture>(work.overlay));
        default:
            ASSERT_SWITCH_UNREACHED(m_displayMode);
            return nullptr;
    }
}

void TexSetQuality(Terrain* terrain, unsigned quality) {
    terrain->textures.quality = quality;
    s_filter = quality >= FILTER_HIGH_QUALITY ? FILTER_HIGH : FILTER_LOW;
}

}  // namespace ITerrain

using namespace ITerrain;

void TrnSetCubeMapSource(FTrnCubeMap source) {
    s_cubeMaps = source;
}

void TrnEnableDebugTexture(Terrain* terrain, int mode) {
    TRN_ASSERT_CLIENT(terrain);
    if (terrain->textures.work.displayMode == mode)
        return;
    Retexture(terrain, [](Terrain* t, int m) { t->textures.work.displayMode = m; }, mode);
}

void TrnFlushTextures(Terrain* terrain) {
    TRN_ASSERT_CLIENT(terrain);
    Retexture(terrain, [](Terrain*, int) {}, 0);
}

void TrnSetDebugTexture(Terrain* terrain, HGrTexture texture) {
    TRN_ASSERT_CLIENT(terrain);
    TexWork& work = terrain->textures.work;
    HandleCloseSafe(work.overlay);
    work.overlay = texture ? HandleDuplicate(HandleToRec(texture)) : nullptr;
    Refresh(terrain, terrain->update.window, REFRESH_TEXTURE);
}

void TrnSetTextureVariant(Terrain* terrain, int variant) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(variant == 0 || variant == 1);
    if (terrain->textures.variant == variant)
        return;
    Retexture(terrain, [](Terrain* t, int v) { t->textures.variant = v; }, variant);
}

const uint16_t* TrnGetTextureColors(const Terrain* terrain, unsigned* count) {
    TRN_ASSERT_CLIENT(terrain);
    *count = terrain->textures.work.texColors.Count();
    return terrain->textures.work.texColors.Ptr();
}

HGrTexture TrnGetChunkLightTexture(Terrain* terrain, TrnCoord tile, int* level) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT_TEXT(tile.x < terrain->dims.x && tile.y < terrain->dims.y,
                "coord.x < terrainPtr->dims.x && coord.y < terrainPtr->dims.y");
    const Chunk* chunk = terrain->chunkMgr.Lookup({tile.x / TRN_CHUNK_SIZE, tile.y / TRN_CHUNK_SIZE});
    HandleRec* light = chunk ? chunk->handles[HANDLE_LIGHT_TEXTURE] : nullptr;
    if (level)
        *level = light ? chunk->textureLevel : 0;
    return light ? HandleFromRec<HGrTexture>(HandleDuplicate(light)) : nullptr;
}
