/*
 * Saves small images to memory as single-page PCX and multi-page DCX, checks exact bytes at fixed
 * offsets, then identifies and loads the same buffer. The identify call supplies the format, size
 * and level count that the destination image is built from before loading. Refused saves must
 * leave the output empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/img/tests/imgfile_test_util.h"

TEST(ImgPcx, LongRunsSplitAt63) {
    ImgTestImage image(GR_FORMAT_L8, Coord2u(70, 1));
    memset(image.Level(), 7, 70);
    CImgFileData file;
    ASSERT_TRUE(ImgPcxSave(image.bits, nullptr, GR_FORMAT_L8, Coord2u(70, 1), 1, &file));
    // 128 header bytes, 4 bytes of runs, then a marker byte and 256 three-byte palette entries (1
    // + 768). The 70 equal pixels split as 63 + 7, giving count bytes 192 + 63 = 255 and 192 + 7 =
    // 199.
    ASSERT_EQ(file.Count(), 128u + 4 + 769);
    EXPECT_EQ(std::vector<uint8_t>(file.Ptr() + 128, file.Ptr() + 132), (std::vector<uint8_t>{255, 7, 199, 7}));
    EXPECT_EQ(ImgTestU16(file, 68), 2u);
    EXPECT_EQ(file[128 + 4], 12);
    // The grey ramp's entries 240 to 255 also fill the header's small palette.
    EXPECT_EQ(file[16], 240);
    EXPECT_EQ(file[16 + 47], 255);
    // A single byte of 192 or more is a run of one.
    image.Level()[0] = 200;
    file.SetSize(0);
    ASSERT_TRUE(ImgPcxSave(image.bits, nullptr, GR_FORMAT_L8, Coord2u(70, 1), 1, &file));
    // After the lone 200, 69 sevens remain: 63 + 6, hence 255 and 198.
    EXPECT_EQ(std::vector<uint8_t>(file.Ptr() + 128, file.Ptr() + 134),
              (std::vector<uint8_t>{193, 200, 255, 7, 198, 7}));
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgPcxIdentify(file.Ptr(), file.Count(), &format, &dims, &levels));
    EXPECT_EQ(format, GR_FORMAT_L8);
    ImgTestImage loaded(format, dims);
    ASSERT_TRUE(ImgPcxLoad(file.Ptr(), file.Count(), format, dims, 1, loaded.bits, nullptr));
    EXPECT_EQ(memcmp(loaded.Level(), image.Level(), 70), 0);
}

TEST(ImgPcx, DcxPagesMustHalve) {
    ImgTestImage image(GR_FORMAT_RGB888, Coord2u(8, 4), 3);
    // Each level gets its own fill (0, 50, 100), so a page loaded into the wrong level shows up.
    for (unsigned level = 0; level < 3; ++level)
        memset(image.Level(level), (int)(level * 50), ImgCalcFormatLevelSize(GR_FORMAT_RGB888, Coord2u(8, 4), level));
    CImgFileData file;
    ASSERT_TRUE(ImgDcxSave(image.bits, nullptr, GR_FORMAT_RGB888, Coord2u(8, 4), 3, &file));
    EXPECT_EQ(ImgTestU32(file, 0), 0x3ADE68B1u);
    EXPECT_EQ(ImgTestU32(file, 4), 20u);  // magic, three offsets and the ending 0
    EXPECT_EQ(ImgTestU32(file, 16), 0u);
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgDcxIdentify(file.Ptr(), file.Count(), &format, &dims, &levels));
    EXPECT_EQ(levels, 3u);
    ImgTestImage loaded(format, dims, 3);
    ASSERT_TRUE(ImgDcxLoad(file.Ptr(), file.Count(), format, dims, 3, loaded.bits, nullptr));
    EXPECT_EQ(loaded.Level(2)[0], 100);

    // The second page's header claims 8x4 instead of 4x2.
    std::vector<uint8_t> bad(file.Ptr(), file.Ptr() + file.Count());
    // The offset table starts at byte 4, so entry 1 is at byte 8.
    const uint32_t page1 = ImgTestU32(file, 8);
    // The header holds the inclusive right edge, so 7 means 8 pixels wide; bytes per line at 66 is
    // raised to agree with it.
    bad[page1 + 8] = 7;
    bad[page1 + 66] = 8;
    EXPECT_FALSE(ImgDcxIdentify(bad.data(), (unsigned)bad.size(), &format, &dims, &levels));

    // 1025 levels cannot be saved; nothing is written.
    CImgFileData none;
    // Every entry shares one small level that is large enough for a 1x1 image.
    void* many[1025];
    for (void*& p : many)
        p = image.bits[2];
    EXPECT_FALSE(ImgDcxSave(many, nullptr, GR_FORMAT_RGB888, Coord2u(1, 1), 1025, &none));
    EXPECT_EQ(none.Count(), 0u);
}

TEST(ImgPcx, WidthMustFitBytesPerLine) {
    // Bytes per line is 16-bit: 65535 is the widest PCX.
    ImgTestImage image(GR_FORMAT_L8, Coord2u(65536, 1));
    memset(image.Level(), 3, 65536);
    CImgFileData file;
    EXPECT_FALSE(ImgPcxSave(image.bits, nullptr, GR_FORMAT_L8, Coord2u(65536, 1), 1, &file));
    EXPECT_EQ(file.Count(), 0u);
    ASSERT_TRUE(ImgPcxSave(image.bits, nullptr, GR_FORMAT_L8, Coord2u(65535, 1), 1, &file));
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgPcxIdentify(file.Ptr(), file.Count(), &format, &dims, &levels));
    // The stored right edge is 65534, one less than the width.
    EXPECT_EQ(dims.x, 65535u);
}
