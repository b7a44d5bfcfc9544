// The water's materials by technique, its compiled programs and the
// material image of devices without programs. Texture layers take their
// coordinates from the camera-space position through the model's texture
// transforms: 0 the pattern, 1 the screen (the reflection target), 2 the
// noise or perturbation, 3 the specular highlight.
#include <iterator>

#include "engine/gr/grdevice.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grsm1.h"
#include "engine/map/mapwaterint.h"

using namespace sm1;

namespace {

const uint32_t MATERIAL_FLAGS = GR_MATERIAL_NO_DEPTH_WRITES;
const unsigned SORT = 5;  // after the ground, before the shores' foam
const int CAMERA_POSITION = -1;
const int TRANSFORM_PATTERN = 0, TRANSFORM_SCREEN = 1, TRANSFORM_NOISE = 2, TRANSFORM_SPECULAR = 3;
const uint32_t GENERATED = GR_TEXFLAG_TRANSFORM;
const uint32_t SCREEN = GR_TEXFLAG_TRANSFORM | GR_TEXFLAG_PROJECTED | GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_CLAMP_V;
const int ARGS_TEXTURE = GR_STAGEARG_COLOR1_TEXTURE | GR_STAGEARG_ALPHA1_TEXTURE;
const int ARGS_TEXTURE_BY_COLOUR = ARGS_TEXTURE | GR_STAGEARG_COLOR2_CONSTANT | GR_STAGEARG_ALPHA2_CONSTANT;

// A staged material, stage by stage.
class CStages {
public:
    void Pass(int bufferOp) { m_bufferOp[m_passes] = bufferOp, m_count[m_passes++] = 0; }
    void Stage(HGrTexture texture, int args, int colorOp, int alphaOp, uint32_t flags, int array, int transform) {
        const unsigned i = m_stages++;
        m_texture[i] = texture;
        m_args[i] = args;
        m_colorOp[i] = colorOp;
        m_alphaOp[i] = alphaOp;
        m_flags[i] = flags;
        m_array[i] = array;
        m_transform[i] = transform;
        ++m_count[m_passes - 1];
    }
    HGrMaterial Create() const {
        return GrMaterialCreateStaged(m_passes, m_bufferOp, m_count, m_stages, m_args, m_texture, m_colorOp, m_alphaOp,
                                      m_flags, m_array, m_transform, MATERIAL_FLAGS, SORT);
    }

private:
    static const unsigned MAX = 6;
    unsigned m_passes = 0, m_stages = 0;
    int m_bufferOp[2];
    unsigned m_count[2];
    HGrTexture m_texture[MAX];
    int m_args[MAX], m_colorOp[MAX], m_alphaOp[MAX], m_array[MAX], m_transform[MAX];
    uint32_t m_flags[MAX];
};

HGrMaterial PatternMaterial(const MapWater* w) {
    CStages s;
    s.Pass(GR_TEXOP_BLEND_ALPHA);
    s.Stage(w->texturePattern, ARGS_TEXTURE_BY_COLOUR, GR_TEXOP_MODULATE, GR_TEXOP_MODULATE, GENERATED,
            CAMERA_POSITION, TRANSFORM_PATTERN);
    return s.Create();
}

// The reflection tinted and faded by the absorption colour.
void ReflectionPass(CStages& s, const MapWater* w) {
    s.Pass(GR_TEXOP_BLEND_ALPHA);
    s.Stage(w->reflectionTarget, ARGS_TEXTURE, GR_TEXOP_LOAD, GR_TEXOP_LOAD, SCREEN, CAMERA_POSITION, TRANSFORM_SCREEN);
    s.Stage(w->textureAbsorption, ARGS_TEXTURE, GR_TEXOP_MODULATE, GR_TEXOP_LOAD, 0, 0, -1);
}

// The reflection, then the pattern in the water colour through one noise layer added.
HGrMaterial NoiseMaterial(const MapWater* w, unsigned layer) {
    CStages s;
    ReflectionPass(s, w);
    s.Pass(GR_TEXOP_ADD);
    s.Stage(w->texturePattern, ARGS_TEXTURE_BY_COLOUR, GR_TEXOP_MODULATE, GR_TEXOP_MODULATE, GENERATED,
            CAMERA_POSITION, TRANSFORM_PATTERN);
    s.Stage(w->textureNoise[layer], ARGS_TEXTURE, GR_TEXOP_MODULATE, GR_TEXOP_MODULATE, GENERATED, CAMERA_POSITION,
            TRANSFORM_NOISE);
    return s.Create();
}

// As the noise material, the pattern on the scrolled second layer set.
HGrMaterial PerturbedMaterial(const MapWater* w) {
    CStages s;
    ReflectionPass(s, w);
    s.Pass(GR_TEXOP_ADD);
    s.Stage(w->texturePattern, ARGS_TEXTURE_BY_COLOUR, GR_TEXOP_MODULATE, GR_TEXOP_MODULATE, GENERATED,
            CAMERA_POSITION, TRANSFORM_NOISE);
    return s.Create();
}

HGrMaterial ProgramMaterial(const MapWater* w, unsigned technique) {
    const unsigned passes = technique == MAP_WATER_SPECULAR ? 2 : 1;
    const unsigned textureCount[2] = {4, 3};
    const HGrTexture textures[7] = {w->texturePerturbation, w->reflectionTarget, w->textureFresnel, w->texturePattern,
                                    w->texturePerturbation, w->textureSpecular,  w->textureFresnel};
    const uint32_t flags[7] = {GENERATED, SCREEN, 0, GENERATED, GENERATED, GENERATED, 0};
    const int arrays[7] = {CAMERA_POSITION, CAMERA_POSITION, 0, CAMERA_POSITION, CAMERA_POSITION, CAMERA_POSITION, 0};
    const int transforms[7] = {TRANSFORM_NOISE, TRANSFORM_SCREEN, -1, TRANSFORM_PATTERN, TRANSFORM_NOISE,
                               TRANSFORM_SPECULAR, -1};
    const int blend[2] = {GR_TEXOP_BLEND_ALPHA, GR_TEXOP_ADD};
    return GrMaterialCreateFromProgram(passes, w->pixelPrograms, w->vertexPrograms, textureCount, textures, flags,
                                       arrays, transforms, blend, MATERIAL_FLAGS, SORT);
}

HGrMaterial ImageMaterial(const MapWater* w) {
    const TArray<uint8_t>& image = MapWaterMaterialImage();
    const HGrTexture textures[4] = {w->texturePerturbation, w->reflectionTarget, w->textureFresnel, w->texturePattern};
    const int transforms[4] = {TRANSFORM_PATTERN, TRANSFORM_SCREEN, TRANSFORM_NOISE, TRANSFORM_SPECULAR};
    return GrMaterialCreateFromData(image.Count(), image.Ptr(), 4, textures, 4, transforms, MATERIAL_FLAGS);
}

bool Valid(HGrMaterial material) {
    if (material && GrDeviceValidateMaterial(nullptr, material))
        return true;
    if (material)
        GrMaterialClose(material);
    return false;
}

// The programs: registers in the order of their names. The vertex programs
// place the disc and make the coordinates from the camera-space position;
// the pixel programs mix the perturbed reflection with the absorption colour
// by the fresnel term and add the pattern, or add the highlight.
const char* const VERTEX_CONSTANTS[] = {
    "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grWorldViewT0",
    "grWorldViewT1",     "grWorldViewT2",     "grZhot",            "grTexTrans0T0",     "grTexTrans0T1",
    "grTexTrans1T0",     "grTexTrans1T1",     "grTexTrans1T2",     "grTexTrans3T0",     "grTexTrans3T1",
    "grWorldT0",         "grWorldT1",         "grWorldT2",         "grCamera",
};
const char* const PIXEL_CONSTANTS[] = {"waterFresnel", "grFogColor",  "grOne", "waterPattern", "waterAbsorption",
                                       "waterSpecularColor"};
static_assert(std::size(VERTEX_CONSTANTS) + std::size(PIXEL_CONSTANTS) == 25);
const uint32_t VC_WVP = 0, VC_WV = 4, VC_TEX0 = 8, VC_TEX1 = 10, VC_TEX3 = 13, VC_LITERAL = 20;
const uint32_t PC_FRESNEL = 0, PC_PATTERN = 3, PC_ABSORPTION = 4, PC_SPECULAR = 5;

TArray<uint32_t> VertexProgram(bool specular) {
    CShader s(VS_1_1);
    s.Def(VC_LITERAL, 1, 0, 0, 0).DclPosition();
    for (uint32_t i = 0; i < 4; ++i)
        s.Op(DP4, OPos(), 1u << i, {V(0), C(VC_WVP + i)});
    // r0 = the camera-space position, w 1.
    for (uint32_t i = 0; i < 3; ++i)
        s.Op(DP4, R(0), 1u << i, {V(0), C(VC_WV + i)});
    s.Op(MOV, R(0), W, {Sw(C(VC_LITERAL), Rep(0))});
    // Pattern and perturbation on layer 0's transform; the screen through layer 1's, divided by w.
    s.Op(DP4, OT(0), X, {R(0), C(VC_TEX0)}).Op(DP4, OT(0), Y, {R(0), C(VC_TEX0 + 1)});
    for (uint32_t i = 0; i < 3; ++i)
        s.Op(DP4, R(1), 1u << i, {R(0), C(VC_TEX1 + i)});
    s.Op(RCP, R(1), W, {Sw(R(1), Rep(2))});
    s.Op(MUL, OT(1), XY, {R(1), Sw(R(1), Rep(3))});
    // The fresnel term looks up how steeply the eye meets the surface: the
    // depth share of the unit direction to the point.
    s.Op(DP3, R(2), W, {R(0), R(0)}).Op(RSQ, R(2), W, {Sw(R(2), Rep(3))});
    s.Op(MUL, OT(2), X, {Sw(R(0), Rep(2)), Sw(R(2), Rep(3))});
    if (specular) {
        s.Op(DP4, OT(3), X, {R(0), C(VC_TEX3)}).Op(DP4, OT(3), Y, {R(0), C(VC_TEX3 + 1)});
    } else {
        s.Op(DP4, OT(3), X, {R(0), C(VC_TEX0)}).Op(DP4, OT(3), Y, {R(0), C(VC_TEX0 + 1)});
    }
    return s.Finish();
}

TArray<uint32_t> PixelProgram(bool highlight) {
    CShader s(PS_1_1);
    if (highlight) {
        s.Tex(0);
        s.Op(TEXBEM, T(1), ALL, {T(0)});
        s.Op(MUL, R(0), ALL, {T(1), C(PC_SPECULAR)});
        return s.Finish();
    }
    s.Tex(0);
    s.Op(TEXBEM, T(1), ALL, {T(0)});
    s.Tex(2).Tex(3);
    s.Op(MUL, R(1), ALL, {T(3), C(PC_PATTERN)});
    s.Op(LRP, R(0), ALL, {Sw(T(2), Rep(3)), C(PC_ABSORPTION), T(1)});
    s.Op(MAD, R(0), ALL, {R(1), C(PC_FRESNEL), R(0)});
    return s.Finish();
}

HGrMaterialProgram Program(uint32_t kind, const TArray<uint32_t>& tokens, unsigned count, const char* const names[]) {
    return GrMaterialProgramCreate(kind, tokens.Bytes(), tokens.Ptr(), count, names);
}

// The image: the reflection by screen position, the pattern in the water
// colour added, in the file's codes.
const uint32_t FILE_OP_LOAD = 0, FILE_OP_ADD = 3;
const uint32_t FILE_MODULATE_CONSTANT = 0x2 | 0x4 | 0x8, FILE_CLAMP = 0x40 | 0x80, FILE_TRANSFORM = 0x400,
               FILE_PROJECTED = 0x800;
const uint8_t FILE_SORT_CODE = 5;  // sort 5

TArray<uint8_t> BuildImage() {
    const GrMatImageLayer layers[] = {
        {FILE_OP_LOAD, CAMERA_POSITION, TRANSFORM_SCREEN, FILE_TRANSFORM | FILE_PROJECTED | FILE_CLAMP, 1},
        {FILE_OP_ADD, CAMERA_POSITION, TRANSFORM_PATTERN, FILE_TRANSFORM | FILE_MODULATE_CONSTANT, 3},
    };
    // Coordinates from the camera space, four textures and transforms.
    const GrMatImageParams params = {0, 4, 4, FILE_SORT_CODE, 0xF, 0};
    TArray<uint8_t> out;
    GrMatImageWriteLayers(params, (unsigned)std::size(layers), layers, &out);
    return out;
}

}  // namespace

