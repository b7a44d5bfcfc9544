// The water's per-frame work once it is set up: its colour, its place at the
// surface height, the texture layers' scroll and screen mappings, the shader
// constants of the fresnel techniques and the noise animation.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/gr/grmatprog.h"
#include "engine/gr/grxform.h"
#include "engine/map/mapwaterint.h"
#include "engine/map/mapwatertest.h"

namespace {

// Advances the water's animation and writes the result into the model as colour, transforms,
// constants and material. MapWaterWaves runs first in a frame because the height depends on it;
// MapWaterUpdateMaterial follows once the model and technique exist. Wave phases, scroll offsets
// and the noise position live in one static Animation, shared by every MapWater and kept when a
// water is rebuilt. Texture matrices are built on the transform stacks and copied to the model
// before being popped.
const float PATTERN_SCROLL = 0.01f, NOISE_SCROLL = 0.02f;
const float PATTERN_SCALE = 0.00025f, NOISE_SCALE = 0.0005f, NOISE_SCALE_PLAIN = 0.001f, SECOND_SCALE = 0.04f;
// The 32 layers take three seconds to run through, about 10.7 a second.
const float NOISE_LAYERS_PER_SECOND = 32.0f / 3;
const char* const CONSTANT_NAMES[MAP_WATER_CONSTANTS] = {"waterAbsorption", "waterFresnel", "waterPattern",
                                                         "waterSpecularColor"};
// The order must match CONSTANT_NAMES, as both index constantIds.
enum { CONSTANT_ABSORPTION, CONSTANT_FRESNEL, CONSTANT_PATTERN, CONSTANT_SPECULAR };

const double TWO_PI = 6.283185307179586;
// Radians per second: the periods are about 2.7, 6.73 and 21.96 seconds, and the slower a wave,
// the greater its weight.
const double WAVE_SPEEDS[3] = {2.327106, 0.9336085, 0.2861196};
const double WAVE_WEIGHTS[3] = {0.25, 0.5, 0.75};

struct Animation {
    double wavePhase[3];
    float pattern[2];
    float noise[2];
    float noisePhase;
    unsigned noiseLayer;
};
Animation s_animation;

// Everything the frame sets on a texture stack goes through here.
struct TextureMatrix {
    // Starts from identity on a pushed entry, and the destructor pops it. The model must take its
    // matrix while this object is in scope.
    explicit TextureMatrix(unsigned stack) : stack(stack) {
        GrTransformPush(stack);
        GrTransformIdentity(stack);
    }
    ~TextureMatrix() { GrTransformPop(stack, 1); }
    unsigned stack;
};

// identity, translate, scale, then from camera space into the world.
void ScrolledLayer(HGrModel model, unsigned layer, const float offset[2], float scale) {
    // Points go from camera space to the world, are scaled, then shifted. The pattern thus stays
    // fixed to the world as the camera moves, and the offset counts in texture repeats whatever
    // the scale.
    TextureMatrix m(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(m.stack, {offset[0], offset[1], 0});
    GrTransformScaleUniform(m.stack, scale);
    GrTransformMultiplyInverseView(m.stack);
    GrModelSetTextureTransform(model, layer);
}

// The projection's screen rectangle onto texture space. v grows with the
// screen's y: the reflection target, drawn from the mirrored eye, holds the
// scene upside down as seen from above.
void ScreenLayer(HGrModel model, unsigned layer, const float offset[2], const float scale[2]) {
    float projection[2];
    GrTransformGetProjectionScale(projection);
    TextureMatrix m(GR_TRANSFORM_TEXTURE);
    GrTransformRemap(m.stack, {-projection[0], -projection[1], projection[0], projection[1]}, {0, 0, 1, 1}, offset,
                     scale, true);
    GrModelSetTextureTransform(model, layer);
}

// The second layer set of the scrolled techniques, on the model's second texture transforms.
void SecondSet(HGrModel model, std::initializer_list<unsigned> layers, float scale) {
    TextureMatrix m(GR_TRANSFORM_TEXTURE2);
    GrTransformScale(m.stack, {scale, scale, scale});  // any value the environment gives
    GrTransformMultiplyInverseView(m.stack);
    for (unsigned layer : layers)
        GrModelSetTextureTransform2(model, layer);
}

// Where the highlight lies on the screen: the point under the sun mirrored
// in the surface, through view and projection.
void HighlightOnScreen(const MapWater* w, const float point[3], const float direction[3], float screen[2]) {
    // Starts at the camera's target and goes one disc radius against the light's direction,
    // towards the sun.
    Coord3f p = {point[0] - direction[0] * w->radius, point[1] - direction[1] * w->radius,
                 point[2] - direction[2] * w->radius};
    // Mirrors z in the surface: with the surface at -100, a point at -500 goes to 300, as far
    // below as it was above.
    p.z = w->surfaceHeight - (p.z - w->surfaceHeight);
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &p);
    float m[4][4];
    GrProjectionPerspective4x4(*GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), m);
    float out[4];
    for (unsigned c = 0; c < 4; ++c)
        out[c] = p.x * m[0][c] + p.y * m[1][c] + p.z * m[2][c] + m[3][c];
    // Avoids a division by zero for a point in the eye's plane.
    const float w4 = out[3] != 0 ? out[3] : 1;
    screen[0] = out[0] / w4;
    screen[1] = out[1] / w4;
}

