// The back-end's textures: one device texture per graphics-layer texture a
// context has used, made at first use in a format the device supports, kept
// up to date by releases and changed regions, bound to the sampler stages,
// and balanced against the video-memory budget by dropping top levels.
#pragma once

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/grddi.h"
#include "engine/gr/img/imgblt.h"

const D3DPOOL DX9_POOL_NONE = (D3DPOOL)-1;

class CDxTexture {
public:
    IDirect3DBaseTexture9* m_texture = nullptr;
    IDirect3DTexture9* m_bufferStaging = nullptr;
    Dx9Context* m_context = nullptr;
    float m_priority;
    D3DPOOL m_pool = D3DPOOL_MANAGED;
    Coord2u m_dims{0, 0};
    uint32_t m_flags = 0;
    EGrFormat m_format = GR_FORMATS;
    unsigned m_bitsPerPixel = 0;
    uint32_t m_lastUsed = 0;
    unsigned m_levels = 0;
    unsigned m_dropped = 0;
    int m_textureId;
    unsigned m_type = 0;
    uint32_t m_size = 0;
    TLink m_link;
};

struct Dx9Textures {
    TArray<CDxTexture*> texArray;
    TList<CDxTexture> list{&CDxTexture::m_link};  // least recently used first
    uint32_t detail = 0;
    uint32_t reducedCount = 0;
    uint32_t lastReductionFrame = 0;
    unsigned boundCount = 0;
    int boundIds[SHADER_MAX_STAGES] = {};
    uint32_t supported = 0;
    uint32_t supportedRenderTargets = 0;
    Coord2u maxDims{0, 0};     // the largest texture the device takes; 0 unknown
    unsigned maxAspect = 0;    // the longest side over the shortest; 0 unknown
    TArray<CDxTexture*> candidates;  // of the budget pass, kept between frames
};

// Capability bits of the context this module sets.
const uint32_t DX9_CAP_RENDER_TARGET = 0x80000;
const uint32_t DX9_CAP_RENDER_TARGET_ALPHA = 0x100000;
// Driver compatibility flags this module reads.
const uint32_t COMPAT_RT16_NEEDS_16BIT_BACKBUFFER = 0x4;
const uint32_t COMPAT_NO_RENDER_TARGET_TEXTURES = 0x1000;
const uint32_t COMPAT_NO_LUMINANCE_FORMATS = 0x8000;
const uint32_t COMPAT_DXT1_ALPHA_BROKEN = 0x200000;

Dx9Textures* Dx9Tex(Dx9Context* context);
D3DFORMAT Dx9TextureD3dFormat(EGrFormat format);
unsigned Dx9D3dFormatBits(D3DFORMAT format);
// Video memory of a texture at a level of detail: level 0's bytes, 4/3 of them for a chain.
uint32_t Dx9TextureSize(Coord2u dims, unsigned bitsPerPixel, unsigned levels, unsigned dropped);

CDxTexture* IDxTextureCreate(Dx9Context* context, int id);
void IDxTextureDestroy(CDxTexture* texture);
CDxTexture* IDxTextureFind(Dx9Context* context, int id);
void IDxTextureRelease(Dx9Context* context, int id);
int IDxTexturePreload(Dx9Context* context, const uint8_t* record);
int IDxTextureRegionChanged(Dx9Context* context, const uint8_t* record);
void IDxTextureUpdateRegion(CDxTexture* texture, const uint32_t rect[4]);
void IDxTextureBind(Dx9Context* context, unsigned samplerCount, const int ids[], float priority);
void IDxTextureUnbindAll(Dx9Context* context);
// Result code of the back-end entry; out surface may be null on failure.
int IDxTextureGetSurface(Dx9Context* context, int id, bool readBack, bool renderTargetOnly, EGrFormat* format,
                         Coord2u* dims, IDirect3DSurface9** surface);
unsigned IDxTextureGetDims(Dx9Context* context, int id, Coord2u* dims);
unsigned IDxTextureSetLod(CDxTexture* texture, unsigned levels);
void IDxTextureSetDetail(Dx9Context* context, unsigned levels);
// The budget: the adapter's reported local video memory.
uint32_t IDxTextureBudgetBytes(const Dx9Context* context);
void IDxTextureBudget(Dx9Context* context, uint32_t otherBytes);
void IDxTextureReleaseAll(Dx9Context* context, bool destroy);
void IDxTextureRestore(Dx9Context* context);
void IDxTextureQueryFormats(Dx9Context* context);

// Texture render targets (dx9target.cpp).
int Dx9SetTextureTarget(Dx9Context* context, int id, bool useDepth);
int Dx9CopyBackBuffer(Dx9Context* context, int id);
