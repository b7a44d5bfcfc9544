/*
 * Keeps the system-memory image of cube textures and copies it out one face and level at a time. A
 * texture gets its bits once through SetBits, either directly from GrTextureCubeCreate or from a
 * file through FileDecode, while FileFail installs a placeholder instead. Until bits arrive,
 * GetDesc, GetFormat and DdiTextureCubeBlt agree on a 4x4 DXT1 placeholder. New bits release the
 * texture's id, at most once between two GetDesc calls. File textures are shared through
 * s_cubeFiles and their read-only ref.
 */
#include "engine/gr/grtexcube.h"

#include <cstring>

#include "base/rtl/prop.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"

const unsigned CUBE_FACES = 6;

// Live cube textures, counted by the constructor and destructor.
static unsigned s_textureCubeCount;
static GrTexFileSet s_cubeFiles;

class CIGrTextureCubeData : public CIGrTexture {
public:
    explicit CIGrTextureCubeData(uint32_t flags) : m_flags(IGrTextureNormaliseFlags(flags)) { ++s_textureCubeCount; }
    ~CIGrTextureCubeData() override {
        if (m_bits)
            GrImageFree((void**)m_bits);
        delete m_file;
        ASSERT(s_textureCubeCount);
        --s_textureCubeCount;
    }

    // Allows one owner at a time, and that owner holds a reference. A read-only ref is remembered
    // so that GrTextureCubeCreateFromFile can hand it out again.
    void AddOwner(CIGrTextureRef* ref, bool readOnly) override {
        ASSERT_TEXT(!m_ownerCount, "!m_ownerCount");
        AddRef();
        ++m_ownerCount;
        if (readOnly) {
            ASSERT_TEXT(!m_readOnlyTexture, "!m_readOnlyTexture");
            m_readOnlyTexture = ref;
        }
    }
    // Release comes last because it may drop the final reference and destroy this object.
    void RemoveOwner(CIGrTextureRef* ref) override {
        if (m_readOnlyTexture == ref)
            m_readOnlyTexture = nullptr;
        ASSERT_TEXT(m_ownerCount, "m_ownerCount");
        --m_ownerCount;
        Release();
    }
    void DiscardBits() override {}
    CIGrTexture* Clone(uint32_t) override {
        ASSERT_TEXT(false, "0");
        return nullptr;
    }
    void ApplyPending() override {}
    // Clearing m_released records that the description has been read, so the next change of bits
    // must release the id again. A render target has no need of bits to report its real size.
    void GetDesc(Coord2u* dims, unsigned* levels, uint32_t* flags) override {
        m_released = false;
        const bool described = m_bits || IsRenderTarget();
        *dims = described ? m_dims : Coord2u(4, 4);
        *levels = described ? m_levels : 1;
        *flags = m_flags;
    }
    uint32_t GetFlags() const override { return m_flags; }
    EGrFormat GetFormat() override { return m_bits || IsRenderTarget() ? m_format : GR_FORMAT_DXT1; }
    unsigned GetType() const override { return DDI_TEXTURE_CUBE; }
    bool IsReady() const override { return m_ready; }
    bool PrepareModify() override { return false; }
    unsigned Save(const wchar_t[]) override { return 0; }
    void FileDecode(unsigned bytes, const void* data, CIGrTextureFile* record) override;
    void FileFail() override;

    void SetBits(void** const faces[], EGrFormat format, Coord2u dims, unsigned levelsProvided, bool transfer,
                 bool* rejected);

    // Indexed [face][level]; null until SetBits or FileFail, and freed by the destructor.
    void*** m_bits = nullptr;
    Coord2u m_dims{0, 0};
    CIGrTextureFile* m_file = nullptr;
    uint32_t m_flags;
    EGrFormat m_format = GR_FORMATS;
    unsigned m_levels = 0;
    unsigned m_ownerCount = 0;
    // Not a counted reference; RemoveOwner clears it when that ref goes.
    CIGrTextureRef* m_readOnlyTexture = nullptr;
    bool m_ready = false;
    // True once the id has been released and no GetDesc has followed, which keeps it from being
    // released twice.
    bool m_released = false;
    bool m_valid = true;
};

