// The image front: reader choice, depalettising, writer choice by extension,
// argument checks, level limits, mips and scaling.
#include "engine/gr/grimage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/tests/imgfile_fixture.h"

namespace {

// A 4x2 P 8 image saved as TGA; entry 1 translucent when asked.
std::vector<uint8_t> PalettedTga(bool translucent) {
    // The palette comes from the same allocation call as the bits and is not freed separately.
    unsigned* palette = nullptr;
    void** bits = GrImageAlloc(GR_FORMAT_P8, Coord2u(4, 2), 1, &palette);
    // Entry 1 becomes 0xFF010203 and entry 5 0xFF050A0F. For the last entries the product carries
    // into the alpha byte, where the OR with 0xFF absorbs it.
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | i * 0x010203;
    if (translucent)
        palette[1] = 0x80FF0000;
    // Each pixel's index equals its position, so pixel 1 shows entry 1, the one that may be
    // translucent, and pixel 5 holds index 5.
    const uint8_t indices[] = {0, 1, 2, 3, 4, 5, 6, 7};
    memcpy(bits[0], indices, 8);
    CImgFileData data;
    // The name only selects the writer; the file goes into data, not to disk.
    EXPECT_EQ(GrImageSave(&data, L"p.tga", bits, palette, GR_FORMAT_P8, Coord2u(4, 2), 1), 1u);
    GrImageFree(bits);
    return std::vector<uint8_t>(data.Ptr(), data.Ptr() + data.Count());
}

// The conversion code takes a plain function pointer, so what the callback sees has to be kept in
// statics. The context is copied into a string, so the test does not depend on how long the passed
// text lives.
struct SlowBlt {
    static inline unsigned s_calls;
    static inline std::string s_context;
    static void Proc(const char*, int, const char context[], EGrFormat, EGrFormat, unsigned) {
        ++s_calls;
        s_context = context;
    }
};

}  // namespace

TEST(GrImage, PalettedFilesDepalettiseUnlessAPaletteIsAsked) {
    for (bool translucent : {false, true}) {
        const std::vector<uint8_t> file = PalettedTga(translucent);
        // The alpha in the palette decides the format: one translucent entry is enough to need
        // ARGB.
        const EGrFormat trueColor = translucent ? GR_FORMAT_ARGB8888 : GR_FORMAT_RGB888;
        void** bits = nullptr;
        unsigned* palette = nullptr;
        EGrFormat format;
        Coord2u dims;
        unsigned levels;
        ASSERT_EQ(GrImageLoadFromMemory((unsigned)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels),
                  1u);
        EXPECT_EQ(format, trueColor);
        EXPECT_EQ(dims.x, 4u);
        EXPECT_EQ(levels, 1u);
        // Only the ARGB result can be read as 32-bit words; RGB888 has three bytes per pixel.
        if (translucent) {
            EXPECT_EQ(((uint32_t*)bits[0])[1], 0x80FF0000u);
        }
        GrImageFree(bits);

        // Only the format: still decoded to look at the palette.
        ASSERT_EQ(GrImageLoadFromMemory((unsigned)file.size(), file.data(), nullptr, nullptr, &format, nullptr,
                                        nullptr),
                  1u);
        EXPECT_EQ(format, trueColor);

        // Asking for the palette keeps the image paletted: the indices and entries come back as
        // they were saved.
        ASSERT_EQ(GrImageLoadFromMemory((unsigned)file.size(), file.data(), &bits, &palette, &format, &dims, &levels),
                  1u);
        EXPECT_EQ(format, GR_FORMAT_P8);
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(palette[1], translucent ? 0x80FF0000u : 0xFF010203u);
        EXPECT_EQ(((uint8_t*)bits[0])[5], 5);
        GrImageFree(bits);
    }
    // A PCX palette is always opaque.
    const std::vector<uint8_t> pcx = ImgFileFixtureRead("file-pcx8.pcx");
    EGrFormat format;
    ASSERT_EQ(GrImageLoadFromMemory((unsigned)pcx.size(), pcx.data(), nullptr, nullptr, &format, nullptr, nullptr),
              1u);
    EXPECT_EQ(format, GR_FORMAT_RGB888);
}