// Unpacks alpha, red, green, blue into red, green, blue, alpha from 0 to 1: 0x80FF0000 becomes 1,
// 0, 0 and about 0.5.
void Colour4(uint32_t argb, float out[4]) {
    out[0] = (float)(argb >> 16 & 0xFF) / 255;
    out[1] = (float)(argb >> 8 & 0xFF) / 255;
    out[2] = (float)(argb & 0xFF) / 255;
    out[3] = (float)(argb >> 24) / 255;
}

void SetConstants(MapWater* w, const uint8_t lightColour[3], const MapWaterParams& params) {
    if (!w->constantsKnown) {
        for (unsigned i = 0; i < MAP_WATER_CONSTANTS; ++i)
            w->constantIds[i] = GrMatConstRegister(CONSTANT_NAMES[i], 1);
        w->constantsKnown = true;
    }
    float value[4];
    // Reads the stored absorption with its clamped alpha, so the caller has to update that field
    // first.
    Colour4(w->absorption, value);
    GrModelSetSubmodelConstant(w->model, 0, w->constantIds[CONSTANT_ABSORPTION], value);
    Colour4(params.color, value);
    GrModelSetSubmodelConstant(w->model, 0, w->constantIds[CONSTANT_PATTERN], value);
    const float fresnel[4] = {params.fresnel, params.fresnel, params.fresnel, params.fresnel};
    GrModelSetSubmodelConstant(w->model, 0, w->constantIds[CONSTANT_FRESNEL], fresnel);
    if (w->technique == MAP_WATER_SPECULAR) {
        const float s = params.specularIntensity / 255;
        // The light's bytes run blue, green, red and are turned round here. Bytes 51, 102, 255 at
        // intensity 1 give 1, 0.4, 0.2.
        const float specular[4] = {lightColour[2] * s, lightColour[1] * s, lightColour[0] * s, 1};
        GrModelSetSubmodelConstant(w->model, 0, w->constantIds[CONSTANT_SPECULAR], specular);
    }
}

}  // namespace

void MapWaterResetAnimation() {
    s_animation = Animation{};
}

double MapWaterWaves(float elapsed) {
    double waves = 0;
    for (unsigned i = 0; i < 3; ++i) {
        double& phase = s_animation.wavePhase[i];
        phase += elapsed * WAVE_SPEEDS[i];
        // One subtraction is enough for steps shorter than the wave's period. After a longer one
        // the phase stays above a full turn, which the sine gives the same value for, and later
        // calls bring it down.
        if (phase >= TWO_PI)
            phase -= TWO_PI;
        waves += WAVE_WEIGHTS[i] * std::sin(phase);
    }
    return waves;
}

