/*
 * Builds small flat-coloured DXT1 textures, makes materials of them and swaps their render
 * information in for that of other items. Creation lays the entries out in pairs, the even one
 * first, and the replacement step computes its index from an item's flags on the strength of that
 * layout. The debug object is reference counted and owns its materials, which are closed with the
 * last release.
 */
#include "engine/gr/grdebug.h"

#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmem.h"

namespace {

// Material flags of the even and the odd entry of each pair.
const uint32_t EVEN_FLAGS = 0x100, ODD_FLAGS = 0x180;
// The bit in which the two flag sets differ: 0x180 has it and 0x100 does not, so it tells odd
// items from even ones.
const uint32_t ODD_SELECT = 0x80;
// The six-entry mode picks its pair by these flags.
const uint32_t PAIR_2_MATERIAL_FLAGS = 0xE0000;
const uint32_t PAIR_1_SHADER_FLAGS = 0x4000000;

// A 4 x 4 DXT1 texture of one colour (0x00RRGGBB), one reference for the caller.
HGrTexture SolidTexture(uint32_t color) {
    // A 4 x 4 DXT1 image is a single block of 8 bytes, the size of the two words below. The
    // texture takes the memory over, so it is not freed here.
    void** bits = ImgMemAlloc(GR_FORMAT_DXT1, Coord2u(4, 4), 1, nullptr);
    uint32_t block[2];
    ImgDxtEncodeSolidColor(block, color, 0);
    memcpy(bits[0], block, sizeof block);
    CIGrTextureRef* ref = IGrTextureCreate(bits, GR_FORMAT_DXT1, Coord2u(4, 4), 1, GR_TEXTURE_TRANSFER_OWNERSHIP);
    return IGrTextureMakeHandle(ref);
}

void AddEntry(CGrDebug* debug, unsigned layers, const HGrTexture textures[], uint32_t materialFlags) {
    static const int OPS[2] = {GR_TEXOP_LOAD, GR_TEXOP_MODULATE};
    GrDebugEntry entry;
    entry.m_material = GrMaterialCreate(layers, textures, OPS, nullptr, nullptr, nullptr, materialFlags, 0);
    ASSERT_TEXT(entry.m_material, "material");
    GrMaterialRenderInfo info;
    GrMaterialGetRenderInfo(entry.m_material, &info);
    // Copied out once, so that a replacement needs no material lookup. The material has to stay
    // open as long as the entry, since these ids came from it.
    entry.m_textureSetId = info.textureSetId;
    entry.m_shaderId = info.shaderId;
    entry.m_shaderFlags = info.shaderFlags;
    entry.m_materialFlags = info.materialFlags;
    debug->m_entries.Add(entry);
}

}  // namespace

CGrDebug* IGrDebugCreate(unsigned mode) {
    // Written ahead of the early return so that mode 0 also sends its 0 and turns the display off.
    // A default device must exist.
    IGrDeviceWriteCommand(IGrDeviceFromHandle(nullptr), GR_QUEUE_UPDATE, DDI_CMD_PERF_HUD).U32(mode == 1 ? 1 : 0);
    if (mode < 2)
        return nullptr;
    CGrDebug* debug = new CGrDebug;
    debug->m_clearOverride = mode == 2 || mode == 3;
    TArray<HGrTexture> textures;
    switch (mode) {
    case 2:
    case 3: {
        const HGrTexture dark = SolidTexture(0x202020);
        // Added once although two layers use it: the array holds one handle for each texture made,
        // and the closing loop releases one reference per element.
        textures.Add(dark);
        const HGrTexture both[2] = {dark, dark};
        for (uint32_t flags : {EVEN_FLAGS, ODD_FLAGS})
            AddEntry(debug, mode == 2 ? 1 : 2, both, flags);
        break;
    }
    case 4: {
        const HGrTexture pair[2] = {SolidTexture(0xE0E0FF), SolidTexture(0x303040)};
        textures.Add(pair[0]);
        textures.Add(pair[1]);
        for (uint32_t flags : {EVEN_FLAGS, ODD_FLAGS})
            AddEntry(debug, 2, pair, flags);
        break;
    }
    default: {
        ASSERT(mode == 5);
        static const uint32_t COLORS[6] = {0xE0E0E0, 0x00A0FF, 0xFF0000, 0xFF0000, 0xE000E0, 0xE000E0};
        for (unsigned i = 0; i < 6; ++i) {
            const HGrTexture texture = SolidTexture(COLORS[i]);
            textures.Add(texture);
            // Colours 2p and 2p + 1 form pair p, so an entry's place is twice its pair plus the
            // odd bit.
            AddEntry(debug, 1, &texture, i % 2 ? ODD_FLAGS : EVEN_FLAGS);
        }
    }
    }
    // The materials keep their own references.
    for (HGrTexture texture : textures)
        HandleClose(HandleToRec(texture));
    return debug;
}

void IGrDebugRelease(CGrDebug* debug) {
    if (!debug)
        return;
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference.
    const uint32_t prevCount = debug->m_refCount.fetch_sub(1);
    ASSERT(prevCount);
    if (prevCount != 1)
        return;
    for (GrDebugEntry& entry : debug->m_entries) {
        ASSERT_TEXT(entry.m_material, "m_material");
        GrMaterialClose(entry.m_material);
    }
    delete debug;
}

// Adding the target flag makes even a clear of depth alone paint the debug colour.
void IGrDebugClearHook(const CGrDebug* debug, unsigned* flags, uint32_t* color) {
    if (!debug || !debug->m_clearOverride)
        return;
    *flags |= GR_CLEAR_TARGET;
    *color = GR_DEBUG_CLEAR_COLOR;
}

// Unlike the clear hook, this needs a non-null debug object. The choice is finished before the
// outputs are written, as they are also its inputs.
void IGrDebugReplace(const CGrDebug* debug, int* shaderId, uint32_t* shaderFlags, int* textureSetId,
                     uint32_t* materialFlags) {
    unsigned index = *materialFlags & ODD_SELECT ? 1 : 0;
    if (debug->m_entries.Count() == 6) {
        // The material flags win over the shader flag. With six entries, material flags 0x20080
        // give pair 2 and the odd bit, so index 1 + 2 * 2 = 5.
        const unsigned pair = *materialFlags & PAIR_2_MATERIAL_FLAGS ? 2 : *shaderFlags & PAIR_1_SHADER_FLAGS ? 1 : 0;
        index += 2 * pair;
    }
    const GrDebugEntry& entry = debug->m_entries[index];
    ASSERT_TEXT(entry.m_material, "m_material");
    *shaderId = entry.m_shaderId;
    *shaderFlags = entry.m_shaderFlags;
    *textureSetId = entry.m_textureSetId;
    *materialFlags = entry.m_materialFlags;
}