TEST(GrImage, UnknownAndRefusedDataClearTheOutputs) {
    const uint8_t junk[64] = {1, 2, 3};
    // All outputs start with values a failed load must not leave behind, so the checks below prove
    // that they were cleared. The pointer is never followed.
    void** bits = (void**)junk;
    EGrFormat format = GR_FORMAT_A8;
    Coord2u dims(5, 5);
    unsigned levels = 5;
    EXPECT_EQ(GrImageLoadFromMemory(sizeof(junk), junk, &bits, nullptr, &format, &dims, &levels), 0u);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(format, GR_FORMATS);
    EXPECT_EQ(dims.x | dims.y | levels, 0u);
    EXPECT_EQ(GrImageLoadFromMemory(0, junk, &bits, nullptr, &format, &dims, &levels), 0u);

    // A run-length BMP may name any size in a few bytes: one too large to
    // hold is refused before anything is allocated.
    std::vector<uint8_t> bmp = ImgFileFixtureRead("file-bmp8rle.bmp");
    // Width starts at byte 18 and height at byte 22, both little-endian. Setting byte 20 and 24 to
    // 1 with zeros below gives 0x10000 each way.
    bmp[18] = bmp[22] = 0;
    bmp[19] = bmp[23] = 0;
    bmp[20] = bmp[24] = 1;  // 65536 x 65536
    EXPECT_EQ(GrImageLoadFromMemory((unsigned)bmp.size(), bmp.data(), &bits, nullptr, &format, &dims, &levels), 0u);
    EXPECT_EQ(bits, nullptr);
    // 16384 x 16384 fits the heap's limit but not a 32-bit process: refused
    // too, with or without a palette, and when only the format is asked for.
    bmp[19] = bmp[23] = 0x40;
    // With byte 19 at 0x40 and byte 20 back at 0 the side is 0x4000, which is 16384.
    bmp[20] = bmp[24] = 0;
    unsigned* palette = nullptr;
    EXPECT_EQ(GrImageLoadFromMemory((unsigned)bmp.size(), bmp.data(), &bits, &palette, &format, &dims, &levels), 0u);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(format, GR_FORMATS);
    EXPECT_EQ(GrImageLoadFromMemory((unsigned)bmp.size(), bmp.data(), nullptr, nullptr, &format, nullptr, nullptr),
              0u);
    // 4096 x 4096 is more than 504 bytes of codes can stand for (255 pixels
    // each 2 bytes): refused. 128 x 128 is decoded: the file's rows, the
    // rest 255, depalettised.
    bmp[19] = bmp[23] = 0x10;
    // 504 bytes make at most 252 codes of 255 pixels, 64260 in all, while 4096 x 4096 needs
    // 16777216. The 128 x 128 tried next needs only 16384.
    EXPECT_EQ(GrImageLoadFromMemory((unsigned)bmp.size(), bmp.data(), &bits, nullptr, &format, &dims, &levels), 0u);
    EXPECT_EQ(bits, nullptr);
    bmp[18] = bmp[22] = 0x80;
    bmp[19] = bmp[23] = 0;
    ASSERT_EQ(GrImageLoadFromMemory((unsigned)bmp.size(), bmp.data(), &bits, nullptr, &format, &dims, &levels), 1u);
    EXPECT_EQ(dims.x, 128u);
    GrImageFree(bits);

    // A damaged PSD: refused, and nothing is left allocated.
    std::vector<uint8_t> psd = ImgFileFixtureRead("file-psdrle.psd");
    psd[30] = 0x7F;
    EXPECT_EQ(GrImageLoadFromMemory((unsigned)psd.size(), psd.data(), &bits, nullptr, &format, &dims, &levels), 0u);
    EXPECT_EQ(bits, nullptr);
}

TEST(GrImageDeath, PaletteWithoutBits) {
    // May stay uninitialised: the argument check ends the process before anything uses it.
    unsigned* palette;
    EXPECT_EXIT(GrImageLoadFromMemory(4, "abcd", nullptr, &palette, nullptr, nullptr, nullptr),
                testing::ExitedWithCode(1), "bits \\|\\| !palette");
}

