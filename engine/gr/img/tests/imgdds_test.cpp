/*
 * Tests saving, identifying and loading DDS images held in memory. Files are made with ImgDdsSave,
 * then read back, or first edited byte by byte to give headers the writer does not produce.
 * ImgDdsIdentify supplies the format, size and level count, and ImgDdsLoad is then called with
 * matching values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/img/tests/imgfile_test_util.h"

TEST(ImgDds, SaveDxt5ChainHeader) {
    const Coord2u dims(256, 256);
    ImgTestImage image(GR_FORMAT_DXT5, dims, 9);
    CImgFileData file;
    ASSERT_TRUE(ImgDdsSave(image.bits, nullptr, GR_FORMAT_DXT5, dims, 9, &file));
    // Offsets count from the start of the file, including the 4-byte signature before the header.
    EXPECT_EQ(ImgTestU32(file, 8), 0xA1007u);
    EXPECT_EQ(ImgTestU32(file, 108), 0x401008u);
    EXPECT_EQ(ImgTestU32(file, 28), 9u);
    // DXT5 takes 16 bytes per 4x4 block, one byte per pixel, so the top level is 64 * 64 * 16 =
    // 65536 bytes.
    EXPECT_EQ(ImgTestU32(file, 20), 256u * 256);
    EXPECT_EQ(memcmp(file.Ptr() + 84, "DXT5", 4), 0);
    EXPECT_FALSE(ImgDdsSave(image.bits, image.palette, GR_FORMAT_P8, dims, 1, &file));
}

TEST(ImgDds, ShortChainsAndShortHeaders) {
    const Coord2u dims(16, 16);
    ImgTestImage image(GR_FORMAT_ARGB8888, dims, 5);
    CImgFileData file;
    ASSERT_TRUE(ImgDdsSave(image.bits, nullptr, GR_FORMAT_ARGB8888, dims, 5, &file));
    std::vector<uint8_t> f(file.Ptr(), file.Ptr() + file.Count());
    f[28] = 10;  // 10 levels declared
    // Leaves room for exactly three levels: 16x16, 8x8 and 4x4. The reader must report the levels
    // whose data is present, not the declared count.
    f.resize(128 + 16 * 16 * 4 + 8 * 8 * 4 + 4 * 4 * 4);
    EGrFormat format;
    Coord2u size;
    unsigned levels;
    EImgDdsKind kind;
    ASSERT_TRUE(ImgDdsIdentify(f.data(), (unsigned)f.size(), &format, &size, &levels, &kind));
    EXPECT_EQ(levels, 3u);
    EXPECT_EQ(kind, IMG_DDS_TEXTURE);

    // A 120-byte header: the data starts at 124.
    std::vector<uint8_t> g(f.begin(), f.begin() + 128);
    g[4] = 120;
    g[28] = 1;
    // The file ends right after one level counted from 124, so starting at the usual 128 would
    // leave the data 4 bytes short.
    g.resize(124 + 16 * 16 * 4);
    memset(g.data() + 124, 0x33, 16 * 16 * 4);
    ASSERT_TRUE(ImgDdsIdentify(g.data(), (unsigned)g.size(), &format, &size, &levels, &kind));
    EXPECT_EQ(levels, 1u);
    ImgTestImage loaded(format, size);
    ASSERT_TRUE(ImgDdsLoad(g.data(), (unsigned)g.size(), format, size, 1, loaded.bits, nullptr));
    EXPECT_EQ(loaded.Level()[0], 0x33);
}

// Every format the writer describes comes back as itself, with its levels
// and bytes: RGB 888 shares its masks with XRGB 8888 and only the bit count
// tells them apart. R 32F has no masks to describe it by.
TEST(ImgDds, EveryFormatRoundTrips) {
    for (unsigned f = 0; f < GR_FORMATS; ++f) {
        const EGrFormat format = (EGrFormat)f;
        if (format == GR_FORMAT_P8 || format == GR_FORMAT_R32F)
            continue;
        for (unsigned levels : {1u, 3u}) {
            SCOPED_TRACE(std::to_string(f) + " levels " + std::to_string(levels));
            const Coord2u dims(8, 4);
            ImgTestImage image(format, dims, levels);
            for (unsigned level = 0; level < levels; ++level) {
                // Adding the level number makes the levels differ at equal offsets, so data loaded
                // from the wrong level is noticed.
                for (unsigned i = 0; i < ImgCalcFormatLevelSize(format, dims, level); ++i)
                    image.Level(level)[i] = (uint8_t)(i * 7 + level);
            }
            CImgFileData file;
            ASSERT_TRUE(ImgDdsSave(image.bits, nullptr, format, dims, levels, &file));
            EGrFormat read;
            Coord2u size;
            unsigned readLevels;
            EImgDdsKind kind;
            ASSERT_TRUE(ImgDdsIdentify(file.Ptr(), file.Count(), &read, &size, &readLevels, &kind));
            EXPECT_EQ(read, format);
            EXPECT_EQ(readLevels, levels);
            ImgTestImage loaded(format, dims, levels);
            ASSERT_TRUE(ImgDdsLoad(file.Ptr(), file.Count(), format, dims, levels, loaded.bits, nullptr));
            for (unsigned level = 0; level < levels; ++level)
                EXPECT_EQ(memcmp(loaded.Level(level), image.Level(level), ImgCalcFormatLevelSize(format, dims, level)),
                          0);
        }
    }
}

// Masks that match a format of another width describe no format.
TEST(ImgDds, BitCountMustMatchTheMasks) {
    const Coord2u dims(4, 4);
    ImgTestImage image(GR_FORMAT_XRGB8888, dims, 1);
    CImgFileData file;
    ASSERT_TRUE(ImgDdsSave(image.bits, nullptr, GR_FORMAT_XRGB8888, dims, 1, &file));
    EGrFormat format;
    Coord2u size;
    unsigned levels;
    std::vector<uint8_t> f(file.Ptr(), file.Ptr() + file.Count());
    // The saved value is 32. A value of 24 is not in the list because with these masks it
    // describes RGB 888. The null last argument shows that the kind is optional.
    for (uint8_t bits : {0, 16, 31}) {
        f[88] = bits;
        EXPECT_FALSE(ImgDdsIdentify(f.data(), (unsigned)f.size(), &format, &size, &levels, nullptr)) << bits;
    }
}

TEST(ImgDdsDeath, PaletteIsMisuse) {
    std::vector<uint8_t> g(128 + 64, 0);
    unsigned palette[256];
    void* bits[1] = {g.data()};
    // The buffer is all zeros and so lacks even the signature. The palette check must still end
    // the process with code 1 instead of letting the load simply return false.
    EXPECT_EXIT(ImgDdsLoad(g.data(), (unsigned)g.size(), GR_FORMAT_ARGB8888, Coord2u(4, 4), 1, bits, palette),
                testing::ExitedWithCode(1), "!palette");
}
