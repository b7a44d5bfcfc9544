#include "engine/gr/img/imgpal.h"

#include <gtest/gtest.h>

#include "base/os/win32/core/exeheap.h"
#include "engine/gr/img/imgprec.h"

namespace {

// The ARGB 8888 colour an RGB 565 code widens to.
unsigned Widen565(unsigned code) {
    return 0xFF000000 | g_imgPrecTable[IMG_PREC_UP_8_5 + (code >> 11)] << 16 |
           g_imgPrecTable[IMG_PREC_UP_8_6 + ((code >> 5) & 0x3F)] << 8 |
           g_imgPrecTable[IMG_PREC_UP_8_5 + (code & 0x1F)];
}

struct InversePalette {
    uint8_t* table;
    explicit InversePalette(const unsigned palette[]) : table(ImgPalCreateInverse(palette)) {}
    ~InversePalette() { ImgPalFreeInverse(table); }
    uint8_t operator[](unsigned code) const { return table[code]; }
};

}  // namespace

TEST(ImgPal, InverseOfGreys) {
    unsigned palette[256];
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | i * 0x010101;
    InversePalette inverse(palette);
    EXPECT_EQ(ExeHeapSize(inverse.table), IMG_INVERSE_BYTES);
    EXPECT_EQ(inverse[0xFFFF], 255);
    EXPECT_EQ(inverse[0], 0);
    EXPECT_EQ(inverse[IMG_INVERSE_TRANSPARENT], 0);  // all equally opaque: the lowest index
    // Mid grey 0x8410 widens to (132, 130, 132): nearest is 131.
    EXPECT_EQ(inverse[0x8410], 131);
    // Pure red lies far outside the greys: its cell was filled with the grey
    // nearest the cell's centre (240, 16, 16), not the grey nearest red (85).
    EXPECT_EQ(inverse[0xF800], 91);
}

TEST(ImgPal, OnlyOpaqueEntriesAreChosen) {
    unsigned palette[256];
    palette[0] = 0xFF000000;
    for (unsigned i = 1; i < 256; ++i)
        palette[i] = 0x7FFFFFFF - (i << 24 & 0x0F000000);  // translucent whites, alpha 0x70..0x7F
    {
        InversePalette inverse(palette);
        for (unsigned code = 0; code < IMG_INVERSE_TRANSPARENT; ++code)
            ASSERT_EQ(inverse[code], 0) << code;
        EXPECT_EQ(inverse[IMG_INVERSE_TRANSPARENT], 15);  // alpha 0x70, lowest such index
    }
    // Alpha 128 counts as opaque.
    palette[5] = 0x80FFFFFF;
    InversePalette inverse(palette);
    EXPECT_EQ(inverse[0xFFFF], 5);
    EXPECT_EQ(inverse[0], 0);
}

TEST(ImgPal, ExactColoursMapToTheirEntry) {
    unsigned palette[256];
    unsigned codes[256];
    unsigned seed = 12345;
    for (unsigned i = 0; i < 256; ++i) {
        seed = seed * 1664525 + 1013904223;
        codes[i] = seed >> 16;
        palette[i] = Widen565(codes[i]);
    }
    codes[200] = codes[100];  // a duplicate: the lower index wins
    palette[200] = palette[100];
    InversePalette inverse(palette);
    for (unsigned i = 0; i < 256; ++i) {
        unsigned first = 0;
        while (palette[first] != palette[i])
            ++first;
        EXPECT_EQ(inverse[codes[i]], first) << i;
    }
    EXPECT_EQ(inverse[codes[200]], 100);
}

TEST(ImgPal, NoOpaqueEntryMapsToMostTransparent) {
    unsigned palette[256];
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = (0x7F - (i % 100)) << 24 | i;
    InversePalette inverse(palette);
    EXPECT_EQ(inverse[IMG_INVERSE_TRANSPARENT], 99);
    for (unsigned code = 0; code < IMG_INVERSE_TRANSPARENT; code += 97)
        EXPECT_EQ(inverse[code], 99) << code;
}

TEST(ImgPal, HasAlpha) {
    unsigned palette[256];
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | i;
    EXPECT_FALSE(ImgPalHasAlpha(palette));
    palette[255] = 0xFE0000FF;
    EXPECT_TRUE(ImgPalHasAlpha(palette));
    palette[255] = 0x000000FF;
    EXPECT_TRUE(ImgPalHasAlpha(palette));
}

TEST(ImgPalDeath, FreeNull) {
    EXPECT_EXIT(ImgPalFreeInverse(nullptr), testing::ExitedWithCode(1), "inverse");
}