void MapWaterUpdateMaterial(MapWater* w, float elapsed, const float point[3], const float direction[3],
                            const uint8_t lightColour[3], const MapWaterParams& params) {
    ASSERT_TEXT(w->model, "m_model");
    const uint32_t flags = MAP_WATER_TECHNIQUE_FLAGS[w->technique];
    GrModelSetSubmodelColor(w->model, 0, params.color);
    // Water with zero alpha in both colours isn't drawn. The early return also halts scrolling and
    // noise, while the waves go on because MapWaterWaves has already run.
    w->shown = (params.absorption >> 24) || (params.color >> 24);
    if (!w->shown)
        return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, w->surfaceHeight});
    GrModelSetWorldTransform(w->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);

    Animation& a = s_animation;
    for (unsigned i = 0; i < 2; ++i)
        a.pattern[i] += elapsed * PATTERN_SCROLL * params.patternSpeed * params.direction[i];
    ScrolledLayer(w->model, 0, a.pattern, params.patternScale * PATTERN_SCALE);
    const float none[2] = {0, 0}, unit[2] = {1, 1};
    if (flags & WATER_LAYER1_SCREEN)
        ScreenLayer(w->model, 1, none, unit);
    if (flags & WATER_LAYER3_SPECULAR) {
        float screen[2];
        HighlightOnScreen(w, point, direction, screen);
        // A larger spread gives a smaller scale and so a wider highlight: 0.5 gives 1, 1 gives
        // 0.5. Screen positions span -1 to 1 but texture space 0 to 1, hence the half in the
        // offset.
        const float f = 1 / (2 * params.specularSpread);
        const float offset[2] = {-screen[0] * 0.5f * f, -screen[1] * 0.5f * f}, scale[2] = {f, f};
        ScreenLayer(w->model, 3, offset, scale);
    }
    if (flags & WATER_LAYER2_SCROLLED) {
        // Subtracts where the pattern adds, so for speeds of the same sign the two layers drift in
        // opposite directions.
        for (unsigned i = 0; i < 2; ++i)
            a.noise[i] -= elapsed * NOISE_SCROLL * params.noiseSpeed * params.direction[i];
        ScrolledLayer(w->model, 2, a.noise, params.noiseScale * NOISE_SCALE);
        const float second = params.secondScale * SECOND_SCALE;
        if (w->technique == MAP_WATER_PERTURBED)
            SecondSet(w->model, {2}, second);
        else if (w->technique == MAP_WATER_FRESNEL)
            SecondSet(w->model, {1, 0}, second);
        else
            SecondSet(w->model, {1, 0, 3}, second);
    } else if (flags & WATER_LAYER2_PLAIN) {
        ScrolledLayer(w->model, 2, none, params.noiseScale * NOISE_SCALE_PLAIN);
    }

    // Keeps alpha off both ends: 0 becomes 1 and 255 becomes 254. The comparison below uses the
    // clamped value, so a change from 254 to 255 refills nothing.
    const uint32_t alpha = std::clamp(params.absorption >> 24, 1u, 254u);
    const uint32_t absorption = (params.absorption & 0xFFFFFF) | alpha << 24;
    if (absorption != w->absorption) {
        // Stored even when the technique has no absorption texture, since SetConstants reads it
        // too.
        w->absorption = absorption;
        if (flags & WATER_ABSORPTION)
            MapWaterFillAbsorption(w);
    }
    if (flags & WATER_CONSTANTS)
        SetConstants(w, lightColour, params);
    if (w->technique == MAP_WATER_NOISE && params.noiseScale != 0) {
        // Wraps within 32: phase 31.5 after 0.1 seconds reaches about 32.57, wraps to 0.57 and
        // shows layer 0. A noise scale of 0 freezes the animation.
        a.noisePhase = std::fmod(a.noisePhase + elapsed * NOISE_LAYERS_PER_SECOND, (float)MAP_WATER_NOISE_LAYERS);
        // Written as a negated comparison so that it catches not-a-number as well as negative
        // phases, neither of which can be turned into a layer index.
        if (!(a.noisePhase >= 0))
            a.noisePhase = 0;  // a step that was not a number
        const unsigned layer = (unsigned)a.noisePhase % MAP_WATER_NOISE_LAYERS;
        // At usual frame rates several frames share a layer, so the material is swapped only when
        // the layer changes.
        if (layer != a.noiseLayer) {
            a.noiseLayer = layer;
            ASSERT_TEXT(w->material[layer], "m_material[layer]");
            GrModelSetSubmodelMaterial(w->model, 0, w->material[layer]);
        }
    }
}
