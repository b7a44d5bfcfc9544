#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/img/tests/imgfile_test_util.h"

TEST(ImgDds, SaveDxt5ChainHeader) {
    const Coord2u dims(256, 256);
    ImgTestImage image(GR_FORMAT_DXT5, dims, 9);
    CImgFileData file;
    ASSERT_TRUE(ImgDdsSave(image.bits, nullptr, GR_FORMAT_DXT5, dims, 9, &file));
    EXPECT_EQ(ImgTestU32(file, 8), 0xA1007u);
    EXPECT_EQ(ImgTestU32(file, 108), 0x401008u);
    EXPECT_EQ(ImgTestU32(file, 28), 9u);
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
    g.resize(124 + 16 * 16 * 4);
    memset(g.data() + 124, 0x33, 16 * 16 * 4);
    ASSERT_TRUE(ImgDdsIdentify(g.data(), (unsigned)g.size(), &format, &size, &levels, &kind));
    EXPECT_EQ(levels, 1u);
    ImgTestImage loaded(format, size);
    ASSERT_TRUE(ImgDdsLoad(g.data(), (unsigned)g.size(), format, size, 1, loaded.bits, nullptr));
    EXPECT_EQ(loaded.Level()[0], 0x33);
}

TEST(ImgDdsDeath, PaletteIsMisuse) {
    std::vector<uint8_t> g(128 + 64, 0);
    unsigned palette[256];
    void* bits[1] = {g.data()};
    EXPECT_EXIT(ImgDdsLoad(g.data(), (unsigned)g.size(), GR_FORMAT_ARGB8888, Coord2u(4, 4), 1, bits, palette),
                testing::ExitedWithCode(1), "!palette");
}
