// The water's life, its per-frame step, the choice of technique with its
// fallbacks, the disc and the reflection pass.
#include <cmath>
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/map/mapwaterint.h"

// Runs the water from loading to teardown and rebuilds its device objects when the settings call
// for it. MapWaterFrame computes the surface height, lets Setup build or keep the model, then
// passes the ready water to MapWaterUpdateMaterial. The setters only call Unbuild, so the next
// frame has to run before MapWaterRender can hand out a disc again. This table, indexed by
// technique, links the steps: its flags decide which textures Trim keeps, whether a reflection
// target is maintained and which layers the frame code maps.
const uint32_t MAP_WATER_TECHNIQUE_FLAGS[MAP_WATER_TECHNIQUES] = {
    0,
    WATER_REFLECTION | WATER_ABSORPTION | WATER_NOISE | WATER_LAYER1_SCREEN | WATER_LAYER2_PLAIN,
    WATER_REFLECTION | WATER_ABSORPTION | WATER_PERTURBATION | WATER_LAYER1_SCREEN | WATER_LAYER2_SCROLLED,
    WATER_REFLECTION | WATER_PERTURBATION | WATER_FRESNEL | WATER_CONSTANTS | WATER_LAYER1_SCREEN |
        WATER_LAYER2_SCROLLED,
    WATER_REFLECTION | WATER_PERTURBATION | WATER_FRESNEL | WATER_SPECULAR | WATER_CONSTANTS | WATER_LAYER1_SCREEN |
        WATER_LAYER2_SCROLLED | WATER_LAYER3_SPECULAR,
};