// Installs the image, by adoption or by copy. With transfer, the caller gives up faces and must
// not use them afterwards; rejected reports that a transfer was asked for but the memory could not
// be adopted as it is.
void CIGrTextureCubeData::SetBits(void** const faces[], EGrFormat format, Coord2u dims, unsigned levelsProvided,
                                  bool transfer, bool* rejected) {
    ASSERT_TEXT(!m_bits, "!m_bits");
    const unsigned fullChain = GrImageCalcLevelCount(dims);
    // The check is made against the full mip chain, not just the levels provided, because missing
    // levels may be generated in place in adopted memory.
    const bool adopt = transfer && faces && ImgMemValidateCube(faces, format, dims, fullChain);
    if (rejected)
        *rejected = transfer && !adopt;
    const unsigned levels = IGrTextureLevelCount(m_flags, dims, levelsProvided);
    m_format = format;
    m_dims = dims;
    m_levels = levels;
    if (adopt) {
        m_bits = (void***)faces;
    } else if (faces && !IsRenderTarget()) {
        m_bits = ImgMemAllocCube(format, dims, levels);
        // Copies only levels that both sides have; when the source has more than are wanted, the
        // rest are left out.
        const unsigned copied = levels < levelsProvided ? levels : levelsProvided;
        for (unsigned face = 0; face < CUBE_FACES; ++face)
            GrImageConvert(m_bits[face], nullptr, format, faces[face], nullptr, format, dims, copied, 0);
        if (transfer)
            GrImageFree((void**)faces);
    }
    // Fills the levels the source lacked: with 1 provided and 4 wanted, levels 1 to 3 are made for
    // each face. With none provided there is nothing to build from.
    if (m_bits && levelsProvided && levelsProvided < levels) {
        for (unsigned face = 0; face < CUBE_FACES; ++face)
            ImgMipGenerate(m_bits[face], format, dims, nullptr, levelsProvided, levels);
    }
    // Set before the id is released, so the texture already reports its new state when that
    // happens.
    m_ready = true;
    if (!m_released) {
        m_released = true;
        IGrIdRelease(DDI_TEXTURE, m_id);
    }
}

// Each rejected image is freed here, while an accepted one passes to SetBits. The size test comes
// before the power-of-two test, so a 3x4 image is reported as too small.
void CIGrTextureCubeData::FileDecode(unsigned bytes, const void* data, CIGrTextureFile* record) {
    void*** faces = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    const unsigned result = GrImageLoadCubeFromMemory(bytes, data, &faces, &format, &dims, &levels);
    ASSERT_TEXT(result == (faces != nullptr), "result == (bits != NULL)");
    if (!faces) {
        IGrTextureLoadFailed("Cube texture '%s' format unrecognized", record);
    } else if (dims.x <= 3 || dims.y <= 3) {
        IGrTextureLoadFailed("Cube texture '%s' dimensions too small", record);
        GrImageFree((void**)faces);
    } else if (CIGrTexture2dData::CheckDimsError(dims)) {
        IGrTextureLoadFailed("Cube texture '%s' dimensions not a power of two", record);
        GrImageFree((void**)faces);
    } else {
        bool rejected = false;
        SetBits(faces, format, dims, levels, true, &rejected);
        // The loader's memory is expected to be adoptable. If it is not, SetBits has still made a
        // copy, so the ASSERT guards the loader's layout rather than the texture's contents.
        ASSERT_TEXT(!rejected, "!transferRejected");
    }
}

// Makes the placeholder a real image, so later calls take the same paths as for loaded bits. Must
// not run once bits are set.
void CIGrTextureCubeData::FileFail() {
    ASSERT_TEXT(!m_bits, "!m_bits");
    m_valid = false;
    m_format = GR_FORMAT_DXT1;
    m_dims = Coord2u(4, 4);
    // The forced mip flag is masked out for the level count only; m_flags keeps it.
    m_levels = IGrTextureLevelCount(m_flags & ~GR_TEXTURE_FORCE_MIP_LEVELS, m_dims, 0);
    if (!IsRenderTarget()) {
        m_bits = ImgMemAllocCube(GR_FORMAT_DXT1, m_dims, m_levels);
        for (unsigned face = 0; face < CUBE_FACES; ++face) {
            // A 4x4 DXT1 level is a single block, so one copy fills the top level of a face.
            memcpy(m_bits[face][0], GR_TEXTURE_PLACEHOLDER, sizeof(GR_TEXTURE_PLACEHOLDER));
            if (m_levels > 1)
                ImgMipGenerate(m_bits[face], GR_FORMAT_DXT1, m_dims, nullptr, 1, m_levels);
        }
    }
    // A failed load also counts as ready, so code waiting on IsReady can go on with the
    // placeholder.
    m_ready = true;
    if (!m_released) {
        m_released = true;
        IGrIdRelease(DDI_TEXTURE, m_id);
    }
}

static HGrTextureCube MakeHandle(CIGrTextureRef* ref) {
    ASSERT(PropIsInteractive());
    return HandleFromRec<HGrTextureCube>(HandleCreate(ref, "HGrTextureCube", HANDLE_KEY_GRTEXTURE, nullptr, nullptr));
}

