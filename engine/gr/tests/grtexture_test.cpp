// 2D textures: creation and flags, the service table's view of them, and the
// formats a back-end may try.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/grtexsvc.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/tests/grtexlog.h"

namespace {

// The service table's functions take a texture's id, not its handle.
int Id(HGrTexture texture) {
    return IGrTextureFromHandle(texture)->GetId();
}

// Makes a one-level image whose texels step by 0x01020304, so all four channels change from one
// texel to the next. The caller frees the block with GrImageFree() unless it hands it over with
// GR_TEXTURE_TRANSFER_OWNERSHIP.
void** Argb(Coord2u dims, uint32_t seed) {
    void** bits = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    uint32_t* p = (uint32_t*)bits[0];
    for (unsigned i = 0; i < dims.x * dims.y; ++i)
        p[i] = seed + i * 0x01020304u;
    return bits;
}

// Asks for choice 0, 1, 2 and so on until the service refuses. The refusing call must still write
// its outputs, GR_FORMATS and 0 bits, which is why both are checked after the loop.
std::vector<EGrFormat> Choices(HGrTexture texture) {
    std::vector<EGrFormat> out;
    EGrFormat format;
    unsigned bits;
    for (unsigned n = 0; DdiTextureChooseFormat(Id(texture), n, &format, &bits); ++n) {
        EXPECT_EQ(bits, ImgFmtGetBitCount(format));
        out.push_back(format);
    }
    EXPECT_EQ(format, GR_FORMATS);
    EXPECT_EQ(bits, 0u);
    return out;
}

}  // namespace

// A true result means an error. Sides need not be equal, as 256 x 8 passes, but 2 is too small and
// 12 is not a power of two.
TEST(GrTexture, DimensionChecks) {
    EXPECT_FALSE(CIGrTexture2dData::CheckDimsError(Coord2u(4, 4)));
    EXPECT_FALSE(CIGrTexture2dData::CheckDimsError(Coord2u(256, 8)));
    EXPECT_TRUE(CIGrTexture2dData::CheckDimsError(Coord2u(2, 4)));
    EXPECT_TRUE(CIGrTexture2dData::CheckDimsError(Coord2u(12, 16)));
}

TEST(GrTexture, CreateCopiesAndCompletesTheChain) {
    void** bits = Argb(Coord2u(8, 4), 0x11000000);
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, Coord2u(8, 4), 1, 0);
    // Kept in a variable because the handle can no longer give the id once it is closed, and the
    // last check needs it.
    const int id = Id(texture);
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    DdiTextureGetLevels(id, &dims, &levels, &flags);
    EXPECT_EQ(dims.x, 8u);
    EXPECT_EQ(dims.y, 4u);
    // One level was given; the chain is completed as 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    EXPECT_EQ(levels, 4u);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(DdiTextureGetType(id), DDI_TEXTURE_2D);
    EXPECT_TRUE(DdiTextureExists(id));

    // Level 0 read back into a wider pitch, exactly.
    std::vector<uint32_t> dest(16 * 4, 0xDEADBEEF);
    // The pitch of 64 bytes is 16 texels, twice the image's width. Each row must fill its first 32
    // bytes and leave the filler from texel 8 on as it was.
    DdiTextureBlt(id, dest.data(), GR_FORMAT_ARGB8888, 64, 0);
    for (unsigned y = 0; y < 4; ++y) {
        EXPECT_EQ(memcmp(&dest[y * 16], (uint32_t*)bits[0] + y * 8, 32), 0) << y;
        EXPECT_EQ(dest[y * 16 + 8], 0xDEADBEEF);
    }
    GrImageFree(bits);
    HandleClose(HandleToRec(texture));
    EXPECT_FALSE(DdiTextureExists(id));
}