const TArray<uint8_t>& MapWaterMaterialImage() {
    static const TArray<uint8_t> s_image = BuildImage();
    return s_image;
}

void MapWaterCreatePrograms(MapWater* w) {
    if (w->pixelPrograms[0])
        return;
    const unsigned vertexCount = (unsigned)std::size(VERTEX_CONSTANTS);
    const unsigned pixelCount = (unsigned)std::size(PIXEL_CONSTANTS);
    w->pixelPrograms[0] = Program(0, PixelProgram(false), pixelCount, PIXEL_CONSTANTS);
    w->pixelPrograms[1] = Program(0, PixelProgram(true), pixelCount, PIXEL_CONSTANTS);
    w->vertexPrograms[0] = Program(1, VertexProgram(false), vertexCount, VERTEX_CONSTANTS);
    w->vertexPrograms[1] = Program(1, VertexProgram(true), vertexCount, VERTEX_CONSTANTS);
}

bool MapWaterCreateMaterials(MapWater* w, unsigned technique) {
    MapWaterCloseMaterials(w);
    switch (technique) {
    case MAP_WATER_PATTERN:
        w->material[0] = PatternMaterial(w);
        return true;  // needs no validation
    case MAP_WATER_NOISE:
        // The first layer tells whether the device draws them.
        w->material[0] = NoiseMaterial(w, 0);
        if (!Valid(w->material[0])) {
            w->material[0] = nullptr;
            return false;
        }
        for (unsigned layer = 1; layer < MAP_WATER_NOISE_LAYERS; ++layer)
            w->material[layer] = NoiseMaterial(w, layer);
        return true;
    case MAP_WATER_PERTURBED:
        w->material[0] = PerturbedMaterial(w);
        break;
    case MAP_WATER_FRESNEL:
    case MAP_WATER_SPECULAR:
        w->material[0] = (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & WATER_CAP_PROGRAMS)
                             ? ProgramMaterial(w, technique)
                             : ImageMaterial(w);
        break;
    default:
        ASSERT_TEXT(false, "No valid case for switch variable 'm_technique'");
    }
    if (Valid(w->material[0]))
        return true;
    w->material[0] = nullptr;
    return false;
}

void MapWaterCloseMaterials(MapWater* w) {
    for (HGrMaterial& material : w->material) {
        if (material)
            GrMaterialClose(material);
        material = nullptr;
    }
}