TEST(GrImage, WriterByExtension) {
    // A level count of 0 asks for the whole chain, here 8, 4, 2 and 1 pixels wide. Only the first
    // level is filled, as no other level's pixels are checked.
    void** bits = GrImageAlloc(GR_FORMAT_XRGB8888, Coord2u(8, 8), 0, nullptr);
    memset(bits[0], 0x40, 8 * 8 * 4);
    CImgFileData data;
    // The folder name contains a dot too, so the extension must be taken after the last one, and
    // its case must not matter.
    ASSERT_EQ(GrImageSave(&data, L"C:\\shots\\v1.2\\shot.JPG", bits, nullptr, GR_FORMAT_XRGB8888, Coord2u(8, 8), 1),
              1u);
    EXPECT_EQ(data.Step(), 0x10000u);
    // 0xFF 0xD8 is the marker every JPEG file starts with.
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xD8);
    EXPECT_EQ(GrImageSave(&data, L"shot.png", bits, nullptr, GR_FORMAT_XRGB8888, Coord2u(8, 8), 1), 0u);
    // A bare extension names the writer; the level count is capped at the chain.
    ASSERT_EQ(GrImageSave(&data, L"dds", bits, nullptr, GR_FORMAT_XRGB8888, Coord2u(8, 8), 9), 1u);
    // Byte 28 is the low byte of the level count in the DDS header: nine levels were asked for,
    // but an 8 x 8 image has only four.
    EXPECT_EQ(data[28], 4);
    // The same data object is used for every save, so finding 'B' at the start also shows that a
    // save replaces the earlier file rather than adding to it.
    ASSERT_EQ(GrImageSave(&data, L"x.BmP", bits, nullptr, GR_FORMAT_XRGB8888, Coord2u(8, 8), 1), 1u);
    EXPECT_EQ(data[0], 'B');
    // JPEG takes nothing but XRGB 8888.
    EXPECT_EQ(GrImageSave(&data, L"a.jpg", bits, nullptr, GR_FORMAT_ARGB8888, Coord2u(8, 8), 1), 0u);
    GrImageFree(bits);
}

TEST(GrImage, FilesOnDisk) {
    W9xInstall();
    ImgFileHostDir dir("qm-grimage");
    const std::string narrow = dir.Win("out.tga");
    // Widened one char at a time, which is right for ASCII paths.
    const std::wstring path(narrow.begin(), narrow.end());
    void** bits = GrImageAlloc(GR_FORMAT_ARGB8888, Coord2u(4, 4), 1, nullptr);
    // Half-transparent alpha makes the file keep its alpha channel. The colours differ per pixel
    // and reach at most 0xE1E1E1, so they never touch the alpha bits.
    for (unsigned i = 0; i < 16; ++i)
        ((uint32_t*)bits[0])[i] = 0x80000000u | i * 0x0F0F0F;
    ASSERT_EQ(GrImageSaveFile(path.c_str(), bits, nullptr, GR_FORMAT_ARGB8888, Coord2u(4, 4), 1), 1u);
    void** loaded = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_EQ(GrImageLoadFromFile(path.c_str(), &loaded, nullptr, &format, &dims, &levels), 1u);
    EXPECT_EQ(format, GR_FORMAT_ARGB8888);
    // 16 pixels of 4 bytes; TGA stores them without loss, so the bytes must match exactly.
    EXPECT_EQ(memcmp(loaded[0], bits[0], 64), 0);
    GrImageFree(loaded);
    GrImageFree(bits);
    const std::wstring missing = path + L".none";
    EXPECT_EQ(GrImageLoadFromFile(missing.c_str(), &loaded, nullptr, &format, &dims, &levels), 0u);
    EXPECT_EQ(format, GR_FORMATS);
}

TEST(GrImage, BuildMipsFillsTheChain) {
    const Coord2u dims(64, 32);
    for (EGrFormat format : {GR_FORMAT_ARGB8888, GR_FORMAT_RGB565}) {
        void** bits = GrImageAlloc(format, dims, 0, nullptr);
        // The longer side sets the length: 64, 32, 16, 8, 4, 2, 1.
        ASSERT_EQ(GrImageCalcLevelCount(dims), 7u);
        void** argb = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
        // Opaque green uses only empty and full channels, so it passes through RGB565 unchanged
        // and can be compared exactly.
        for (unsigned i = 0; i < 64 * 32; ++i)
            ((uint32_t*)argb[0])[i] = 0xFF00FF00;
        GrImageConvert(bits, nullptr, format, argb, nullptr, GR_FORMAT_ARGB8888, dims, 1, 0);
        // The levels below the first are zeroed, so any green found there was put there by
        // GrImageBuildMips.
        for (unsigned level = 1; level < 7; ++level)
            memset(bits[level], 0, ImgCalcFormatLevelSize(format, dims, level));
        GrImageBuildMips(bits, nullptr, format, dims, 1, 0, 1.0f);
        // Level 6 is a single pixel; it is written over the first pixel of argb, which is no
        // longer needed.
        GrImageConvert(argb, nullptr, GR_FORMAT_ARGB8888, bits + 6, nullptr, format, Coord2u(1, 1), 1, 0);
        EXPECT_EQ(((uint32_t*)argb[0])[0], 0xFF00FF00u) << format;
        GrImageFree(argb);
        GrImageFree(bits);
    }
}