TEST(GrTexture, FlagsAreNormalised) {
    void** bits = Argb(Coord2u(32, 32), 0);
    // A full chain for 32 x 32 has 6 levels: 32, 16, 8, 4, 2 and 1. Ownership transfer is acted on
    // but not stored. Cursors and textures without mipmaps keep one level and gain the flag
    // against LOD reduction, and enabling modification also marks the texture as a blit source.
    // Forced levels keep the single level given.
    struct Case {
        uint32_t given;
        uint32_t stored;
        unsigned levels;
    } cases[] = {
        {GR_TEXTURE_TRANSFER_OWNERSHIP, 0, 6},
        {GR_TEXTURE_CURSOR, GR_TEXTURE_CURSOR | GR_TEXTURE_NO_MIPMAPS | GR_TEXTURE_NO_LOD_REDUCTION, 1},
        {GR_TEXTURE_NO_MIPMAPS, GR_TEXTURE_NO_MIPMAPS | GR_TEXTURE_NO_LOD_REDUCTION, 1},
        {GR_TEXTURE_ENABLE_MODIFICATION, GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_BLIT_SOURCE, 6},
        {GR_TEXTURE_FORCE_MIP_LEVELS, GR_TEXTURE_FORCE_MIP_LEVELS, 1},
    };
    for (const Case& c : cases) {
        void** copy = bits;
        // The texture takes this block over, so the case needs one of its own; the shared one is
        // used again by the later cases and freed at the end.
        if (c.given & GR_TEXTURE_TRANSFER_OWNERSHIP)
            copy = Argb(Coord2u(32, 32), 0);
        HGrTexture texture = GrTextureCreate(copy, GR_FORMAT_ARGB8888, Coord2u(32, 32), 1, c.given);
        Coord2u dims;
        unsigned levels;
        uint32_t flags;
        DdiTextureGetLevels(Id(texture), &dims, &levels, &flags);
        EXPECT_EQ(flags, c.stored) << c.given;
        EXPECT_EQ(levels, c.levels) << c.given;
        HandleClose(HandleToRec(texture));
    }
    GrImageFree(bits);
}

TEST(GrTexture, RenderTargetsHaveNoTexels) {
    HGrTexture target = GrTextureCreateRenderTarget(Coord2u(64, 32), 1);
    HGrTexture opaque = GrTextureCreateRenderTarget(Coord2u(64, 32), 0);
    HGrTexture high = GrTextureCreateRenderTargetEx(Coord2u(16, 16), GR_FORMAT_RGB565, 1);
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    DdiTextureGetLevels(Id(target), &dims, &levels, &flags);
    EXPECT_EQ(flags, 0x10130u);  // 0x10110 and the no-mipmaps bit a render target implies
    EXPECT_EQ(dims.x, 64u);
    EXPECT_EQ(levels, 1u);
    // The last argument of the create call picks the format: 1 gives one with alpha, 0 gives
    // XRGB8888.
    EXPECT_EQ(static_cast<CIGrTexture*>(IGrTextureFromHandle(target))->GetFormat(), GR_FORMAT_ARGB8888);
    EXPECT_EQ(static_cast<CIGrTexture*>(IGrTextureFromHandle(opaque))->GetFormat(), GR_FORMAT_XRGB8888);
    DdiTextureGetLevels(Id(high), &dims, &levels, &flags);
    EXPECT_EQ(flags, 0x10330u);

    // The description changes in place: the same handle and id now report the new size and format.
    GrTextureSetRenderTargetDesc(target, Coord2u(128, 128), GR_FORMAT_ARGB4444);
    DdiTextureGetLevels(Id(target), &dims, &levels, &flags);
    EXPECT_EQ(dims.x, 128u);
    EXPECT_EQ(static_cast<CIGrTexture*>(IGrTextureFromHandle(target))->GetFormat(), GR_FORMAT_ARGB4444);
    for (HGrTexture t : {target, opaque, high})
        HandleClose(HandleToRec(t));
}

// Targets the size of a back buffer: no power of two needed.
TEST(GrTexture, RenderTargetsTakeAnySize) {
    HGrTexture screen = GrTextureCreateRenderTargetEx(Coord2u(640, 480), GR_FORMAT_XRGB8888, 1);
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    DdiTextureGetLevels(Id(screen), &dims, &levels, &flags);
    // Packs both sides into one number, 640 * 1000 + 480 = 640480, so a single check covers width
    // and height.
    EXPECT_EQ(dims.x * 1000 + dims.y, 640480u);
    HandleClose(HandleToRec(screen));
}

TEST(GrTexture, CursorsMustBe32By32) {
    GrTexLog log;
    void** small = Argb(Coord2u(16, 16), 0);
    void** right = Argb(Coord2u(32, 32), 0);
    // Creation with a wrong cursor size logs an error but still returns a handle that must be
    // closed. That texture has no texels and reports DXT1 rather than the format asked for.
    HGrTexture bad = GrTextureCreate(small, GR_FORMAT_ARGB8888, Coord2u(16, 16), 1, GR_TEXTURE_CURSOR);
    HGrTexture good = GrTextureCreate(right, GR_FORMAT_ARGB8888, Coord2u(32, 32), 1, GR_TEXTURE_CURSOR);
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"Cursor dimensions must be 32x32"});
    EXPECT_FALSE(IGrTexture2dFromHandle(bad)->m_bits);
    EXPECT_EQ(static_cast<CIGrTexture*>(IGrTextureFromHandle(bad))->GetFormat(), GR_FORMAT_DXT1);
    EXPECT_TRUE(IGrTexture2dFromHandle(good)->m_bits);
    // Neither call asked for a transfer, so both blocks still belong to the test.
    GrImageFree(small);
    GrImageFree(right);
    HandleClose(HandleToRec(bad));
    HandleClose(HandleToRec(good));
}