namespace {

const uint32_t CHUNK_VERSION = 1;
const unsigned CHUNK_BYTES = 5;
const double TWO_PI = 6.283185307179586;
const uint32_t SOLID_NOISE = 0xFF808080, SOLID_PATTERN = 0xFF000000;
const unsigned DISC_RINGS = 16, DISC_SPOKES = 24;
const unsigned DISC_VERTICES = 1 + DISC_RINGS * DISC_SPOKES;
const unsigned DISC_TRIANGLES = DISC_SPOKES + (DISC_RINGS - 1) * (DISC_SPOKES - 1) * 2;
// 1 + 16 * 24 = 385 vertices; 24 fan triangles plus 15 bands of 23 quads at two triangles each
// give 24 + 690 = 714. The largest index, 384, fits the 16-bit index type.
static_assert(DISC_VERTICES == 385 && DISC_TRIANGLES == 714);
const unsigned RENDER_PASS = 7;
const float CLIP_ABOVE = 1.0f;

void CloseModel(MapWater* w) {
    if (w->model)
        GrModelClose(w->model);
    w->model = nullptr;
}

// The model, the technique and every texture go: the next frame builds again.
void Unbuild(MapWater* w) {
    // Clearing the model is what makes Setup take its build path, and the out-of-range technique
    // differs from every request. The enabled flags are left alone, so a technique the device
    // refused stays refused across rebuilds.
    CloseModel(w);
    w->technique = MAP_WATER_TECHNIQUES;
    MapWaterReleaseTextures(w);
}

// The terminator is stored too, so Ptr() can be passed on as a C string. An empty name therefore
// has a count of 1, which is why Named looks at the first character as well as the count.
void StoreName(TArray<wchar_t>* stored, const wchar_t name[]) {
    stored->Assign(name, StrLen(name) + 1);
}

bool Named(const TArray<wchar_t>& name) {
    return name.Count() && name[0];
}

// The disc: the centre and 16 rings of 24 vertices (the last of a ring on
// its first), radius R (a / 15)^2, all facing up.
void BuildModel(MapWater* w) {
    struct Vertex {
        float position[3];
        float normal[3];
    };
    // Six packed floats, matching the position and normal format given to GrGeosetCreate; padding
    // would shift every vertex after the first.
    static_assert(sizeof(Vertex) == 24);
    Vertex vertices[DISC_VERTICES];
    vertices[0] = {{0, 0, 0}, {0, 0, -1}};
    for (unsigned a = 0; a < DISC_RINGS; ++a) {
        // The square packs rings near the centre: with a radius of 22500, ring 1 lies at 100 and
        // ring 15 at 22500. Ring 0 has radius 0, so its 24 vertices all sit on the centre.
        const double ring = w->radius * ((double)a / 15) * ((double)a / 15);
        for (unsigned d = 0; d < DISC_SPOKES; ++d) {
            // Dividing by 23 rather than 24 puts vertex 23 at the full turn, on top of vertex 0.
            // That closes the ring, so the bands below need 23 quads and no wrapping one.
            const double angle = TWO_PI * d / 23;
            vertices[1 + a * DISC_SPOKES + d] = {{(float)(ring * std::cos(angle)), (float)(ring * std::sin(angle)), 0},
                                                 {0, 0, -1}};
        }
    }
    uint16_t indices[3 * DISC_TRIANGLES];
    uint16_t* p = indices;
    auto triangle = [&p](unsigned a, unsigned b, unsigned c) {
        *p++ = (uint16_t)a, *p++ = (uint16_t)b, *p++ = (uint16_t)c;
    };
    // These 24 triangles join the centre to ring 0, which lies on the same point, so they have no
    // area; the visible surface starts with the bands between rings.
    for (unsigned i = 0; i < DISC_SPOKES - 1; ++i)
        triangle(0, i + 2, i + 1);
    triangle(0, 1, DISC_SPOKES);
    for (unsigned a = 0; a + 1 < DISC_RINGS; ++a) {
        for (unsigned d = 0; d + 1 < DISC_SPOKES; ++d) {
            const unsigned v = 1 + DISC_SPOKES * a + d, wv = 1 + DISC_SPOKES * a + (d + 1) % DISC_SPOKES;
            triangle(v, wv, wv + DISC_SPOKES);
            triangle(v, wv + DISC_SPOKES, v + DISC_SPOKES);
        }
    }
    ASSERT(p == indices + 3 * DISC_TRIANGLES);
    HGrGeoset geoset = GrGeosetCreate(DISC_VERTICES, GR_FVF_POSITION | GR_FVF_NORMAL, vertices, 3 * DISC_TRIANGLES,
                                      indices, 0);
    const HGrGeometry geometry = GrGeometry(geoset);
    w->model = GrModelCreate(1, &geometry, &w->material[0], nullptr, nullptr);
    // The model has been created from the geometry by now, so the local geoset handle is given up
    // here and CloseModel has only the model to close.
    GrGeosetClose(geoset);
    GrModelSetRenderPass(w->model, RENDER_PASS);
}

// Makes the textures for all techniques, since Choose may fall through several before one works.
// The asserts require that Unbuild has released the earlier set. The reflection target and the
// programs come last but still before Choose creates materials.
void MakeTextures(MapWater* w) {
    MapWaterFillAbsorption(w);
    ASSERT_TEXT(!w->textureFresnel, "!m_textureFresnel");
    w->textureFresnel = MapWaterMakeFresnel();
    const wchar_t* name = w->noiseNames.Count() ? w->noiseNames.Ptr() : nullptr;
    for (unsigned layer = 0; layer < MAP_WATER_NOISE_LAYERS; ++layer) {
        ASSERT_TEXT(!w->textureNoise[layer], "!m_textureNoise[layer]");
        if (name) {
            ASSERT_TEXT(name[0], "currFilename[0]");
            w->textureNoise[layer] = GrTextureCreateFromFile(name, 0);
            // The names lie back to back, each with its terminator, so length + 1 leads to the
            // next one. MapWaterCreate has checked that there are 32; a default water has none and
            // takes solid grey for each layer.
            name += StrLen(name) + 1;
        } else {
            w->textureNoise[layer] = GrTextureCreateSolid(SOLID_NOISE);
        }
    }
    ASSERT_TEXT(!w->texturePattern, "!m_texturePattern");
    w->texturePattern = Named(w->patternName) ? GrTextureCreateFromFile(w->patternName.Ptr(), 0)
                                              : GrTextureCreateSolid(SOLID_PATTERN);
    w->texturePerturbation = Named(w->perturbationName) ? GrTextureCreateFromFile(w->perturbationName.Ptr(), 0)
                                                        : MapWaterMakePerturbation();
    MapWaterUpdateReflectionTarget(w);
    w->textureSpecular = MapWaterMakeSpecular();
    MapWaterCreatePrograms(w);
}

// The first technique, from the requested one down, whose material the device draws.
unsigned Choose(MapWater* w, unsigned requested) {
    const uint32_t caps = (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    // Techniques 1 to 4 all reflect, so without render targets only the pattern is left. The two
    // fresnel techniques also need both kinds of shader.
    if (!(caps & WATER_CAP_RENDER_TARGETS))
        w->enabled[1] = w->enabled[2] = w->enabled[3] = w->enabled[4] = 0;
    if (!(caps & WATER_CAP_PIXEL_SHADERS) || !(caps & WATER_CAP_VERTEX_SHADERS))
        w->enabled[3] = w->enabled[4] = 0;
    for (unsigned technique = MAP_WATER_SPECULAR; technique >= MAP_WATER_NOISE; --technique) {
        // Techniques above the request are skipped, while the noise technique is tried whatever
        // was requested. A request for 4 whose materials fail goes on to 3, 2 and 1, and each
        // failure is recorded so that later builds don't try it again.
        if (!w->enabled[technique] || (technique > MAP_WATER_NOISE && requested < technique))
            continue;
        if (MapWaterCreateMaterials(w, technique))
            return technique;
        w->enabled[technique] = 0;
    }
    MapWaterCreateMaterials(w, MAP_WATER_PATTERN);
    return MAP_WATER_PATTERN;
}

// Closes what the technique does not keep.
void Trim(MapWater* w) {
    const uint32_t keeps = MAP_WATER_TECHNIQUE_FLAGS[w->technique];
    if (!(keeps & WATER_REFLECTION)) {
        MapWaterCloseTexture(&w->reflectionTarget);
        // The size is zeroed with the target, so MapWaterGetReflectionTarget doesn't report the
        // dimensions of a closed texture.
        w->reflectionSize[0] = w->reflectionSize[1] = 0;
    }
    if (!(keeps & WATER_ABSORPTION))
        MapWaterCloseTexture(&w->textureAbsorption);
    if (!(keeps & WATER_NOISE))
        for (HGrTexture& noise : w->textureNoise)
            MapWaterCloseTexture(&noise);
    if (!(keeps & WATER_PERTURBATION))
        MapWaterCloseTexture(&w->texturePerturbation);
    if (!(keeps & WATER_FRESNEL))
        MapWaterCloseTexture(&w->textureFresnel);
    if (!(keeps & WATER_SPECULAR))
        MapWaterCloseTexture(&w->textureSpecular);
}

// Every texture, then the technique the device draws and what it keeps.
void Build(MapWater* w, unsigned requested) {
    // The order matters: Choose needs the textures, Trim needs the chosen technique, and
    // BuildModel needs material[0] from the materials Choose made.
    MakeTextures(w);
    w->technique = Choose(w, requested);
    Trim(w);
    BuildModel(w);
}

// Picks the technique the settings ask for, then rebuilds only if something relevant changed. A
// positive fresnel overrides the second scale: secondScale 2 with fresnel 0.5 and no specular
// intensity gives MAP_WATER_FRESNEL, not MAP_WATER_PERTURBED.
void Setup(MapWater* w, const MapWaterParams& params) {
    unsigned requested = MAP_WATER_NOISE;
    if (params.secondScale > 0)
        requested = MAP_WATER_PERTURBED;
    if (params.fresnel > 0)
        requested = params.specularIntensity != 0 ? MAP_WATER_SPECULAR : MAP_WATER_FRESNEL;
    // The enabled test keeps a fallback stable: if 4 was refused and 2 is in use, a standing
    // request for 4 would otherwise rebuild everything each frame.
    if ((requested != w->technique && w->enabled[requested]) || params.radius != w->radius) {
        Unbuild(w);
        w->radius = params.radius;
    }
    if (w->model) {
        ASSERT_TEXT(w->technique < MAP_WATER_TECHNIQUES, "No valid case for switch variable 'm_technique'");
        // A new back-buffer size makes a new target: the materials take it.
        if ((MAP_WATER_TECHNIQUE_FLAGS[w->technique] & WATER_REFLECTION) && MapWaterUpdateReflectionTarget(w)) {
            CloseModel(w);
            if (MapWaterCreateMaterials(w, w->technique)) {
                BuildModel(w);
                return;
            }
            // The techniques below may need textures this one closed.
            w->enabled[w->technique] = 0;
            // MakeTextures asserts empty slots, so the remaining textures must go before Build.
            // With the failed technique switched off, Choose then settles on a lower one.
            Unbuild(w);
            Build(w, requested);
        }
        return;
    }
    Build(w, requested);
}

}  // namespace

MapWater* MapWaterCreate(unsigned dataLength, const void* data, const wchar_t* names) {
    // The noise layers need all 32 names: a part without them is refused, not ended on.
    unsigned count = 0;
    // After the loop, name points just past the terminator of the 32nd name, so the difference
    // below is the length of the whole block, and Add(0) closes it with an empty name. Null names
    // count as zero and are refused.
    const wchar_t* name = names;
    for (; name && *name && count < MAP_WATER_NOISE_LAYERS; name += StrLen(name) + 1)
        ++count;
    if (count < MAP_WATER_NOISE_LAYERS) {
        LogPrintf(LOG_ERROR, "Water: the part names %u of the %u noise textures", count, MAP_WATER_NOISE_LAYERS);
        return nullptr;
    }
    MapWater* w = new MapWater;
    w->noiseNames.Assign(names, (unsigned)(name - names));
    w->noiseNames.Add(0);
    const uint8_t* p = (const uint8_t*)data;
    // No data gives quality 1. A version 1 chunk of at least five bytes gives 1 for any non-zero
    // fifth byte, else 0; any other chunk leaves the value a new MapWater starts with.
    if (!data || !dataLength)
        w->reflectQuality = 1;
    else if (dataLength >= CHUNK_BYTES && LeGet32(p) == CHUNK_VERSION)
        w->reflectQuality = p[4] ? 1 : 0;
    return w;
}

MapWater* MapWaterCreateDefault() {
    return new MapWater;
}

// Accepts null. The programs are closed here and not in Unbuild.
void MapWaterDestroy(MapWater* w) {
    if (!w)
        return;
    CloseModel(w);
    MapWaterCloseMaterials(w);
    for (HGrMaterialProgram* program : {&w->pixelPrograms[0], &w->pixelPrograms[1], &w->vertexPrograms[0],
                                        &w->vertexPrograms[1]})
        if (*program)
            GrMaterialProgramClose(*program);
    MapWaterReleaseTextures(w);
    delete w;
}

void MapWaterFrame(MapWater* w, float elapsed, const float point[3], const float direction[3],
                   const uint8_t lightColour[3], const MapWaterParams& params, bool* reflect) {
    ASSERT_TEXT(w, "water");
    // MapWaterWaves stays within -1.5 and 1.5, so the swing is at most three amplitudes: level 100
    // and amplitude 10 keep the height between -130 and -70. It is set before
    // MapWaterUpdateMaterial, which places the disc at it.
    w->surfaceHeight = (float)(params.amplitude * 2 * MapWaterWaves(elapsed) - params.level);
    // Leaves a valid technique behind, so the flag table can be indexed below.
    Setup(w, params);
    MapWaterUpdateMaterial(w, elapsed, point, direction, lightColour, params);
    *reflect = (MAP_WATER_TECHNIQUE_FLAGS[w->technique] & WATER_REFLECTION) && (params.absorption >> 24) &&
               (params.color >> 24) != 0xFF;
}

void MapWaterRender(const MapWater* w, TArray<HGrModel>* models) {
    // The flag comes from the last MapWaterUpdateMaterial, which clears it when both colours have
    // zero alpha.
    if (!w->shown)
        return;
    ASSERT_TEXT(w->model, "m_model");
    models->Add(w->model);
}

void MapWaterRenderReflection(MapWater* w, unsigned count, const HGrModel models[]) {
    if (!w->reflectionTarget)
        return;
    GrDeviceSetRenderTarget(nullptr, w->reflectionTarget, true);
    // Keeps points with z up to surfaceHeight + 1. As z grows downward, a surface at -100 keeps
    // everything above it and one unit below, down to -99.
    const float planes[1][4] = {{0, 0, -1, w->surfaceHeight + CLIP_ABOVE}};
    GrDeviceSetClipPlanes(nullptr, 1, planes);
    const uint32_t black = 0;
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &black);
    GrDeviceRender(nullptr, count, models, 0);
    // Puts back the default target and drops the clip plane, so later drawing isn't cut off at the
    // water.
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceSetClipPlanes(nullptr, 0, nullptr);
}

float MapWaterGetHeight(const MapWater* w) {
    return w->surfaceHeight;
}

void MapWaterSetPatternFile(MapWater* w, const wchar_t name[]) {
    Unbuild(w);
    StoreName(&w->patternName, name);
}

void MapWaterSetPerturbationFile(MapWater* w, const wchar_t name[]) {
    Unbuild(w);
    StoreName(&w->perturbationName, name);
}

void MapWaterSetReflectQuality(MapWater* w, unsigned quality) {
    // An unchanged quality returns early, sparing a full rebuild.
    if (quality == w->reflectQuality)
        return;
    w->reflectQuality = quality;
    Unbuild(w);
}

unsigned MapWaterGetTechnique(const MapWater* w) {
    return w->technique;
}

HGrTexture MapWaterGetReflectionTarget(const MapWater* w, unsigned size[2]) {
    size[0] = w->reflectionSize[0];
    size[1] = w->reflectionSize[1];
    return w->reflectionTarget;
}