TEST(GrImage, ScaleThroughArgb) {
    void** source = GrImageAlloc(GR_FORMAT_RGB888, Coord2u(4, 4), 1, nullptr);
    // Equal channels make a grey whose luminance is 0x80 as well, and a solid image stays solid
    // however it is filtered. The check can thus be exact although the width doubles and the
    // height halves.
    memset(source[0], 0x80, 4 * 4 * 3);
    void** dest = GrImageAlloc(GR_FORMAT_L8, Coord2u(8, 2), 1, nullptr);
    GrImageScale(dest, nullptr, GR_FORMAT_L8, Coord2u(8, 2), source, nullptr, GR_FORMAT_RGB888, Coord2u(4, 4), 1.0f);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(((uint8_t*)dest[0])[i], 0x80);
    GrImageFree(dest);
    GrImageFree(source);
}

TEST(GrImage, TwoPassConversionsAreReported) {
    // Find a pair of formats without a direct routine.
    EGrFormat dest = GR_FORMATS, source = GR_FORMATS;
    // Both loops stop before GR_FORMAT_P8, so the conversion below needs no palettes. The break
    // leaves only the inner loop; the outer one ends because dest is then set.
    for (unsigned d = 0; d < GR_FORMAT_P8 && dest == GR_FORMATS; ++d) {
        for (unsigned s = 0; s < GR_FORMAT_P8; ++s) {
            const CImgBltNode* one;
            const CImgBltNode* two;
            // A second node is returned only when the conversion has to go through an intermediate
            // format.
            ImgBltFind((EGrFormat)d, (EGrFormat)s, 0, true, &one, &two);
            if (two) {
                dest = (EGrFormat)d;
                source = (EGrFormat)s;
                break;
            }
        }
    }
    if (dest == GR_FORMATS)
        GTEST_SKIP() << "every conversion is direct";
    GrImageSetSlowBltProc(SlowBlt::Proc);
    void** a = GrImageAlloc(source, Coord2u(4, 4), 1, nullptr);
    void** b = GrImageAlloc(dest, Coord2u(4, 4), 1, nullptr);
    // Gives the conversion defined input; the resulting pixels are not checked.
    memset(a[0], 0, ImgCalcFormatLevelSize(source, Coord2u(4, 4), 0));
    GrImageConvert(b, nullptr, dest, a, nullptr, source, Coord2u(4, 4), 1, 0);
    // The callback is global, so it is removed before the checks and later tests do not report to
    // it.
    GrImageSetSlowBltProc(nullptr);
    EXPECT_EQ(SlowBlt::s_calls, 1u);
    // GrImageConvert was called, yet the report names GrImageBlt(): the conversion is carried out
    // by the blit.
    EXPECT_EQ(SlowBlt::s_context, "GrImageBlt()");
    GrImageFree(a);
    GrImageFree(b);
}

TEST(GrImage, DecodeAtexNeedsItsMagic) {
    CImgFileData data;
    // Three bytes are too few for the magic, and the eight bytes below begin with the wrong
    // letters; both are refused with 0.
    EXPECT_EQ(GrImageDecodeAtex(3, "ATE", &data, nullptr), 0u);
    EXPECT_EQ(GrImageDecodeAtex(8, "ATTXDXT1", &data, nullptr), 0u);
}

namespace {

// An image of a one-byte or four-byte format whose level n is all value(n).
template <class VALUE>
void** SolidLevels(EGrFormat format, Coord2u dims, VALUE value) {
    // Allocates the full chain, whose level array ends with a null pointer; the loop relies on
    // that end mark. The caller frees the result.
    void** bits = GrImageAlloc(format, dims, 0, nullptr);
    for (unsigned level = 0; bits[level]; ++level) {
        const Coord2u d = ImgCalcLevelDims(dims, level);
        for (size_t i = 0; i < (size_t)d.x * d.y; ++i) {
            // Any format but L8 is written as 32-bit words, so only one-byte L8 and four-byte
            // formats may be passed.
            if (format == GR_FORMAT_L8)
                ((uint8_t*)bits[level])[i] = (uint8_t)value(level);
            else
                ((uint32_t*)bits[level])[i] = value(level);
        }
    }
    return bits;
}

// For L8 images only: one byte per pixel, with rows as wide as the level and no padding between
// them.
uint8_t At(void* const bits[], Coord2u dims, unsigned level, unsigned x, unsigned y) {
    return ((const uint8_t*)bits[level])[(size_t)y * ImgCalcLevelDims(dims, level).x + x];
}

}  // namespace