TEST(GrTexture, OwnershipIsTakenOnlyOfAnImageBlock) {
    void** block = Argb(Coord2u(8, 8), 0);  // one level: not the full chain's layout
    HGrTexture copied = GrTextureCreate(block, GR_FORMAT_ARGB8888, Coord2u(8, 8), 1, GR_TEXTURE_TRANSFER_OWNERSHIP);
    EXPECT_NE(IGrTexture2dFromHandle(copied)->m_bits, block);  // rejected, copied and freed
    // Zero levels asks for the whole chain, the layout in which a block can be adopted without a
    // copy.
    void** full = GrImageAlloc(GR_FORMAT_ARGB8888, Coord2u(8, 8), 0, nullptr);
    HGrTexture adopted = GrTextureCreate(full, GR_FORMAT_ARGB8888, Coord2u(8, 8), 1, GR_TEXTURE_TRANSFER_OWNERSHIP);
    EXPECT_EQ(IGrTexture2dFromHandle(adopted)->m_bits, full);
    // No GrImageFree() is needed for either block: creation freed the first, and the second goes
    // with the texture that adopted it.
    HandleClose(HandleToRec(copied));
    HandleClose(HandleToRec(adopted));
}

TEST(GrTexture, ClonesShareUntilModified) {
    void** bits = Argb(Coord2u(4, 4), 0);
    HGrTexture fixed = GrTextureCreate(bits, GR_FORMAT_ARGB8888, Coord2u(4, 4), 1, 0);
    HGrTexture fixedClone = GrTextureClone(fixed);
    // A texture that cannot be modified never has to split, so its clone is the same reference.
    EXPECT_EQ(IGrTextureRefFromHandle(fixed), IGrTextureRefFromHandle(fixedClone));

    HGrTexture shared = GrTextureCreate(bits, GR_FORMAT_ARGB8888, Coord2u(4, 4), 1, GR_TEXTURE_ENABLE_MODIFICATION);
    HGrTexture clone = GrTextureClone(shared);
    CIGrTextureRef* cloneRef = IGrTextureRefFromHandle(clone);
    // A modifiable texture gets a second reference to the same data, which lets the clone be
    // pointed at its own copy later without disturbing the first.
    EXPECT_NE(IGrTextureRefFromHandle(shared), cloneRef);
    EXPECT_EQ(IGrTextureFromHandle(shared), IGrTextureFromHandle(clone));

    const unsigned splits = IGrTextureGetSplitCount();
    IGrTextureMakeWritable(cloneRef);
    EXPECT_EQ(IGrTextureGetSplitCount(), splits + 1);
    EXPECT_NE(IGrTextureFromHandle(shared), IGrTextureFromHandle(clone));
    // The split copies the texels as well: 4 x 4 of 4 bytes is 64 bytes.
    EXPECT_EQ(memcmp(IGrTexture2dFromHandle(clone)->m_bits[0], bits[0], 64), 0);
    IGrTextureMakeWritable(cloneRef);  // sole owner now
    EXPECT_EQ(IGrTextureGetSplitCount(), splits + 1);

    GrImageFree(bits);
    const unsigned live = IGrTextureLiveCount();
    for (HGrTexture t : {fixed, fixedClone, shared, clone})
        HandleClose(HandleToRec(t));
    // Four handles stand for three textures: fixed and its clone share one, while shared and clone
    // have been separate since the split.
    EXPECT_EQ(IGrTextureLiveCount(), live - 3);
}

