#include "engine/gr/img/imgbmp.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/img/tests/imgfile_test_util.h"

TEST(ImgBmp, EncodeRle8KnownAnswer) {
    const uint8_t row[] = {1, 2, 3, 4, 4, 4, 4};
    uint8_t out[64];
    const unsigned n = ImgBmpEncodeRle8(out, out + sizeof(out), row, Coord2u(7, 1));
    const std::vector<uint8_t> expected = {0, 3, 1, 2, 3, 0, 4, 4, 0, 1};
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), expected);
    // Two rows: the bottom one first, each ending in an end of line but the last.
    const uint8_t rows[] = {9, 9, 9, 9, 5, 6};
    const unsigned m = ImgBmpEncodeRle8(out, out + sizeof(out), rows, Coord2u(3, 2));
    const std::vector<uint8_t> expected2 = {0, 3, 9, 5, 6, 0, 0, 0, 0, 3, 9, 9, 9, 0, 0, 1};
    EXPECT_EQ(std::vector<uint8_t>(out, out + m), expected2);
    // Never past the end.
    EXPECT_EQ(ImgBmpEncodeRle8(out, out + 3, row, Coord2u(7, 1)), 3u);
}

TEST(ImgBmp, DecodeRle8ProgramChoices) {
    uint8_t level[4 * 3];
    // File row 0 (the level's last): 2 pixels, end of line -> rest 255.
    // File row 1: move right 1 and down 1 -> skipped pixels 0; literal 3 past
    // the row's room is dropped; end of bitmap fills the rest with 255.
    const uint8_t data[] = {2, 7, 0, 0, 1, 8, 0, 2, 1, 1, 0, 3, 1, 2, 3, 0, 0, 1};
    ImgBmpDecodeRle8(level, Coord2u(4, 3), data, data + sizeof(data));
    const uint8_t expected[] = {0, 0, 1, 2, 8, 0, 0, 0, 7, 7, 255, 255};
    EXPECT_EQ(std::vector<uint8_t>(level, level + 12), std::vector<uint8_t>(expected, expected + 12));
    // Data that stops early: the rest reads as skipped by an end of bitmap.
    const uint8_t cut[] = {3, 4};
    ImgBmpDecodeRle8(level, Coord2u(4, 3), cut, cut + sizeof(cut));
    EXPECT_EQ(level[8], 4);
    EXPECT_EQ(level[11], 255);
    EXPECT_EQ(level[0], 255);
}

TEST(ImgBmp, SaveRgb565WritesMasks) {
    ImgTestImage image(GR_FORMAT_RGB565, Coord2u(3, 2));
    for (unsigned i = 0; i < 12; ++i)
        image.Level()[i] = (uint8_t)i;
    CImgFileData file;
    ASSERT_TRUE(ImgBmpSave(image.bits, nullptr, GR_FORMAT_RGB565, Coord2u(3, 2), 1, &file));
    EXPECT_EQ(ImgTestU32(file, 30), 3u);
    EXPECT_EQ(ImgTestU32(file, 54), 0xF800u);
    EXPECT_EQ(ImgTestU32(file, 58), 0x07E0u);
    EXPECT_EQ(ImgTestU32(file, 62), 0x001Fu);
    EXPECT_EQ(ImgTestU32(file, 10), 68u);
    EXPECT_EQ(ImgTestU32(file, 2), file.Count());
    // Rows bottom-up, padded to 8 bytes: the level's last row first.
    EXPECT_EQ(file.Count(), 68u + 16);
    EXPECT_EQ(file[68], 6);
    EXPECT_EQ(file[74], 0);
    EXPECT_EQ(file[76], 0);
    // Reads back as the same format.
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgBmpIdentify(file.Ptr(), file.Count(), &format, &dims, &levels));
    EXPECT_EQ(format, GR_FORMAT_RGB565);
}

TEST(ImgBmp, RleThatDoesNotShrinkIsWrittenPlain) {
    ImgTestImage image(GR_FORMAT_P8, Coord2u(8, 2));
    for (unsigned i = 0; i < 16; ++i)
        image.Level()[i] = (uint8_t)(i * 13);
    CImgFileData file;
    ASSERT_TRUE(ImgBmpSaveRle(image.bits, image.palette, GR_FORMAT_P8, Coord2u(8, 2), 1, &file));
    EXPECT_EQ(ImgTestU32(file, 30), 0u);
    EXPECT_EQ(ImgTestU32(file, 10), 1080u);
    // A flat image does shrink: data right after the palette.
    memset(image.Level(), 5, 16);
    file.SetSize(0);
    ASSERT_TRUE(ImgBmpSaveRle(image.bits, image.palette, GR_FORMAT_P8, Coord2u(8, 2), 1, &file));
    EXPECT_EQ(ImgTestU32(file, 30), 1u);
    EXPECT_EQ(ImgTestU32(file, 10), 1078u);
    EXPECT_EQ(file.Count(), 1078u + 8);  // (8, 5) (0, 0) (8, 5) (0, 1)
}

TEST(ImgBmp, Plain32BitDropsTheFourthByteAndFlipsRows) {
    ImgTestImage image(GR_FORMAT_XRGB8888, Coord2u(2, 2));
    const uint32_t pixels[] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
    memcpy(image.Level(), pixels, sizeof(pixels));
    CImgFileData file;
    ASSERT_TRUE(ImgBmpSave(image.bits, nullptr, GR_FORMAT_XRGB8888, Coord2u(2, 2), 1, &file));
    // Turn it into a plain 32-bit file: a 40-byte header without masks.
    std::vector<uint8_t> plain(file.Ptr(), file.Ptr() + 54);
    plain.insert(plain.end(), file.Ptr() + 68, file.Ptr() + file.Count());
    plain[30] = 0;
    plain[10] = 54;
    plain[2] = (uint8_t)plain.size();
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgBmpIdentify(plain.data(), (unsigned)plain.size(), &format, &dims, &levels));
    EXPECT_EQ(format, GR_FORMAT_RGB888);
    ImgTestImage loaded(GR_FORMAT_RGB888, dims);
    ASSERT_TRUE(ImgBmpLoad(plain.data(), (unsigned)plain.size(), format, dims, 1, loaded.bits, nullptr));
    const uint8_t expected[] = {0x44, 0x33, 0x22, 0x88, 0x77, 0x66, 0xCC, 0xBB, 0xAA, 0x00, 0xFF, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(loaded.Level(), loaded.Level() + 12), std::vector<uint8_t>(expected, expected + 12));
}

TEST(ImgBmp, UnsupportedSavesLeaveTheData) {
    ImgTestImage image(GR_FORMAT_ARGB8888, Coord2u(2, 2), 2);
    CImgFileData file;
    EXPECT_FALSE(ImgBmpSave(image.bits, nullptr, GR_FORMAT_ARGB8888, Coord2u(2, 2), 1, &file));
    EXPECT_FALSE(ImgRawSave(image.bits, nullptr, GR_FORMAT_ARGB8888, Coord2u(2, 2), 2, &file));
    EXPECT_EQ(file.Count(), 0u);
    ASSERT_TRUE(ImgRawSave(image.bits, nullptr, GR_FORMAT_ARGB8888, Coord2u(2, 2), 1, &file));
    EXPECT_EQ(file.Count(), 16u);
}
