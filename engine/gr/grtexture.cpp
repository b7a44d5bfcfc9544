#include "engine/gr/grtexture.h"

#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgunpack.h"

const uint8_t GR_TEXTURE_PLACEHOLDER[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

const unsigned CURSOR_SIDE = 32;

static TList<CIGrTexture2dData> s_dirtyList(&CIGrTexture2dData::m_dirtyLink);
static unsigned s_textureCount;
static unsigned s_splitCount;

unsigned IGrTextureLevelCount(uint32_t flags, Coord2u dims, unsigned levelsWanted) {
    if (levelsWanted && (flags & GR_TEXTURE_FORCE_MIP_LEVELS))
        return levelsWanted;
    return (flags & GR_TEXTURE_NO_MIPMAPS) ? 1 : GrImageCalcLevelCount(dims);
}

uint32_t IGrTextureNormaliseFlags(uint32_t flags) {
    flags &= ~GR_TEXTURE_TRANSFER_OWNERSHIP;
    if (flags & (GR_TEXTURE_CURSOR | DDI_TEXTURE_RENDER_TARGET))
        flags |= GR_TEXTURE_NO_MIPMAPS;
    if (flags & GR_TEXTURE_NO_MIPMAPS)
        flags |= GR_TEXTURE_NO_LOD_REDUCTION;
    if (flags & GR_TEXTURE_ENABLE_MODIFICATION)
        flags |= GR_TEXTURE_BLIT_SOURCE;
    return flags;
}

CIGrTextureRef::~CIGrTextureRef() {
    if (m_callback)
        m_callback(this, m_callbackData);
    m_texture->RemoveOwner(this);
}

CIGrTexture2dData::CIGrTexture2dData(uint32_t flags) : m_flags(IGrTextureNormaliseFlags(flags)) {
    ++s_textureCount;
}

CIGrTexture2dData::~CIGrTexture2dData() {
    ASSERT(s_textureCount);
    IGrTextureDropAll(this);
    if (m_bits)
        GrImageFree(m_bits);
    delete m_file;
    --s_textureCount;
}

bool CIGrTexture2dData::CheckDimsError(Coord2u dims) {
    return dims.x < 4 || dims.y < 4 || (dims.x & (dims.x - 1)) || (dims.y & (dims.y - 1));
}

void CIGrTexture2dData::AddOwner(CIGrTextureRef* ref, bool readOnly) {
    if (!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION))
        ASSERT(!m_ownerCount);
    AddRef();
    ++m_ownerCount;
    if (readOnly) {
        ASSERT(!m_readOnlyTexture);
        m_readOnlyTexture = ref;
    }
}

void CIGrTexture2dData::RemoveOwner(CIGrTextureRef* ref) {
    if (m_readOnlyTexture == ref)
        m_readOnlyTexture = nullptr;
    ASSERT(m_ownerCount);
    --m_ownerCount;
    if (!m_ownerCount)
        IGrTextureDropUnowned(this);
    Release();
}

void CIGrTexture2dData::DiscardBits() {
    ASSERT(!m_modHead);
    ASSERT(m_flags & DDI_TEXTURE_TRANSFER_DEVICE);
    ASSERT(!(m_flags & GR_TEXTURE_BLIT_SOURCE));
    ASSERT(!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION));
    ASSERT(m_file);
    if (m_bits)
        GrImageFree(m_bits);
    m_bits = nullptr;
}

CIGrTexture* CIGrTexture2dData::Clone(uint32_t flags) {
    ASSERT(!(m_flags & DDI_TEXTURE_TRANSFER_DEVICE));
    CIGrTexture2dData* clone = new CIGrTexture2dData(flags);
    clone->m_valid = m_valid;
    if (m_modHead || !m_ready)
        IGrTextureQueueCopy(clone, this);
    else
        clone->CopyFrom(this);
    return clone;
}

void CIGrTexture2dData::CopyFrom(CIGrTexture2dData* source) {
    ASSERT(m_flags & GR_TEXTURE_ENABLE_MODIFICATION);
    ASSERT(!(m_flags & DDI_TEXTURE_RENDER_TARGET));
    if (m_bits)
        GrImageFree(m_bits);
    m_bits = nullptr;
    m_format = source->m_format;
    m_dims = source->m_dims;
    m_levels = (m_flags & GR_TEXTURE_NO_MIPMAPS) ? 1 : GrImageCalcLevelCount(m_dims);
    m_valid = source->m_valid;
    if (source->m_bits) {
        m_bits = GrImageAlloc(m_format, m_dims, m_levels, nullptr);
        const unsigned copied = m_levels < source->m_levels ? m_levels : source->m_levels;
        GrImageConvert(m_bits, nullptr, m_format, source->m_bits, nullptr, m_format, m_dims, copied, 0);
        if (copied < m_levels)
            ImgMipGenerate(m_bits, m_format, m_dims, nullptr, copied, m_levels);
    }
    m_ready = true;
    MarkChanged();
}

