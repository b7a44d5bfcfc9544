/*
 * Creates, fills, binds and scales down Direct3D 9 textures by id. A texture is made on first use:
 * Use grows the id array, IDxTextureCreate picks a format the device reported, and Fill pulls the
 * pixels through g_dx9Services. Uses are counted per frame, and IDxTextureBudget compares the
 * frame's bytes with video memory to drop or give back mip levels. Around a device reset
 * IDxTextureReleaseAll frees the default-pool objects and IDxTextureRestore recreates them.
 * IDxTextureQueryFormats must run before textures are created, since it fills the format masks
 * they are checked against.
 */
#include "engine/gr/dx9/dx9texture.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grtexture.h"

// D3DFMT_UNKNOWN marks a format with no device form; alpha decides whether a usable target format
// also grants DX9_CAP_RENDER_TARGET_ALPHA.
struct FormatEntry {
    D3DFORMAT d3d;
    bool alpha;
};
// Indexed by EGrFormat, and the same index is the bit number in the supported masks, so the order
// must follow the enum and the count cannot pass 32.
static const FormatEntry FORMATS[GR_FORMATS] = {
    {D3DFMT_A8R8G8B8, true}, {D3DFMT_X8R8G8B8, false}, {D3DFMT_A4R4G4B4, true}, {D3DFMT_A1R5G5B5, true},
    {D3DFMT_R8G8B8, false},  {D3DFMT_R5G6B5, false},   {D3DFMT_X1R5G5B5, false}, {D3DFMT_R32F, false},
    {D3DFMT_A8L8, true},     {D3DFMT_A4L4, true},      {D3DFMT_UNKNOWN, false},  {D3DFMT_L8, false},
    {D3DFMT_A8, true},       {D3DFMT_UNKNOWN, false},  {D3DFMT_V8U8, false},     {D3DFMT_DXT1, true},
    {D3DFMT_DXT2, true},     {D3DFMT_DXT3, true},      {D3DFMT_DXT4, true},      {D3DFMT_DXT5, true},
    {D3DFMT_UNKNOWN, true},  {D3DFMT_DXT5, false},     {D3DFMT_DXT5, false},
};

// GR_FORMATS itself stands for no format and gives D3DFMT_UNKNOWN.
D3DFORMAT Dx9TextureD3dFormat(EGrFormat format) {
    return format < GR_FORMATS ? FORMATS[format].d3d : D3DFMT_UNKNOWN;
}

// Bits per texel, so compressed formats count by average: an 8-byte DXT1 block of 4 x 4 texels
// gives 4, a 16-byte DXT5 block gives 8. A format not listed gives 0.
unsigned Dx9D3dFormatBits(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_G16R16: case D3DFMT_V16U16: return 32;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_V8U8: return 16;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        return 8;
    case D3DFMT_DXT1: return 4;
    default: return 0;
    }
}

// Made on the first call, so callers need not test context->textures. IDxTextureReleaseAll with
// destroy deletes it, and a later call starts an empty one.
Dx9Textures* Dx9Tex(Dx9Context* context) {
    if (!context->textures)
        context->textures = new Dx9Textures;
    return context->textures;
}

// Bytes of the largest level still in use, plus a third for the mip chain below it. The multiply
// and shift divide 4 * s by 3: 256 x 256 at 32 bits is 262144 bytes and 349525 with mips; with one
// level dropped it is 65536 and 87381. The product 4 * s is held in 32 bits, so s has to stay
// below 1 GiB. A single-level texture ignores dropped.
uint32_t Dx9TextureSize(Coord2u dims, unsigned bitsPerPixel, unsigned levels, unsigned dropped) {
    const unsigned d = levels > 1 ? dropped : 0;
    // A side shifted away counts as 1: 8 x 1 with two levels dropped is 2 x 1.
    const uint32_t w = (dims.x >> d) ? dims.x >> d : 1;
    const uint32_t h = (dims.y >> d) ? dims.y >> d : 1;
    const uint32_t s = w * h * bitsPerPixel / 8;
    if (levels <= 1)
        return s;
    return (uint32_t)(((uint64_t)(uint32_t)(4 * s) * 0xAAAAAAABull) >> 33);
}

// Looks up without creating: null for a negative id, an id beyond the array or a texture not made
// yet.
CDxTexture* IDxTextureFind(Dx9Context* context, int id) {
    Dx9Textures* t = Dx9Tex(context);
    return id >= 0 && (unsigned)id < t->texArray.Count() ? t->texArray[(unsigned)id] : nullptr;
}

static void GrowArray(Dx9Textures* t, unsigned count) {
    if (count > t->texArray.Count())
        t->texArray.EnsureIndex(count - 1, true);
}