// Chains longer than one blit takes (4096 pixels and more) are blitted to
// their last level.
TEST(GrImage, BlitReachesEveryLevelOfLongChains) {
    // Destination levels hold 0 to 13 and source levels 100 to 191, so the two never coincide, all
    // fit in a byte, and a level the blit missed shows up at once.
    auto destValue = [](unsigned level) { return level; };
    auto sourceValue = [](unsigned level) { return 100 + 7 * level; };
    {
        const Coord2u dims(4096, 4096);
        void** dest = SolidLevels(GR_FORMAT_L8, dims, destValue);
        void** source = SolidLevels(GR_FORMAT_L8, dims, sourceValue);
        // 4096 is 2 to the 12th, which makes 12 halvings and 13 levels.
        ASSERT_EQ(GrImageCalcLevelCount(dims), 13u);
        GrImageBlt(dest, nullptr, GR_FORMAT_L8, {0, 0}, dims, source, nullptr, GR_FORMAT_L8, {0, 0, 4096, 4096},
                   dims, 0, 0);
        for (unsigned level = 0; level < 13; ++level)
            EXPECT_EQ(At(dest, dims, level, 0, 0), sourceValue(level)) << level;
        GrImageFree(dest);
        GrImageFree(source);
    }
    {
        // The right half: it lines up down to level 12 (column 1 of 2);
        // level 13 holds half a pixel of it and is filtered from level 12.
        const Coord2u dims(8192, 8192);
        void** dest = SolidLevels(GR_FORMAT_L8, dims, destValue);
        void** source = SolidLevels(GR_FORMAT_L8, dims, sourceValue);
        ASSERT_EQ(GrImageCalcLevelCount(dims), 14u);
        GrImageBlt(dest, nullptr, GR_FORMAT_L8, {4096, 0}, dims, source, nullptr, GR_FORMAT_L8,
                   {4096, 0, 8192, 8192}, dims, 0, 0);
        // Level 11 is 4 x 4, so the right half starts at column 2: column 1 must keep its old
        // value and column 2 must take the source's.
        EXPECT_EQ(At(dest, dims, 11, 1, 3), destValue(11));
        EXPECT_EQ(At(dest, dims, 11, 2, 3), sourceValue(11));
        EXPECT_EQ(At(dest, dims, 12, 0, 1), destValue(12));
        EXPECT_EQ(At(dest, dims, 12, 1, 1), sourceValue(12));
        // The single pixel averages the four of level 12, two old and two new, with rounding: (2 x
        // 12 + 2 x 184 + 2) >> 2 = 98. The source's own level 13 value, 191, must not appear.
        EXPECT_EQ(At(dest, dims, 13, 0, 0), (2 * destValue(12) + 2 * sourceValue(12) + 2) >> 2);
        GrImageFree(dest);
        GrImageFree(source);
    }
    {
        // Into DXT1: levels below a block are filtered from the level above.
        const Coord2u dims(16384, 4);
        void** dest = GrImageAlloc(GR_FORMAT_DXT1, dims, 0, nullptr);
        // A zeroed DXT1 block decodes to black, so a level the blit did not reach cannot pass for
        // red.
        for (unsigned level = 0; dest[level]; ++level)
            memset(dest[level], 0, ImgCalcFormatLevelSize(GR_FORMAT_DXT1, dims, level));
        void** source = SolidLevels(GR_FORMAT_ARGB8888, dims, [](unsigned) { return 0xFFFF0000u; });
        ASSERT_EQ(GrImageCalcLevelCount(dims), 15u);
        GrImageBlt(dest, nullptr, GR_FORMAT_DXT1, {0, 0}, dims, source, nullptr, GR_FORMAT_ARGB8888,
                   {0, 0, 16384, 4}, dims, 0, 0);
        for (unsigned level = 0; level < 15; ++level) {
            uint32_t argb[16];
            void* out = argb;
            const void* block = dest[level];
            // Even a level smaller than 4 x 4 is stored as a whole block, so the first block of
            // every level can be decoded as a 4 x 4 image of its own. The addresses of out and
            // block serve as level arrays with one entry.
            GrImageConvert(&out, nullptr, GR_FORMAT_ARGB8888, &block, nullptr, GR_FORMAT_DXT1, Coord2u(4, 4), 1, 0);
            EXPECT_EQ(argb[0], 0xFFFF0000u) << level;
        }
        GrImageFree(dest);
        GrImageFree(source);
    }
}