void CIGrTexture2dData::FinishLoad() {
    if (m_file && m_file->m_file && !m_ready)
        IGrTextureLoad(m_file, true);
}

void CIGrTexture2dData::ApplyPending() {
    FinishLoad();
    IGrTextureApplyMods(this, true);
}

void CIGrTexture2dData::EnsureTexels() {
    if (!m_bits && m_valid && (m_flags & DDI_TEXTURE_TRANSFER_DEVICE))
        Reload(true);
}

void CIGrTexture2dData::GetDesc(Coord2u* dims, unsigned* levels, uint32_t* flags) {
    if (m_modHead || !m_ready) {
        FinishLoad();
        IGrTextureApplyMods(this, true);
    }
    m_released = false;
    EnsureTexels();
    if (!m_bits && !IsRenderTarget()) {
        *dims = Coord2u(4, 4);
        *levels = 1;
    } else {
        *dims = m_dims;
        *levels = m_levels;
    }
    *flags = m_flags;
}

EGrFormat CIGrTexture2dData::GetFormat() {
    EnsureTexels();
    return m_bits || IsRenderTarget() ? m_format : GR_FORMAT_DXT1;
}

bool CIGrTexture2dData::IsReady() const {
    return m_ready && !m_modHead;
}

bool CIGrTexture2dData::PrepareModify() {
    if (m_ownerCount > 1)
        return false;
    IGrTextureFileDetach(this);
    return true;
}

unsigned CIGrTexture2dData::Save(const wchar_t fileName[]) {
    ASSERT(m_bits);
    return GrImageSaveFile(fileName, m_bits, nullptr, m_format, m_dims, m_levels);
}

void CIGrTexture2dData::GetLevel(unsigned level, void** bits, EGrFormat* format, Coord2u* dims) {
    ASSERT(!(m_flags & DDI_TEXTURE_RENDER_TARGET));
    EnsureTexels();
    if (!m_bits) {
        const unsigned side = (4u >> level) ? 4u >> level : 1;
        *bits = nullptr;
        *format = GR_FORMATS;
        *dims = Coord2u(side, side);
        return;
    }
    ASSERT(level < m_levels);
    *bits = m_bits[level];
    *format = m_format;
    *dims = ImgCalcLevelDims(m_dims, level);
}

void CIGrTexture2dData::MarkChanged() {
    if (m_released)
        return;
    m_released = true;
    m_dirtyLink.Unlink();
    IGrIdRelease(DDI_TEXTURE, m_id);
}

void CIGrTexture2dData::AddDirtyRect(const uint32_t rect[4]) {
    if (m_released)
        return;
    if (!m_dirtyLink.IsLinked()) {
        for (unsigned i = 0; i < 4; ++i)
            m_dirty[i] = rect[i];
        s_dirtyList.Link(this);
        return;
    }
    for (unsigned i = 0; i < 2; ++i) {
        if (rect[i] < m_dirty[i])
            m_dirty[i] = rect[i];
        if (rect[i + 2] > m_dirty[i + 2])
            m_dirty[i + 2] = rect[i + 2];
    }
}

void CIGrTexture2dData::SetBits(void** bits, EGrFormat format, Coord2u dims, unsigned levelsProvided,
                                unsigned levelsWanted, bool transfer, bool* rejected) {
    ASSERT(!m_bits);
    if ((m_flags & GR_TEXTURE_CURSOR) && (dims.x != CURSOR_SIDE || dims.y != CURSOR_SIDE)) {
        LogPrintf(LOG_ERROR, "Cursor dimensions must be %ux%u", CURSOR_SIDE, CURSOR_SIDE);
        if (transfer && bits)
            GrImageFree(bits);
        return;
    }
    const unsigned fullChain = GrImageCalcLevelCount(dims);
    const bool adopt = transfer && bits && ImgMemValidate(bits, format, dims, fullChain, false);
    if (rejected)
        *rejected = transfer && !adopt;

    const unsigned levels = IGrTextureLevelCount(m_flags, dims, levelsWanted);
    m_format = format;
    m_dims = dims;
    m_levels = levels;

    if (adopt) {
        m_bits = bits;
    } else if (bits && !IsRenderTarget()) {
        m_bits = GrImageAlloc(format, dims, levels, nullptr);
        const unsigned copied = levels < levelsProvided ? levels : levelsProvided;
        GrImageConvert(m_bits, nullptr, format, bits, nullptr, format, dims, copied, 0);
        if (transfer)
            GrImageFree(bits);
    } else if (bits && transfer) {
        GrImageFree(bits);
    }
    if (m_bits && levelsProvided && levelsProvided < levels)
        ImgMipGenerate(m_bits, format, dims, nullptr, levelsProvided, levels);
    m_ready = true;
    MarkChanged();
    if (m_modHead)
        IGrTextureApplyMods(this, false);
}