HGrTextureCube GrTextureCubeCreateFromFile(const wchar_t fileName[], uint32_t flags) {
    ASSERT_TEXT(fileName, "filename");
    ASSERT_TEXT(!(flags & GR_TEXTURE_CURSOR), "!(flags & GR_TEXTURE_CURSOR)");
    ASSERT_TEXT(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP), "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)");
    ASSERT_TEXT(!(flags & GR_TEXTURE_ENABLE_MODIFICATION), "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)");
    CIGrTextureFile* record = IGrTextureFileFind(&s_cubeFiles, fileName, flags);
    CIGrTextureCubeData* texture;
    if (record) {
        // The cast holds because the records added to this set, further down, are made with cube
        // textures.
        texture = static_cast<CIGrTextureCubeData*>(record->m_texture);
        texture->m_flags |= flags;
    } else {
        texture = new CIGrTextureCubeData(flags);
    }
    // A texture already in use gives its existing read-only ref to the new handle; otherwise a new
    // ref is made, as AddOwner accepts no second owner.
    CIGrTextureRef* ref = texture->m_readOnlyTexture ? texture->m_readOnlyTexture : IGrTextureRefCreate(texture, true);
    const HGrTextureCube handle = MakeHandle(ref);
    if (!record) {
        record = IGrTextureFileFirstLoad(IGrTextureFileAdd(&s_cubeFiles, fileName, flags, texture));
        ASSERT(!texture->m_file);
        // Assigned after the first load returns, so code run during that load must use the record
        // passed to it, not m_file. The texture then owns the record and deletes it.
        texture->m_file = record;
    }
    return handle;
}

void IGrTextureCubeUpdate() {
    IGrTextureFilePoll(&s_cubeFiles);
}

HGrTextureCube GrTextureCubeCreate(void** const faces[], EGrFormat format, Coord2u dims, unsigned levels,
                                   uint32_t flags) {
    ASSERT_TEXT(faces, "bits");
    ASSERT_TEXT(format < GR_FORMATS, "format < GR_FORMATS");
    // The texture stores face bits but no palette, so paletted formats cannot be kept.
    ASSERT_TEXT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    ASSERT_TEXT(!CIGrTexture2dData::CheckDimsError(dims), "!CIGrTextureCubeData::CheckDimsError(dims)");
    ASSERT_TEXT(levels, "levels");
    ASSERT_TEXT(!(flags & GR_TEXTURE_ENABLE_MODIFICATION), "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)");
    CIGrTextureCubeData* texture = new CIGrTextureCubeData(flags);
    // Passing null for rejected means the caller is not told whether its image was adopted or
    // copied.
    texture->SetBits(faces, format, dims, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0, nullptr);
    return MakeHandle(IGrTextureRefCreate(texture, true));
}

void DdiTextureCubeBlt(int id, unsigned face, void* destBits, EGrFormat destFormat, unsigned destPitch,
                       unsigned level) {
    CIGrTexture* texture = GrIdGet<CIGrTexture>(DDI_TEXTURE, id);
    // Ids of this kind cover other texture types too, so the type is checked before the downcast.
    ASSERT_TEXT(texture->GetType() == DDI_TEXTURE_CUBE, "data.GetType() == DDI_TEXTURE_CUBE");
    CIGrTextureCubeData* data = static_cast<CIGrTextureCubeData*>(texture);
    ASSERT_TEXT(!(data->m_flags & DDI_TEXTURE_RENDER_TARGET), "!(m_flags & DDI_TEXTURE_RENDER_TARGET)");
    ASSERT(face < CUBE_FACES);
    const void* source;
    EGrFormat format;
    Coord2u dims;
    if (data->m_bits) {
        ASSERT_TEXT(level < data->m_levels, "level < m_levels");
        source = data->m_bits[face][level];
        format = data->m_format;
        dims = ImgCalcLevelDims(data->m_dims, level);
    } else {
        source = GR_TEXTURE_PLACEHOLDER;
        format = GR_FORMAT_DXT1;
        // Sides run 4, 2, 1 and stay at 1 for deeper levels. The same source serves them all,
        // since one DXT1 block covers any level up to 4x4.
        const unsigned side = (4u >> level) ? 4u >> level : 1;
        dims = Coord2u(side, side);
    }
    unsigned passes = 0;
    ImgBltLevels(&destBits, nullptr, destFormat, &destPitch, &source, nullptr, format, nullptr, dims, 1, 0, &passes);
    if (passes > 1)
        GrPerfWarnSlowBlt(__FILE__, __LINE__, "DdiTextureCubeBlt()", destFormat, format, 0);
}
