// Views of a model's materials for inspection: the mip view, whose textures
// show their level of detail in colour (level 1 red, 2 green, the rest blue),
// and the complexity view, flat materials coloured by the model's part count.
#include "base/rtl/log.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexture.h"
#include "engine/model/mdlpriv.h"

namespace {

const unsigned COMPLEXITY_PARTS_MAX = 15;

// The end points each level's colour blocks take, larger first.
const uint16_t LEVEL_COLOURS[3][2] = {{0xF800, 0xF000}, {0x07E0, 0x07D0}, {0x001F, 0x001E}};

bool PowerOfTwo(unsigned v) {
    return v && !(v & (v - 1));
}

unsigned Log2(unsigned v) {
    return 31 - (unsigned)__builtin_clz(v);
}

// Levels from 1 on: their whole blocks' colour end points replaced. A DXT1
// block keeps its end points' order (which chooses its mode); the colour
// half of a DXT3 or DXT5 block always has the larger first.
void ColourLevels(void* const bits[], EGrFormat format, Coord2u dims, unsigned levels) {
    const bool dxt1 = format == GR_FORMAT_DXT1;
    const unsigned blockBytes = dxt1 ? 8 : 16, colourAt = dxt1 ? 0 : 8;
    for (unsigned level = 1; level < levels; ++level) {
        const uint16_t* colour = LEVEL_COLOURS[level < 3 ? level - 1 : 2];
        const unsigned w = dims.x >> level, h = dims.y >> level;
        uint8_t* p = (uint8_t*)bits[level];
        for (unsigned b = 0; b < w * h / 16; ++b, p += blockBytes) {
            uint8_t* c = p + colourAt;
            const bool larger = LeGet16(c) > LeGet16(c + 2);
            const bool first = !dxt1 || larger;
            LePut16(c, colour[first ? 0 : 1]);
            LePut16(c + 2, colour[first ? 1 : 0]);
        }
    }
}

}  // namespace

HGrTexture MdlTex(const wchar_t modelFileName[], const wchar_t texturePath[]) {
    wchar_t path[PATH_MAX_CHARS];
    ModelResolvePath(modelFileName, texturePath, path);
    void** bits = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned stored = 0;
    if (!GrImageLoadFromFile(path, &bits, nullptr, &format, &dims, &stored)) {
        LogPrintf(LOG_ERROR, L"MdlTex: can't load texture '%s'", path);
        return ModelTexWhite();
    }
    if (!PowerOfTwo(dims.x) || !PowerOfTwo(dims.y)) {
        LogPrintf(LOG_ERROR, L"MdlTex: Invalid texture dimensions for '%s'", path);
        GrImageFree(bits);
        return ModelTexWhite();
    }
    // The graphics layer takes textures of four texels a side and more.
    if ((format != GR_FORMAT_DXT1 && format != GR_FORMAT_DXT3 && format != GR_FORMAT_DXT5) || dims.x < 4 ||
        dims.y < 4) {
        GrImageFree(bits);
        return ModelTexWhite();
    }
    // Down to the first level one texel wide or high; an image that stores
    // fewer shows the levels it has.
    unsigned levels = 1 + (Log2(dims.x) < Log2(dims.y) ? Log2(dims.x) : Log2(dims.y));
    if (stored < levels)
        levels = stored ? stored : 1;
    ColourLevels(bits, format, dims, levels);
    return GrTextureCreate(bits, format, dims, levels, GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
}

uint32_t ModelComplexityColour(unsigned parts) {
    const uint32_t n = parts < COMPLEXITY_PARTS_MAX ? parts : COMPLEXITY_PARTS_MAX;
    uint32_t r, g, b;
    if (n <= 5) {
        r = b = 255 - 51 * n;  // white to green
        g = 255;
    } else if (n <= 10) {
        r = 51 * (n - 5);  // green to yellow
        g = 255;
        b = 0;
    } else {
        r = 255;  // yellow to red
        g = 255 - 51 * (n - 10);
        b = 0;
    }
    return 0xFF000000 | r << 16 | g << 8 | b;
}

namespace {

bool SetMode(ModelInstance* inst, unsigned mode) {
    if (mode > MODEL_MODE_COMPLEXITY)
        return false;
    const bool leaving = inst->m_materialMode == MODEL_MODE_COMPLEXITY;
    inst->m_materialMode = mode;
    MtlSetBuild(inst->m_geom, ModelMainKey(inst), inst->m_slotTextures, inst->m_skel->m_texAnims.Count(),
                &inst->m_mainMtls, &inst->m_flags);
    if (mode == MODEL_MODE_COMPLEXITY)
        inst->m_flags |= MODEL_FLAG_TINT;  // the colours stay, whatever the opacity
    // The view's colours come, or go for the instance's own.
    if (mode == MODEL_MODE_COMPLEXITY || leaving)
        ModelApplyColours(inst);
    ModelApplyMaterials(inst);
    inst->m_flags |= MODEL_FLAG_CHANGED;
    return true;
}

}  // namespace

unsigned ModelSetMaterialMode(HModel model, unsigned mode) {
    ModelInstance* inst = ModelFromHandle(model);
    if (!(inst->m_flags & MODEL_FLAG_BUILT))
        return 0;
    // The complexity view's colours hold the tint flag, which its set does not
    // give: it goes with the view, and the new set gives its own.
    const bool view = mode == MODEL_MODE_COMPLEXITY;
    if (view || (inst->m_materialMode == MODEL_MODE_COMPLEXITY && mode <= MODEL_MODE_COMPLEXITY))
        inst->m_flags &= ~MODEL_FLAG_TINT;
    const bool done = SetMode(inst, mode);
    if (inst->m_materialMode == MODEL_MODE_COMPLEXITY)
        inst->m_flags |= MODEL_FLAG_TINT;
    ModelRefreshDebugMaterials(inst);
    return done;
}