// References and handles.

CIGrTextureRef* IGrTextureRefCreate(CIGrTexture* texture, bool readOnly) {
    ASSERT(texture);
    CIGrTextureRef* ref = new CIGrTextureRef;
    ref->m_texture = texture;
    texture->AddOwner(ref, readOnly);
    return ref;
}

HGrTexture IGrTextureMakeHandle(CIGrTextureRef* ref) {
    ASSERT(PropIsInteractive());
    return HandleFromRec<HGrTexture>(HandleCreate(ref, "HGrTexture", HANDLE_KEY_GRTEXTURE, nullptr, nullptr));
}

CIGrTextureRef* IGrTextureRefFromHandle(HGrTexture texture) {
    CIGrTextureRef* ref = (CIGrTextureRef*)HandleGetObject(HandleToRec(texture), HANDLE_KEY_GRTEXTURE);
    ASSERT_TEXT(ref, "texturePtr");
    return ref;
}

CIGrTexture2dData* IGrTexture2dFromHandle(HGrTexture texture) {
    CIGrTextureRef* ref = IGrTextureRefFromHandle(texture);
    ASSERT_TEXT(ref->m_texture->GetType() == DDI_TEXTURE_2D, "IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D");
    return static_cast<CIGrTexture2dData*>(ref->m_texture);
}

CGrIdObject* IGrTextureFromHandle(HGrTexture texture) {
    CIGrTextureRef* ref = (CIGrTextureRef*)HandleGetObject(HandleToRec(texture), HANDLE_KEY_GRTEXTURE);
    if (!ref)
        return nullptr;
    GrIdCheckType(ref->m_texture, DDI_TEXTURE);
    return ref->m_texture;
}

void IGrTextureSetReleaseCallback(CIGrTextureRef* ref, FGrTextureRelease callback, void* data) {
    ref->m_callback = callback;
    ref->m_callbackData = data;
}

unsigned IGrTextureGetSplitCount() {
    return s_splitCount;
}

unsigned IGrTextureLiveCount() {
    return s_textureCount;
}

unsigned IGrTextureGetIdGeneration() {
    return s_splitCount;
}

void IGrTextureMakeWritable(CIGrTextureRef* ref) {
    CIGrTexture* texture = ref->m_texture;
    if (texture->PrepareModify())
        return;
    CIGrTexture* clone = texture->Clone(texture->GetFlags());
    texture->AddRef();
    texture->RemoveOwner(ref);
    ref->m_texture = clone;
    clone->AddOwner(ref, false);
    texture->Release();
    ++s_splitCount;
}

unsigned IGrTextureGetType(CIGrTextureRef* ref) {
    return ref->m_texture->GetType();
}

int IGrTextureGetId(CIGrTextureRef* ref) {
    return ref->m_texture->GetId();
}

bool IGrTextureIsReady(CIGrTextureRef* ref) {
    return ref->m_texture->IsReady();
}

void IGrTextureApplyPending(CGrIdObject* texture) {
    static_cast<CIGrTexture*>(texture)->ApplyPending();
}

// Creation.

static void CheckCreateArgs(EGrFormat format, Coord2u dims) {
    ASSERT_TEXT(format < GR_FORMATS, "format < GR_FORMATS");
    ASSERT_TEXT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    ASSERT_TEXT(!CIGrTexture2dData::CheckDimsError(dims), "!CIGrTexture2dData::CheckDimsError(dims)");
}

CIGrTextureRef* IGrTextureCreate(const void* const bits[], EGrFormat format, Coord2u dims, unsigned levels,
                                 uint32_t flags) {
    ASSERT_TEXT(bits, "bits");
    CheckCreateArgs(format, dims);
    ASSERT_TEXT(levels, "levels");
    CIGrTexture2dData* texture = new CIGrTexture2dData(flags);
    texture->SetBits((void**)bits, format, dims, levels, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0,
                     nullptr);
    CIGrTextureRef* ref = IGrTextureRefCreate(texture, !(flags & GR_TEXTURE_ENABLE_MODIFICATION));
    ref->AddRef();
    return ref;
}