// Consults the masks from IDxTextureQueryFormats after two driver exceptions; render targets have
// a mask of their own, as a format may be fit for sampling but not for drawing into.
static bool FormatAllowed(const CDxTexture* texture, EGrFormat format, unsigned bits) {
    Dx9Context* context = texture->m_context;
    const Dx9Textures* t = context->textures;
    const uint32_t compat = context->adapter.compatFlags;
    const bool target = (texture->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
    if (format == GR_FORMAT_DXT1 && (texture->m_flags & GR_TEXTURE_AVOID_DXT1) && (compat & COMPAT_DXT1_ALPHA_BROKEN))
        return false;
    // On these drivers a 16-bit target needs a 16-bit display mode: R5G6B5 is refused while the
    // display runs in X8R8G8B8.
    if (target && bits == 16 && (compat & COMPAT_RT16_NEEDS_16BIT_BACKBUFFER)) {
        const D3DFORMAT back = context->displayMode.format;
        if (back != D3DFMT_R5G6B5 && back != D3DFMT_X1R5G5B5 && back != D3DFMT_A1R5G5B5 &&
            back != D3DFMT_A4R4G4B4 && back != D3DFMT_X4R4G4B4)
            return false;
    }
    return ((target ? t->supportedRenderTargets : t->supported) >> format) & 1;
}

// The services write straight into each locked level, in the chosen format and with the driver's
// pitch. A level that cannot be locked is skipped and stays unwritten, and so does a whole cube
// texture when there is no textureCubeBlt service.
static void Fill(CDxTexture* texture) {
    const int id = texture->m_textureId;
    if (texture->m_type == DDI_TEXTURE_2D) {
        IDirect3DTexture9* d3d = (IDirect3DTexture9*)texture->m_texture;
        for (unsigned level = 0; level < texture->m_levels; ++level) {
            D3DLOCKED_RECT lock;
            if (FAILED(d3d->LockRect(level, &lock, nullptr, 0)))
                continue;
            g_dx9Services.textureBlt(id, lock.pBits, texture->m_format, (unsigned)lock.Pitch, level);
            d3d->UnlockRect(level);
        }
    } else if (g_dx9Services.textureCubeBlt) {
        IDirect3DCubeTexture9* d3d = (IDirect3DCubeTexture9*)texture->m_texture;
        for (unsigned face = 0; face < 6; ++face) {
            for (unsigned level = 0; level < texture->m_levels; ++level) {
                D3DLOCKED_RECT lock;
                if (FAILED(d3d->LockRect((D3DCUBEMAP_FACES)face, level, &lock, nullptr, 0)))
                    continue;
                g_dx9Services.textureCubeBlt(id, face, lock.pBits, texture->m_format, (unsigned)lock.Pitch, level);
                d3d->UnlockRect((D3DCUBEMAP_FACES)face, level);
            }
        }
    }
    // Comes last, once the services have been asked for all levels.
    if (texture->m_flags & DDI_TEXTURE_TRANSFER_DEVICE)
        g_dx9Services.textureDiscardBits(id);
}

// Type, size, level count and pool are read from the texture, so they must be set before the call.
// A cube takes m_dims.x as its edge.
static HRESULT CreateD3d(CDxTexture* texture, D3DFORMAT format, DWORD usage) {
    IDirect3DDevice9* device = texture->m_context->device;
    if (texture->m_type == DDI_TEXTURE_2D) {
        return device->CreateTexture(texture->m_dims.x, texture->m_dims.y, texture->m_levels, usage, format,
                                     texture->m_pool, (IDirect3DTexture9**)&texture->m_texture, nullptr);
    }
    ASSERT_TEXT(texture->m_type == DDI_TEXTURE_CUBE, "0");
    return device->CreateCubeTexture(texture->m_dims.x, texture->m_levels, usage, format, texture->m_pool,
                                     (IDirect3DCubeTexture9**)&texture->m_texture, nullptr);
}

// Whether the device takes a texture of these sides: sizes come from files.
static bool FitsDevice(const Dx9Textures* t, Coord2u dims) {
    // A limit of 0 is not checked. The aspect ratio is a whole quotient: with a limit of 8, 2048 x
    // 256 passes and 2048 x 128, at 16, does not.
    if (t->maxDims.x && (dims.x > t->maxDims.x || dims.y > t->maxDims.y))
        return false;
    const unsigned longest = std::max(dims.x, dims.y), shortest = std::min(dims.x, dims.y);
    return !t->maxAspect || !shortest || longest / shortest <= t->maxAspect;
}

// A blank 4 x 4 texture in place of one the device cannot hold; no longer a render target.
static void MakePlaceholder(CDxTexture* texture) {
    texture->m_flags &= ~DDI_TEXTURE_RENDER_TARGET;
    texture->m_format = GR_FORMATS;
    texture->m_type = texture->m_type == DDI_TEXTURE_CUBE ? DDI_TEXTURE_CUBE : DDI_TEXTURE_2D;
    texture->m_dims = Coord2u(4, 4);
    texture->m_levels = 1;
    texture->m_pool = D3DPOOL_MANAGED;
    texture->m_bitsPerPixel = 16;
    DX9_CHECK(CreateD3d(texture, D3DFMT_A4R4G4B4, 0));
}

// The array must already cover id and its slot must be empty; Use sees to both. The slot then owns
// the texture until IDxTextureDestroy.
CDxTexture* IDxTextureCreate(Dx9Context* context, int id) {
    Dx9Textures* t = Dx9Tex(context);
    ASSERT(id > 0 && (unsigned)id < t->texArray.Count());
    ASSERT_TEXT(!t->texArray[(unsigned)id], "!context->texArray[textureId]");
    CDxTexture* texture = new CDxTexture;
    texture->m_context = context;
    texture->m_textureId = id;
    // Creation stamps the current frame, so a use in the same frame takes the minimum with this
    // value; infinity lets the first real priority through.
    texture->m_priority = INFINITY;
    texture->m_lastUsed = context->frameCounter;
    texture->m_type = g_dx9Services.textureGetType(id);
    g_dx9Services.textureGetLevels(id, &texture->m_dims, &texture->m_levels, &texture->m_flags);
    if (texture->m_type == DDI_TEXTURE_CUBE && !(context->adapter.caps & DX9_CAP_CUBE_MIP))
        texture->m_levels = 1;

    EGrFormat format = GR_FORMATS;
    unsigned bits = 0;
    // Takes the first of the services' choices that the device allows. A refused one is wiped, so
    // it cannot be picked up when the choices run out; that case ends in the placeholder.
    for (unsigned n = 0; g_dx9Services.textureChooseFormat(id, n, &format, &bits); ++n) {
        if (FormatAllowed(texture, format, bits))
            break;
        format = GR_FORMATS;
        bits = 0;
    }
    const D3DFORMAT d3dFormat = Dx9TextureD3dFormat(format);
    const bool fits = FitsDevice(t, texture->m_dims);
    if (!fits) {
        LogPrintf(LOG_ERROR, "Texture %d of %u x %u is larger than the device takes (%u x %u); a blank one stands in",
                  id, texture->m_dims.x, texture->m_dims.y, t->maxDims.x, t->maxDims.y);
    }
    if (d3dFormat != D3DFMT_UNKNOWN && fits) {
        texture->m_format = format;
        texture->m_bitsPerPixel = bits;
        const bool target = (texture->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
        texture->m_pool = target ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
        const DWORD usage = target ? D3DUSAGE_RENDERTARGET : 0;
        HRESULT result = CreateD3d(texture, d3dFormat, usage);
        if (FAILED(result) && target) {
            // A target lives in the default pool, where evicting managed textures can make room.
            // Creation is tried once more, and a second failure goes to Dx9CheckResult.
            context->device->EvictManagedResources();
            if (!context->drawInBatch)
                IDxBufferDestroyAll(context);  // its default-pool buffers hold the memory a target needs
            result = CreateD3d(texture, d3dFormat, usage);
        }
        if (FAILED(result))
            Dx9CheckResult(result, __FILE__, __LINE__);
        if (texture->m_flags & GR_TEXTURE_HIGH_PRIORITY) {
            texture->m_texture->SetPriority(1);
            texture->m_texture->PreLoad();
        }
        // Detail is lowered through SetLOD, which acts on managed textures alone, so render
        // targets are left out.
        if (t->detail && texture->m_pool == D3DPOOL_MANAGED && !(texture->m_flags & GR_TEXTURE_NO_LOD_REDUCTION) &&
            (texture->m_dims.x > 4 || texture->m_dims.y > 4)) {
            // With a detail of 2 a GR_TEXTURE_KEEP_DETAIL texture drops 1 level and others drop 2.
            // The smallest level has to stay, so a texture of 2 levels drops 1 at most.
            unsigned dropped = t->detail;
            if ((texture->m_flags & GR_TEXTURE_KEEP_DETAIL) && dropped)
                --dropped;
            if (dropped > texture->m_levels - 1)
                dropped = texture->m_levels - 1;
            texture->m_dropped = dropped;
            texture->m_texture->SetLOD(dropped);
            if (dropped > t->detail)
                ++t->reducedCount;
        }
        // A render target gets its contents by drawing, and its default-pool texture cannot be
        // locked for filling.
        if (!target)
            Fill(texture);
    } else {
        // No format the device takes, or sides it does not.
        MakePlaceholder(texture);
    }
    // Needs the final dropped count. A placeholder comes to 4 * 4 * 16 / 8 = 32 bytes.
    texture->m_size = Dx9TextureSize(texture->m_dims, texture->m_bitsPerPixel, texture->m_levels, texture->m_dropped);
    t->texArray[(unsigned)id] = texture;
    t->list.Link(texture);
    g_dx9Services.idSetResident(context->deviceIndex, DDI_TEXTURE, id);
    return texture;
}

void IDxTextureDestroy(CDxTexture* texture) {
    Dx9Textures* t = texture->m_context->textures;
    ASSERT_TEXT(texture == t->texArray[(unsigned)texture->m_textureId], "this == m_context->texArray[m_textureId]");
    t->texArray[(unsigned)texture->m_textureId] = nullptr;
    // reducedCount holds the textures reduced beyond the detail setting, so one that leaves must
    // be taken off before its record is deleted.
    if (texture->m_dropped > t->detail)
        --t->reducedCount;
    Dx9Release(texture->m_texture);
    Dx9Release(texture->m_bufferStaging);
    delete texture;  // leaves the list
}

// An id without a texture is ignored. The current render target cannot be released; the device has
// to be switched away from it first.
void IDxTextureRelease(Dx9Context* context, int id) {
    CDxTexture* texture = IDxTextureFind(context, id);
    if (!texture)
        return;
    if (texture->m_flags & DDI_TEXTURE_RENDER_TARGET)
        ASSERT_TEXT(id != IDxDeviceGetRenderTarget(context), "textureId != IDxDeviceGetRenderTarget(context)");
    IDxTextureDestroy(texture);
    ASSERT_TEXT(!context->textures->texArray[(unsigned)id], "!context->texArray[textureId]");
}

// Finds the texture or makes it; id must be above 0. Growing comes first because IDxTextureCreate
// asserts that the array covers the id.
static CDxTexture* Use(Dx9Context* context, int id) {
    Dx9Textures* t = Dx9Tex(context);
    GrowArray(t, (unsigned)id + 1);
    CDxTexture* texture = t->texArray[(unsigned)id];
    if (!texture)
        texture = IDxTextureCreate(context, id);
    ASSERT_TEXT(texture, "texture");
    ASSERT_TEXT(texture == t->texArray[(unsigned)id], "this == m_context->texArray[m_textureId]");
    return texture;
}

// The first use in a new frame adds the texture's bytes to the frame total and sets its priority;
// later uses in that frame can only lower the priority, so uses at 5, 3 and 8 leave 3.
static void CountUsed(CDxTexture* texture, float priority) {
    Dx9Context* context = texture->m_context;
    if (texture->m_lastUsed == context->frameCounter) {
        texture->m_priority = std::min(texture->m_priority, priority);
    } else {
        texture->m_lastUsed = context->frameCounter;
        context->frameTextureBytes += texture->m_size;
        texture->m_priority = priority;
    }
    context->textures->list.Link(texture);
}

// The record is a word count followed by that many masks. Bit b of word w stands for id 32 * w +
// b, so bit 3 of word 1 preloads id 35. Bit 0 of the first word must be clear, since
// IDxTextureCreate refuses id 0.
int IDxTexturePreload(Dx9Context* context, const uint8_t* record) {
    CDdiReader reader(record);
    const unsigned words = reader.U32();
    GrowArray(Dx9Tex(context), 32 * words + 1);
    for (unsigned w = 0; w < words; ++w) {
        const uint32_t word = reader.U32();
        for (unsigned b = 0; b < 32; ++b) {
            // Infinity cannot displace a priority a draw has set this frame, and it puts textures
            // that were merely preloaded first in line for reduction.
            if ((word >> b) & 1)
                CountUsed(Use(context, (int)(32 * w + b)), INFINITY);
        }
    }
    return DDI_OK;
}

int IDxTextureRegionChanged(Dx9Context* context, const uint8_t* record) {
    CDdiReader reader(record);
    const int id = reader.I32();
    uint32_t rect[4];
    for (uint32_t& v : rect)
        v = reader.U32();
    // A texture that does not exist yet needs no update, because Fill fetches its pixels when it
    // is created.
    if (CDxTexture* texture = IDxTextureFind(context, id))
        IDxTextureUpdateRegion(texture, rect);
    return DDI_OK;
}

// A system-memory copy can be locked where a default-pool texture cannot. Size and format equal
// the texture's, as UpdateTexture and GetRenderTargetData require.
static HRESULT CreateStaging(CDxTexture* texture, unsigned levels) {
    return texture->m_context->device->CreateTexture(texture->m_dims.x, texture->m_dims.y, levels, 0,
                                                     Dx9TextureD3dFormat(texture->m_format), D3DPOOL_SYSTEMMEM,
                                                     &texture->m_bufferStaging, nullptr);
}

// Has the services rewrite one rectangle, given as left, top, right, bottom with the last two
// exclusive, across the mip levels. A managed texture is locked directly; a default-pool one is
// changed in its staging copy and then uploaded.
void IDxTextureUpdateRegion(CDxTexture* texture, const uint32_t rect[4]) {
    if (!texture->m_texture)
        return;
    ASSERT_TEXT(texture->m_type == DDI_TEXTURE_2D, "m_type == DDI_TEXTURE_2D");
    if (texture->m_pool == D3DPOOL_DEFAULT && !texture->m_bufferStaging) {
        if (FAILED(CreateStaging(texture, texture->m_levels)))
            return;
        ASSERT_TEXT(texture->m_bufferStaging, "m_bufferStaging");
    }
    // Right and bottom are cut to the texture: on a width of 256, 200 to 300 becomes 200 to 256,
    // while 300 to 400 is left empty and ignored.
    ImgBltRect r = {rect[0], rect[1], std::min(rect[2], texture->m_dims.x), std::min(rect[3], texture->m_dims.y)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1)
        return;
    IDirect3DTexture9* target =
        texture->m_bufferStaging ? texture->m_bufferStaging : (IDirect3DTexture9*)texture->m_texture;
    void* levels[MAX_LEVEL_COUNT];
    unsigned pitches[MAX_LEVEL_COUNT];
    const unsigned count = std::min(texture->m_levels, MAX_LEVEL_COUNT - 1);
    for (unsigned level = 0; level < count; ++level) {
        D3DLOCKED_RECT lock = {};
        // Whole levels are locked, so the lock must not mark them dirty; AddDirtyRect below marks
        // the changed rectangle alone, which keeps the upload to that part.
        target->LockRect(level, &lock, nullptr, D3DLOCK_NO_DIRTY_UPDATE);
        ASSERT_TEXT(lock.pBits, "lock.pBits");
        levels[level] = lock.pBits;
        pitches[level] = (unsigned)lock.Pitch;
    }
    g_dx9Services.textureBltRect(texture->m_textureId, levels, texture->m_format, Coord2u(r.x0, r.y0),
                                 texture->m_dims, pitches, &r, count);
    for (unsigned level = 0; level < count; ++level)
        target->UnlockRect(level);
    const RECT dirty = {(LONG)r.x0, (LONG)r.y0, (LONG)r.x1, (LONG)r.y1};
    target->AddDirtyRect(&dirty);
    if (texture->m_bufferStaging)
        DX9_CHECK(texture->m_context->device->UpdateTexture(texture->m_bufferStaging, texture->m_texture));
}

// Makes the first samplerCount slots hold ids, sending the device just the differences;
// DDI_INVALID_ID empties a slot. boundIds mirrors the device, so a SetTexture made past it would
// make the comparison go wrong.
void IDxTextureBind(Dx9Context* context, unsigned samplerCount, const int ids[], float priority) {
    ASSERT_TEXT(samplerCount <= SHADER_MAX_STAGES, "samplerCount <= SHADER_MAX_STAGES");
    Dx9Textures* t = Dx9Tex(context);
    // Slots not seen before start as empty. The count grows here and returns to 0 on unbinding and
    // on release.
    for (; t->boundCount < samplerCount; ++t->boundCount)
        t->boundIds[t->boundCount] = DDI_INVALID_ID;
    // Runs over boundCount, not samplerCount, so slots left from an earlier call with more
    // samplers are emptied too.
    for (unsigned stage = t->boundCount; stage-- > 0;) {
        if ((stage >= samplerCount || ids[stage] == DDI_INVALID_ID) && t->boundIds[stage] != DDI_INVALID_ID) {
            context->device->SetTexture(stage, nullptr);
            t->boundIds[stage] = DDI_INVALID_ID;
        }
    }
    for (unsigned stage = samplerCount; stage-- > 0;) {
        // An id already in its slot costs no device call and is not passed to CountUsed again.
        if (ids[stage] == t->boundIds[stage] || ids[stage] == DDI_INVALID_ID)
            continue;
        CDxTexture* texture = Use(context, ids[stage]);
        CountUsed(texture, priority);
        if (texture->m_texture)
            DX9_CHECK(context->device->SetTexture(stage, texture->m_texture));
        t->boundIds[stage] = ids[stage];
    }
}

// Empties the slots IDxTextureBind has filled and forgets them, so the device keeps no reference
// through a slot.
void IDxTextureUnbindAll(Dx9Context* context) {
    Dx9Textures* t = Dx9Tex(context);
    for (unsigned stage = t->boundCount; stage-- > 0;) {
        if (t->boundIds[stage] != DDI_INVALID_ID)
            context->device->SetTexture(stage, nullptr);
        t->boundIds[stage] = DDI_INVALID_ID;
    }
    t->boundCount = 0;
}

// On DDI_OK the caller holds a reference to *out and must release it; on failure *out is null.
// Only reading back a render target goes through the staging copy; otherwise level 0 itself is
// handed out.
static int GetSurfaceLevel(CDxTexture* texture, bool readBack, IDirect3DSurface9** out) {
    ASSERT_TEXT(texture == texture->m_context->textures->texArray[(unsigned)texture->m_textureId],
                "this == m_context->texArray[m_textureId]");
    ASSERT_TEXT(texture->m_type == DDI_TEXTURE_2D, "m_type == DDI_TEXTURE_2D");
    *out = nullptr;
    if (!texture->m_texture)
        return DDI_OUT_OF_VIDEO_MEMORY;
    IDirect3DSurface9* surface = nullptr;
    ((IDirect3DTexture9*)texture->m_texture)->GetSurfaceLevel(0, &surface);
    ASSERT_TEXT(surface, "textureSurface");
    if (!readBack || !(texture->m_flags & DDI_TEXTURE_RENDER_TARGET)) {
        *out = surface;
        return DDI_OK;
    }
    if (!texture->m_bufferStaging) {
        if (FAILED(CreateStaging(texture, 1))) {
            surface->Release();
            return DDI_OUT_OF_VIDEO_MEMORY;
        }
        ASSERT_TEXT(texture->m_bufferStaging, "m_bufferStaging");
    }
    IDirect3DSurface9* staging = nullptr;
    texture->m_bufferStaging->GetSurfaceLevel(0, &staging);
    ASSERT_TEXT(staging, "stagingSurface");
    // Copies video memory to system memory, where the caller can lock it. The target's surface is
    // released whatever the result, since staging is handed out in its place.
    const HRESULT result = texture->m_context->device->GetRenderTargetData(surface, staging);
    surface->Release();
    if (SUCCEEDED(result)) {
        *out = staging;
        return DDI_OK;
    }
    staging->Release();
    if (result == D3DERR_DRIVERINTERNALERROR)
        return DDI_RECOVERY_REQUESTED;
    if (result == D3DERR_DEVICELOST)
        return DDI_DEVICE_LOST;
    if (result == D3DERR_NOTAVAILABLE)
        return DDI_FAILED;
    Dx9CheckResult(result, __FILE__, __LINE__);
}

int IDxTextureGetSurface(Dx9Context* context, int id, bool readBack, bool renderTargetOnly, EGrFormat* format,
                         Coord2u* dims, IDirect3DSurface9** surface) {
    CDxTexture* texture = Use(context, id);
    *format = texture->m_format;
    *dims = texture->m_dims;
    *surface = nullptr;
    // Placeholders end here as well, having lost the flag. Format and dimensions are filled in by
    // then, even on failure.
    if (renderTargetOnly && !(texture->m_flags & DDI_TEXTURE_RENDER_TARGET))
        return DDI_FAILED;
    const int result = GetSurfaceLevel(texture, readBack, surface);
    if (result == DDI_RECOVERY_REQUESTED)
        context->recoveryPending = 1;
    return result;
}

// Does not create the texture: without one the size is 0 x 0 and the result 0.
unsigned IDxTextureGetDims(Dx9Context* context, int id, Coord2u* dims) {
    const CDxTexture* texture = IDxTextureFind(context, id);
    *dims = texture ? texture->m_dims : Coord2u(0, 0);
    return texture != nullptr;
}

// Drops the given number of top levels. Returns 0 when the texture cannot be reduced or already
// has that many dropped, and 1 after a SetLOD call.
unsigned IDxTextureSetLod(CDxTexture* texture, unsigned levels) {
    if (!texture->m_texture || (texture->m_flags & GR_TEXTURE_NO_LOD_REDUCTION) ||
        texture->m_pool == D3DPOOL_DEFAULT || (texture->m_dims.x <= 4 && texture->m_dims.y <= 4))
        return 0;
    if (levels == texture->m_dropped)
        return 0;
    // The smallest level stays: with 9 levels at most 8 can be dropped.
    if (levels > texture->m_levels - 1)
        levels = texture->m_levels - 1;
    Dx9Textures* t = texture->m_context->textures;
    const unsigned old = texture->m_dropped;
    texture->m_dropped = levels;
    texture->m_texture->SetLOD(levels);
    // Keeps reducedCount in step when a texture crosses the detail setting: at detail 1, going
    // from 1 to 2 adds one and going back to 1 takes it off.
    if (old <= t->detail && levels > t->detail)
        ++t->reducedCount;
    else if (old > t->detail && levels == t->detail)
        --t->reducedCount;
    texture->m_size = Dx9TextureSize(texture->m_dims, texture->m_bitsPerPixel, texture->m_levels, levels);
    return 1;
}

void IDxTextureSetDetail(Dx9Context* context, unsigned levels) {
    Dx9Textures* t = Dx9Tex(context);
    if (levels == t->detail)
        return;
    t->detail = levels;
    t->reducedCount = 0;
    if (context->devLost)
        return;
    for (CDxTexture* texture = t->list.Head(); texture; texture = t->list.Next(texture)) {
        // GR_TEXTURE_KEEP_DETAIL leaves the texture one level finer; at 0 there is nothing to
        // spare and levels - 1 would wrap.
        const bool keep = (texture->m_flags & GR_TEXTURE_KEEP_DETAIL) && levels;
        IDxTextureSetLod(texture, keep ? levels - 1 : levels);
    }
    // Counted afresh: textures brought down to the new detail would otherwise
    // be taken off a count that started again at 0.
    t->reducedCount = 0;
    for (CDxTexture* texture = t->list.Head(); texture; texture = t->list.Next(texture))
        t->reducedCount += texture->m_dropped > levels;
}

// A result of 0 switches IDxTextureBudget off.
uint32_t IDxTextureBudgetBytes(const Dx9Context* context) {
    return context->adapter.videoMemory;
}

// A texture not used this frame is not in the frame's byte total, so reducing it would not lower
// that total.
static bool Reducible(const CDxTexture* texture, uint32_t frame) {
    return texture->m_lastUsed == frame &&
           !(texture->m_flags & (GR_TEXTURE_NO_LOD_REDUCTION | GR_TEXTURE_NO_MIPMAPS)) &&
           texture->m_pool == D3DPOOL_MANAGED;
}

// Over budget, takes one level from each of up to four textures; with room to spare for long
// enough, gives one level back to a single texture. The margin and the wait keep the two from
// alternating.
void IDxTextureBudget(Dx9Context* context, uint32_t otherBytes) {
    Dx9Textures* t = Dx9Tex(context);
    const uint64_t budget = IDxTextureBudgetBytes(context);
    // When everything else takes seven eighths of the memory, textures are left alone: with a
    // budget of 64 MB, from 56 MB on.
    if (!budget || otherBytes >= budget * 7 / 8)
        return;
    uint64_t used = (uint64_t)context->frameTextureBytes + otherBytes;
    const uint32_t frame = context->frameCounter;
    TArray<CDxTexture*>& list = t->candidates;
    list.SetCount(0);
    if (used > budget) {
        t->lastReductionFrame = frame;
        for (CDxTexture* texture = t->list.Head(); texture; texture = t->list.Next(texture)) {
            if (Reducible(texture, frame) && texture->m_dropped + 1 < texture->m_levels)
                list.Add(texture);
        }
        // Least reduced first, so the loss is spread before a texture loses further levels; among
        // equals the highest priority value goes first.
        std::sort(list.begin(), list.end(), [](const CDxTexture* a, const CDxTexture* b) {
            return a->m_dropped != b->m_dropped ? a->m_dropped < b->m_dropped : a->m_priority > b->m_priority;
        });
        unsigned changed = 0;
        for (CDxTexture* texture : list) {
            // Stops as soon as the total fits. Dropping the first level of a 256 x 256 texture at
            // 32 bits takes 349525 - 87381 = 262144 bytes off.
            if (changed == 4 || used <= budget)
                break;
            const uint32_t before = texture->m_size;
            ++changed;
            if (IDxTextureSetLod(texture, texture->m_dropped + 1))
                used = used - before + texture->m_size;
        }
        return;
    }
    const uint64_t headroom = budget > 0x100000 ? budget - 0x100000 : 0;
    // More than 600 frames must have passed since the budget was last exceeded; the unsigned
    // difference stays right when the frame counter wraps.
    if (!t->reducedCount || frame - t->lastReductionFrame <= 600 || used >= headroom)
        return;
    for (CDxTexture* texture = t->list.Head(); texture; texture = t->list.Next(texture)) {
        if (Reducible(texture, frame) && texture->m_dropped > t->detail)
            list.Add(texture);
    }
    // The opposite order: most reduced first, then the lowest priority value.
    std::sort(list.begin(), list.end(), [](const CDxTexture* a, const CDxTexture* b) {
        return a->m_dropped != b->m_dropped ? a->m_dropped > b->m_dropped : a->m_priority < b->m_priority;
    });
    if (!list.Count())
        return;
    CDxTexture* texture = list[0];
    // Listed textures have more dropped than t->detail, so subtracting 1 cannot wrap or go finer
    // than the detail setting. The level comes back only if the total stays under the headroom.
    const uint32_t bigger =
        Dx9TextureSize(texture->m_dims, texture->m_bitsPerPixel, texture->m_levels, texture->m_dropped - 1);
    if (used + bigger - texture->m_size < headroom && IDxTextureSetLod(texture, texture->m_dropped - 1))
        used = used + bigger - texture->m_size;
}

// Without destroy just the default-pool objects go, as a device reset demands. Their records stay
// with a null m_texture, by which IDxTextureRestore knows them.
void IDxTextureReleaseAll(Dx9Context* context, bool destroy) {
    Dx9Textures* t = context->textures;
    if (!t)
        return;
    if (destroy) {
        // IDxTextureDestroy takes the head off the list, which is what ends this loop.
        while (CDxTexture* texture = t->list.Head())
            IDxTextureDestroy(texture);
        delete t;
        context->textures = nullptr;
        return;
    }
    for (CDxTexture* texture = t->list.Head(); texture; texture = t->list.Next(texture)) {
        if (texture->m_pool == D3DPOOL_DEFAULT) {
            Dx9Release(texture->m_texture);
            Dx9Release(texture->m_bufferStaging);
        }
    }
    // The next bind then treats all slots as empty and sends its textures again.
    t->boundCount = 0;
}

void IDxTextureRestore(Dx9Context* context) {
    // Comes first, because recreation checks formats and sizes against what this call finds.
    IDxTextureQueryFormats(context);
    Dx9Textures* t = Dx9Tex(context);
    // Destroying and creating change the list, so the lost textures are gathered before either
    // starts. The array is scratch space shared with IDxTextureBudget.
    TArray<CDxTexture*>& lost = t->candidates;
    lost.SetCount(0);
    for (CDxTexture* texture = t->list.Head(); texture; texture = t->list.Next(texture)) {
        if (!texture->m_texture)
            lost.Add(texture);
    }
    auto rank = [](const CDxTexture* x) {
        return (x->m_flags & DDI_TEXTURE_RENDER_TARGET) ? 0 : (x->m_flags & GR_TEXTURE_HIGH_PRIORITY) ? 1 : 2;
    };
    // Render targets go first, then high-priority textures, then the rest, with larger ones first
    // in each group, so the biggest targets are placed while memory is emptiest.
    std::sort(lost.begin(), lost.end(), [&](const CDxTexture* a, const CDxTexture* b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a->m_size > b->m_size;
    });
    for (CDxTexture* texture : lost) {
        const int id = texture->m_textureId;
        IDxTextureDestroy(texture);
        IDxTextureCreate(context, id);
    }
    lost.SetCount(0);
}

// D3DERR_NOTAVAILABLE is an ordinary answer meaning no; other failures assert.
static void CheckFormatResult(HRESULT result) {
    ASSERT_TEXT(result == D3D_OK || result == D3DERR_NOTAVAILABLE,
                "(result == D3D_OK) || (result == D3DERR_NOTAVAILABLE)");
}

// Rebuilds the size limits, the format masks and the two render-target capability bits. The device
// must have a depth surface set, since target formats are matched against its format.
void IDxTextureQueryFormats(Dx9Context* context) {
    IDirect3D9* d3d = Dx9BindGetD3D();
    ASSERT_TEXT(d3d, "d3d");
    IDirect3DSurface9* depthBuffer = nullptr;
    context->device->GetDepthStencilSurface(&depthBuffer);
    ASSERT_TEXT(depthBuffer, "depthBuffer");
    D3DSURFACE_DESC depth;
    depthBuffer->GetDesc(&depth);
    depthBuffer->Release();
    D3DDISPLAYMODE mode;
    DX9_CHECK(context->device->GetDisplayMode(0, &mode));

    Dx9Textures* t = Dx9Tex(context);
    D3DCAPS9 caps;
    if (SUCCEEDED(context->device->GetDeviceCaps(&caps))) {
        t->maxDims = Coord2u(caps.MaxTextureWidth, caps.MaxTextureHeight);
        t->maxAspect = caps.MaxTextureAspectRatio;
    }
    // The loop below only sets bits, so the results of an earlier call have to be cleared first.
    context->adapter.caps &= ~(DX9_CAP_RENDER_TARGET | DX9_CAP_RENDER_TARGET_ALPHA);
    t->supported = t->supportedRenderTargets = 0;
    const uint32_t compat = context->adapter.compatFlags;
    const UINT adapter = context->adapter.ordinal;
    const D3DDEVTYPE type = (D3DDEVTYPE)context->adapter.deviceType;
    for (unsigned n = 0; n < GR_FORMATS; ++n) {
        const D3DFORMAT format = FORMATS[n].d3d;
        if (format == D3DFMT_UNKNOWN)
            continue;
        if ((compat & COMPAT_NO_LUMINANCE_FORMATS) && (n == 0 || n == 1 || n == 4))
            continue;
        HRESULT result = d3d->CheckDeviceFormat(adapter, type, mode.Format, 0, D3DRTYPE_TEXTURE, format);
        CheckFormatResult(result);
        if (result == D3D_OK)
            t->supported |= 1u << n;
        if (compat & COMPAT_NO_RENDER_TARGET_TEXTURES)
            continue;
        result = d3d->CheckDeviceFormat(adapter, type, mode.Format, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format);
        CheckFormatResult(result);
        if (result != D3D_OK)
            continue;
        // A format that cannot be paired with the current depth format is no target, but its bit
        // in supported stays, so ordinary textures can still use it.
        result = d3d->CheckDepthStencilMatch(adapter, type, mode.Format, format, depth.Format);
        CheckFormatResult(result);
        if (result != D3D_OK)
            continue;
        t->supportedRenderTargets |= 1u << n;
        context->adapter.caps |= DX9_CAP_RENDER_TARGET;
        if (FORMATS[n].alpha)
            context->adapter.caps |= DX9_CAP_RENDER_TARGET_ALPHA;
    }
}