TEST(GrTexture, SampleAlphaClampsTheLevel) {
    void** bits = GrImageAlloc(GR_FORMAT_DXT5, Coord2u(8, 8), 1, nullptr);
    // An 8 x 8 DXT5 level is four blocks of 16 bytes. With the alpha indices zero, every texel
    // takes its block's first alpha byte, so the blocks have alpha 0, 80, 160 and 240.
    memset(bits[0], 0, 64);
    for (unsigned block = 0; block < 4; ++block)
        ((uint8_t*)bits[0])[block * 16] = (uint8_t)(block * 80);  // alpha0, every index 0
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_DXT5, Coord2u(8, 8), 1, GR_TEXTURE_FORCE_MIP_LEVELS);
    // 0.9 * 8 = 7.2 lands in texel 7 on both axes, inside the last block, hence 240.
    const float corner[2] = {0.9f, 0.9f};
    EXPECT_EQ(GrTextureSampleAlpha(texture, corner, 0), 240u);
    EXPECT_EQ(GrTextureSampleAlpha(texture, corner, 5), 240u);  // the only level
    GrImageFree(bits);
    HandleClose(HandleToRec(texture));
}

TEST(GrTexture, FormatsABackEndMayTry) {
    struct Case {
        EGrFormat format;
        std::vector<EGrFormat> choices;
    } cases[] = {
        {GR_FORMAT_DXT1, {GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_FORMAT_ARGB1555, GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888}},
        {GR_FORMAT_XRGB8888,
         {GR_FORMAT_XRGB8888, GR_FORMAT_RGB565, GR_FORMAT_RGB555, GR_FORMAT_ARGB1555, GR_FORMAT_ARGB4444,
          GR_FORMAT_RGB888, GR_FORMAT_ARGB8888}},
        {GR_FORMAT_DXT5, {GR_FORMAT_DXT5, GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888}},
        {GR_FORMAT_RGB888,
         {GR_FORMAT_RGB888, GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, GR_FORMAT_RGB555, GR_FORMAT_ARGB1555,
          GR_FORMAT_ARGB4444}},
        {GR_FORMAT_ARGB8888, {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB4444}},
        {GR_FORMAT_VU88, {GR_FORMAT_VU88}},
    };
    for (const Case& c : cases) {
        void** bits = GrImageAlloc(c.format, Coord2u(4, 4), 1, nullptr);
        memset(bits[0], 0, ImgCalcFormatLevelSize(c.format, Coord2u(4, 4), 0));
        HGrTexture texture = GrTextureCreate(bits, c.format, Coord2u(4, 4), 1, GR_TEXTURE_FORCE_MIP_LEVELS);
        // Comparing the lists checks their order as well as their contents. The texture's own
        // format leads in each case, and VU88 has no substitute.
        EXPECT_EQ(Choices(texture), c.choices) << ImgFmtGetName(c.format);
        GrImageFree(bits);
        HandleClose(HandleToRec(texture));
    }
}

TEST(GrTexture, SolidColours) {
    // The alpha byte decides the format: 0xFF and 0 are stored as DXT1, while the partial 0x80
    // needs DXT5.
    struct Case {
        uint32_t color;
        EGrFormat format;
    } cases[] = {{0xFFFF0000, GR_FORMAT_DXT1}, {0x80FF00FF, GR_FORMAT_DXT5}, {0x00123456, GR_FORMAT_DXT1}};
    for (const Case& c : cases) {
        HGrTexture texture = GrTextureCreateSolid(c.color);
        CIGrTexture2dData* data = IGrTexture2dFromHandle(texture);
        EXPECT_EQ(data->m_format, c.format);
        EXPECT_EQ(data->m_levels, 3u);
        for (unsigned level = 0; level < 3; ++level) {
            uint32_t pixels[16];
            // The pitch stays 16 bytes, 4 texels, at every level. The 2 x 2 and 1 x 1 levels thus
            // fill only the start of each row, and y * 4 + x finds a texel in all three.
            DdiTextureBlt(Id(texture), pixels, GR_FORMAT_ARGB8888, 16, level);
            const unsigned side = 4 >> level;
            for (unsigned y = 0; y < side; ++y) {
                for (unsigned x = 0; x < side; ++x) {
                    const uint32_t p = pixels[y * 4 + x];
                    // A fully transparent colour does not keep its red, green and blue, so only
                    // alpha is compared.
                    if (!(c.color >> 24)) {
                        EXPECT_EQ(p >> 24, 0u);
                    } else {
                        EXPECT_EQ(p, c.color) << std::hex << p;  // colours exact in 5:6:5
                    }
                }
            }
        }
        if (!(c.color >> 24)) {
            // Eight bytes are one DXT1 block, the whole of the 4 x 4 top level.
            EXPECT_EQ(memcmp(data->m_bits[0], GR_TEXTURE_PLACEHOLDER, 8), 0);
        }
        HandleClose(HandleToRec(texture));
    }
}