bool GrTextureDimsValid(Coord2u dims) {
    return !CIGrTexture2dData::CheckDimsError(dims);
}

HGrTexture GrTextureCreate(const void* const bits[], EGrFormat format, Coord2u dims, unsigned levels,
                           uint32_t flags) {
    ASSERT(PropIsInteractive());
    CIGrTextureRef* ref = IGrTextureCreate(bits, format, dims, levels, flags);
    const HGrTexture handle = IGrTextureMakeHandle(ref);
    ref->Release();  // the handle's reference stays
    return handle;
}

HGrTexture GrTextureCreateEmpty(EGrFormat format, Coord2u dims, unsigned levels, uint32_t flags) {
    CheckCreateArgs(format, dims);
    ASSERT_TEXT(!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS), "!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS)");
    ASSERT(PropIsInteractive());
    CIGrTexture2dData* texture = new CIGrTexture2dData(flags | GR_TEXTURE_ENABLE_MODIFICATION);
    texture->SetBits(nullptr, format, dims, 0, levels, false, nullptr);
    return IGrTextureMakeHandle(IGrTextureRefCreate(texture, false));
}

HGrTexture GrTextureCreateRenderTargetEx(Coord2u dims, EGrFormat format, unsigned highPriority) {
    // Targets follow the back buffer, whose sides need not be powers of two.
    ASSERT_TEXT(format < GR_FORMATS, "format < GR_FORMATS");
    ASSERT_TEXT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    ASSERT(dims.x && dims.y);
    ASSERT(PropIsInteractive());
    const uint32_t flags = DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_NO_LOD_REDUCTION |
                           (highPriority ? GR_TEXTURE_HIGH_PRIORITY : 0);
    CIGrTexture2dData* texture = new CIGrTexture2dData(flags);
    texture->SetBits(nullptr, format, dims, 0, 1, false, nullptr);
    return IGrTextureMakeHandle(IGrTextureRefCreate(texture, true));
}

HGrTexture GrTextureCreateRenderTarget(Coord2u dims, unsigned alpha) {
    return GrTextureCreateRenderTargetEx(dims, alpha ? GR_FORMAT_ARGB8888 : GR_FORMAT_XRGB8888, 0);
}

void GrTextureSetRenderTargetDesc(HGrTexture texture, Coord2u dims, EGrFormat format) {
    CIGrTexture2dData* data = IGrTexture2dFromHandle(texture);
    ASSERT_TEXT(data->GetFlags() & DDI_TEXTURE_RENDER_TARGET, "data->GetFlags() & DDI_TEXTURE_RENDER_TARGET");
    data->m_dims = dims;
    data->m_format = format;
    IGrIdRelease(DDI_TEXTURE, data->GetId());
}

HGrTexture GrTextureClone(HGrTexture texture) {
    CIGrTextureRef* ref = IGrTextureRefFromHandle(texture);
    if (ref->m_texture->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION)
        return IGrTextureMakeHandle(IGrTextureRefCreate(ref->m_texture, false));
    return IGrTextureMakeHandle(ref);
}

bool GrTextureIsModifiable(HGrTexture texture) {
    const CIGrTexture* data = IGrTextureRefFromHandle(texture)->m_texture;
    return data->GetType() == DDI_TEXTURE_2D && (data->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION);
}

unsigned GrTextureSampleAlpha(HGrTexture texture, const float uv[2], unsigned level) {
    CIGrTexture2dData* data = IGrTexture2dFromHandle(texture);
    data->EnsureTexels();
    if (!data->IsReady())
        data->ApplyPending();  // blocks on the file and the queue
    if (data->m_levels && level >= data->m_levels)
        level = data->m_levels - 1;
    void* bits;
    EGrFormat format;
    Coord2u dims;
    data->GetLevel(level, &bits, &format, &dims);
    if (!bits)
        return 0;
    return ImgSampleAlpha(bits, format, dims, ImgSampleCoord{uv[0], uv[1]});
}

unsigned GrTextureSave(HGrTexture texture, const wchar_t fileName[]) {
    return IGrTexture2dFromHandle(texture)->Save(fileName);
}

// Per flush and per frame.

void IGrTextureFlushRegions() {
    while (CIGrTexture2dData* texture = s_dirtyList.Head()) {
        IGrIdTextureChanged(texture->GetId(), texture->m_dirty);
        s_dirtyList.Unlink(texture);
    }
}
