/*
 * Checks the TGA code in both directions, on buffers small enough to verify byte by byte. Saving
 * is tested through the run-length encoder alone and then through whole files, and loading through
 * a hand-built file that is first identified and then read with the format and size so found.
 * Palette conversion is tested directly on raw colour map bytes.
 */
#include "engine/gr/img/imgtga.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/img/tests/imgfile_test_util.h"

TEST(ImgTga, RleOf300EqualPixels) {
    std::vector<uint8_t> level(300 * 2, 0x5A);
    uint8_t out[64];
    // A packet holds at most 128 pixels, so 300 split into 128 + 128 + 44. A run header is 128
    // plus the count less one, giving 255, 255 and 128 + 43 = 171; each packet takes 1 + 2 bytes,
    // 9 in all.
    const unsigned n = ImgTgaEncodeRle(out, out + sizeof(out), level.data(), 2, Coord2u(300, 1));
    ASSERT_EQ(n, 9u);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[6], 171);
    // Literals: one packet, header counts pixels - 1; rows run on bottom first.
    const uint8_t two[] = {1, 2, 3, 4};
    EXPECT_EQ(ImgTgaEncodeRle(out, out + sizeof(out), two, 1, Coord2u(2, 2)), 5u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{3, 3, 4, 1, 2}));
}

TEST(ImgTga, SaveArgb8888HeaderAndFooter) {
    ImgTestImage image(GR_FORMAT_ARGB8888, Coord2u(4, 2));
    // Neighbouring pixels differ, so runs save nothing and the file comes out as type 2. The equal
    // pixels further down give type 10, with one 5-byte packet for all eight pixels across both
    // rows.
    for (unsigned i = 0; i < 32; ++i)
        image.Level()[i] = (uint8_t)(i * 11);
    CImgFileData file;
    ASSERT_TRUE(ImgTgaSave(image.bits, nullptr, GR_FORMAT_ARGB8888, Coord2u(4, 2), 1, &file));
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], 32);
    EXPECT_EQ(file[17], 8);
    EXPECT_EQ(memcmp(file.Ptr() + file.Count() - 18, "TRUEVISION-XFILE.", 18), 0);
    memset(image.Level(), 9, 32);
    file.SetSize(0);
    ASSERT_TRUE(ImgTgaSave(image.bits, nullptr, GR_FORMAT_ARGB8888, Coord2u(4, 2), 1, &file));
    EXPECT_EQ(file[2], 10);
    EXPECT_EQ(file.Count(), 18u + 5 + 26);
}

namespace {

// A 2x2 true-colour 24-bit file with a 2-entry 16-bit colour map and a footer.
std::vector<uint8_t> MappedTrueColor() {
    std::vector<uint8_t> f(18, 0);
    f[1] = 1;
    f[2] = 2;
    f[5] = 2;
    f[7] = 16;
    f[12] = 2;
    f[14] = 2;
    f[16] = 24;
    f.insert(f.end(), {0xFF, 0x7F, 0x00, 0x80});  // map
    for (uint8_t i = 0; i < 12; ++i)
        f.push_back(i);
    f.insert(f.end(), 8, 0);
    // The lower-case signature still has to count as a footer, or the extension offset set at the
    // end of the test below would have no effect.
    const char sig[] = "truevision-xfile.";
    f.insert(f.end(), sig, sig + 18);
    return f;
}

}  // namespace

TEST(ImgTga, ColourMapOfTrueColourIsSkipped) {
    std::vector<uint8_t> f = MappedTrueColor();
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    ASSERT_TRUE(ImgTgaIdentify(f.data(), (unsigned)f.size(), &format, &dims, &levels));
    EXPECT_EQ(format, GR_FORMAT_RGB888);
    ImgTestImage loaded(format, dims);
    ASSERT_TRUE(ImgTgaLoad(f.data(), (unsigned)f.size(), format, dims, 1, loaded.bits, nullptr));
    // Bottom-up: the file's first row is the level's last.
    EXPECT_EQ(loaded.Level()[6], 0);
    EXPECT_EQ(loaded.Level()[0], 6);

    // An extension area inside the pixels: not recognised.
    f[f.size() - 26] = 20;
    // The offset 20 lies before the end of the pixel data: 18 header bytes, 4 map bytes and 12
    // pixel bytes end at 34.
    EXPECT_FALSE(ImgTgaIdentify(f.data(), (unsigned)f.size(), &format, &dims, &levels));
}

TEST(ImgTga, PaletteFromColourMap) {
    unsigned palette[256];
    const uint8_t map16[] = {0xFF, 0x7F, 0x1F, 0x80};
    // The map starts at entry 3, so entry 2 must come out as opaque black. With 16 bits the top
    // bit is alpha: 0x7FFF is transparent white and 0x801F opaque blue.
    ImgTgaReadPalette(palette, map16, 3, 2, 16);
    EXPECT_EQ(palette[2], 0xFF000000u);
    EXPECT_EQ(palette[3], 0x00FFFFFFu);
    EXPECT_EQ(palette[4], 0xFF0000FFu);
    // With 15 bits the top bit is ignored and the same 0x7FFF becomes opaque.
    ImgTgaReadPalette(palette, map16, 0, 2, 15);
    EXPECT_EQ(palette[0], 0xFFFFFFFFu);
}
