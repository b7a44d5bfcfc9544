// Text models on a real Direct3D 9 device, read back: the glyphs of shared
// glyph sheets land inside the text's box and nowhere else.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/dx9/tests/dx9testdevice.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"

TEST(FontReadBack, TextFromSharedGlyphSheets) {
    HGrDevice dev = Dx9TestOpenDevice(160, 120);
    ASSERT_TRUE(dev);
    ASSERT_EQ(GrDeviceValidate(dev), 1u);
    const HGrFont font = GrFontCreateBuiltin();
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // With this projection one world unit is one pixel, so the text origins and the measured width
    // can be compared with pixel columns as they are.
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{0, 0, 160, 120}, 1);
    const float origin[3] = {10, 50, 0.5f}, clip[4] = {0, 0, 160, 120};
    float width = 0;
    GrFontMeasureText(font, L"Hi", 2, 1e6f, 21, 0, nullptr, &width);
    // Two models of one sheet, the second further right.
    const HGrModel first = GrFontBuildModel(font, L"Hi", 2, 21, origin, clip, 0xFFFFFFFF, 0);
    // The origins differ by 70 whole pixels, so both texts meet the pixel grid in the same way; a
    // fractional step could light other edge pixels and upset the equal counts checked below.
    const float origin2[3] = {80, 50, 0.5f};
    const HGrModel second = GrFontBuildModel(font, L"Hi", 2, 21, origin2, clip, 0xFFFFFFFF, 0);
    const HGrModel models[2] = {first, second};
    for (HGrModel model : models) {
        GrModelSetCamera(model);
        GrModelSetWorldTransform(model, 0);
    }
    const uint32_t black = 0xFF000000;
    GrDeviceClear(dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &black);
    GrDeviceRender(dev, 2, models, 0);
    GrDeviceFlush(dev);
    std::vector<uint32_t> pixels(160 * 120);
    const unsigned size[2] = {160, 120};
    ASSERT_EQ(GrDeviceCapture(dev, GR_FORMAT_ARGB8888, size, pixels.data()), 1u);
    GrDeviceEndFrame(dev);
    unsigned lit[2] = {};
    for (unsigned y = 0; y < 120; ++y) {
        for (unsigned x = 0; x < 160; ++x) {
            // The mask drops alpha. White text on black gives grey pixels, so the cut lies at
            // level 64 of 255 and faint glyph edges are not counted.
            if ((pixels[y * 160 + x] & 0xFFFFFF) < 0x404040)
                continue;
            const unsigned box = x < 80 ? 0 : 1;
            const float left = box ? 80.0f : 10.0f;
            // Rows 49 to 70 hold the 21-row box counted from either end of the picture: 50 to 70
            // upward, or 120 - 71 = 49 to 69 downward. With a width of about 12 the first box ends
            // near column 24, so a stray pixel between the two texts fails here.
            EXPECT_TRUE(x + 1 >= left && x <= left + width + 2 && y >= 49 && y < 71) << x << "," << y;
            ++lit[box];
        }
    }
    EXPECT_GT(lit[0], 20u);
    EXPECT_EQ(lit[0], lit[1]);  // the same glyphs from the same sheet
    GrDeviceFlush(dev);
    GrModelClose(first);
    GrModelClose(second);
    HandleClose(HandleToRec(font));
    FontRampPurge(true);
    Dx9TestCloseDevice(&dev);
}
