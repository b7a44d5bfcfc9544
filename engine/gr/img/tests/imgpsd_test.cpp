/*
 * Saves a four-channel image as PSD in memory, checks where the colour planes land, and loads it
 * back through identify. A second test patches the saved header to greyscale and expects only the
 * first plane to be loaded.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/img/tests/imgfile_test_util.h"

TEST(ImgPsd, FourChannelsRoundTrip) {
    ImgTestImage image(GR_FORMAT_ARGB8888, Coord2u(3, 2));
    // The values run from 1 to 208 without repeats, so a swapped plane or pixel cannot compare
    // equal.
    for (unsigned i = 0; i < 24; ++i)
        image.Level()[i] = (uint8_t)(i * 9 + 1);
    CImgFileData file;
    ASSERT_TRUE(ImgPsdSave(image.bits, nullptr, GR_FORMAT_ARGB8888, Coord2u(3, 2), 1, &file));
    // Planes red, green, blue, alpha after the 26 + 12 + 2 header bytes.
    EXPECT_EQ(file.Count(), 40u + 24);
    EXPECT_EQ(file[40], image.Level()[2]);
    // Each plane is 3 * 2 = 6 bytes, so alpha starts after three planes, at 18.
    EXPECT_EQ(file[40 + 18], image.Level()[3]);
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgPsdIdentify(file.Ptr(), file.Count(), &format, &dims, &levels));
    EXPECT_EQ(format, GR_FORMAT_ARGB8888);
    ImgTestImage loaded(format, dims);
    ASSERT_TRUE(ImgPsdLoad(file.Ptr(), file.Count(), format, dims, 1, loaded.bits, nullptr));
    EXPECT_EQ(memcmp(loaded.Level(), image.Level(), 24), 0);
}

TEST(ImgPsd, GreyWithExtraChannelLoadsTheFirst) {
    ImgTestImage image(GR_FORMAT_ARGB8888, Coord2u(2, 2));
    for (unsigned i = 0; i < 16; ++i)
        image.Level()[i] = (uint8_t)(i + 100);
    CImgFileData file;
    ASSERT_TRUE(ImgPsdSave(image.bits, nullptr, GR_FORMAT_ARGB8888, Coord2u(2, 2), 1, &file));
    // Only the colour mode changes; the channel count and all four planes stay as saved.
    file.Ptr()[25] = 1;  // greyscale with 4 channels
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgPsdIdentify(file.Ptr(), file.Count(), &format, &dims, &levels));
    EXPECT_EQ(format, GR_FORMAT_L8);
    ImgTestImage loaded(format, dims);
    ASSERT_TRUE(ImgPsdLoad(file.Ptr(), file.Count(), format, dims, 1, loaded.bits, nullptr));
    // The first plane is red: byte 2 of each pixel.
    EXPECT_EQ(std::vector<uint8_t>(loaded.Level(), loaded.Level() + 4), (std::vector<uint8_t>{102, 106, 110, 114}));
}
