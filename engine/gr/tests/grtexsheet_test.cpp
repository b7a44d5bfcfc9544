// Texture sheets: the packer's rectangles, giving them back, and the
// references that share the sheet's texture.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/grrectsheet.h"
#include "engine/gr/grtexsheet.h"
#include "engine/gr/grtexturei.h"

namespace {

using Rect = std::vector<uint32_t>;

CIGrTexture2dData* SheetData(HGrTexture texture) {
    return IGrTexture2dFromHandle(texture);
}

// Puts the corners in a vector so that a failed comparison prints all four. x1 and y1 are
// exclusive: a 64 x 64 node at the origin reads 0, 0, 64, 64.
Rect Of(const CIGrRectangleSheet::Node* node) {
    return {node->x0, node->y0, node->x1, node->y1};
}

}  // namespace

TEST(GrRectSheet, SplitsAsTheTreeSays) {
    CIGrRectangleSheet sheet(256, 256);
    // Two splits make room for this. The root is first cut by height into a 256 x 64 strip and the
    // 192 rows below, then the strip is cut by width into the 64 x 64 node and the rest.
    const CIGrRectangleSheet::Node* node = sheet.Insert(64, 64, sheet.Root(), false);
    ASSERT_TRUE(node);
    EXPECT_EQ(Of(node), (Rect{0, 0, 64, 64}));
    const CIGrRectangleSheet::Node* root = sheet.Root();
    EXPECT_EQ(Of(root->child[0]), (Rect{0, 0, 256, 64}));
    EXPECT_EQ(Of(root->child[1]), (Rect{0, 64, 256, 256}));
    EXPECT_EQ(Of(root->child[0]->child[0]), (Rect{0, 0, 64, 64}));
    EXPECT_EQ(Of(root->child[0]->child[1]), (Rect{64, 0, 256, 64}));

    CIGrRectangleSheet wide(256, 256);
    // The full width is asked for, so the first cut already fits exactly and no second one is
    // made. The area below stays a leaf.
    node = wide.Insert(256, 64, wide.Root(), false);
    EXPECT_EQ(Of(node), (Rect{0, 0, 256, 64}));
    EXPECT_EQ(Of(wide.Root()->child[1]), (Rect{0, 64, 256, 256}));
    EXPECT_FALSE(wide.Root()->child[1]->child[0]);
}

TEST(GrTextureSheet, RectanglesComeBackAndMerge) {
    HGrTextureSheet sheet = GrTextureSheetCreate(Coord2u(256, 256));
    std::vector<HGrTexture> rects;
    uint32_t rect[4];
    // Sixteen tiles of 64 x 64 cover 256 x 256 exactly, leaving no room even for 4 x 4.
    for (unsigned i = 0; i < 16; ++i) {
        HGrTexture t = GrTextureSheetAlloc(sheet, Coord2u(64, 64), rect);
        ASSERT_TRUE(t) << i;
        rects.push_back(t);
    }
    EXPECT_EQ(GrTextureSheetIsFull(sheet), 1u);
    EXPECT_FALSE(GrTextureSheetAlloc(sheet, Coord2u(4, 4), rect));
    // Every rectangle shares the sheet's texture.
    HGrTexture whole = GrTextureSheetGetTexture(sheet);
    EXPECT_EQ(IGrTextureFromHandle(whole), IGrTextureFromHandle(rects[5]));
    // Checks that these bits are all set and lets others be set too.
    EXPECT_EQ(SheetData(whole)->GetFlags() & 0x10110u, 0x10110u);

    for (HGrTexture t : rects)
        HandleClose(HandleToRec(t));
    EXPECT_EQ(GrTextureSheetIsFull(sheet), 0u);
    // One rectangle of the whole size fits only if the sixteen freed tiles have merged back into a
    // single free area.
    HGrTexture all = GrTextureSheetAlloc(sheet, Coord2u(256, 256), rect);
    ASSERT_TRUE(all);
    EXPECT_EQ((Rect{rect[0], rect[1], rect[2], rect[3]}), (Rect{0, 0, 256, 256}));
    HandleClose(HandleToRec(all));
    HandleClose(HandleToRec(sheet));
    // The texture outlives the sheet while a reference owns it.
    EXPECT_TRUE(IGrTextureFromHandle(whole));
    HandleClose(HandleToRec(whole));
}

// A quarter of the area free does not mean a hole of that shape.
TEST(GrTextureSheet, CanFitTriesTheShape) {
    HGrTextureSheet sheet = GrTextureSheetCreate(Coord2u(256, 256));
    uint32_t rect[4];
    std::vector<HGrTexture> rects;
    // A checkerboard of 64 x 64 tiles: half the area free, no 128 x 128 hole.
    std::vector<HGrTexture> odd;
    // A tile's parity is the sum of its column and row: the one at (64, 0) gives 1 and goes to
    // odd, the one at (64, 64) gives 2 and is kept.
    for (unsigned i = 0; i < 16; ++i) {
        HGrTexture tile = GrTextureSheetAlloc(sheet, Coord2u(64, 64), rect);
        ASSERT_TRUE(tile);
        ((rect[0] / 64 + rect[1] / 64) % 2 ? odd : rects).push_back(tile);
    }
    for (HGrTexture t : odd)
        HandleClose(HandleToRec(t));
    ASSERT_EQ(rects.size(), 8u);
    // Eight free tiles make 32768 texels, twice what 128 x 128 needs, yet no two of them share an
    // edge.
    EXPECT_EQ(GrTextureSheetCanFit(sheet, Coord2u(128, 128)), 0u);
    EXPECT_FALSE(GrTextureSheetAlloc(sheet, Coord2u(128, 128), rect));
    EXPECT_EQ(GrTextureSheetCanFit(sheet, Coord2u(64, 64)), 1u);
    EXPECT_EQ(GrTextureSheetCanFit(sheet, Coord2u(256, 256)), 0u);
    for (HGrTexture t : rects)
        HandleClose(HandleToRec(t));
    EXPECT_EQ(GrTextureSheetCanFit(sheet, Coord2u(256, 256)), 1u);
    HandleClose(HandleToRec(sheet));
}

TEST(GrTextureSheet, ImagesAreCopiedIntoTheirRectangles) {
    CIGrTextureSheet* sheet = IGrTextureSheetCreate(Coord2u(16, 16), GR_FORMAT_ARGB8888, GR_TEXTURE_NO_MIPMAPS);
    void** bits = GrImageAlloc(GR_FORMAT_ARGB8888, Coord2u(8, 8), 1, nullptr);
    // Each texel carries its own index, so a misplaced one shows up in the comparison.
    for (unsigned i = 0; i < 64; ++i)
        ((uint32_t*)bits[0])[i] = 0xFF000000u | i;
    uint32_t first[4], second[4];
    // The image has eight rows but the rectangle takes four, so only the upper half is copied.
    CIGrTextureRef* a = IGrTextureSheetAllocBits(sheet, Coord2u(8, 4), bits, GR_FORMAT_ARGB8888, Coord2u(8, 8), 1, first);
    CIGrTextureRef* b = IGrTextureSheetAllocBits(sheet, Coord2u(8, 4), bits, GR_FORMAT_ARGB8888, Coord2u(8, 8), 1, second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ((Rect{first[0], first[1], first[2], first[3]}), (Rect{0, 0, 8, 4}));
    EXPECT_EQ((Rect{second[0], second[1], second[2], second[3]}), (Rect{8, 0, 16, 4}));
    const CIGrTexture2dData* texture = static_cast<CIGrTexture2dData*>(a->m_texture);
    const uint32_t* texels = (const uint32_t*)texture->m_bits[0];
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 8; ++x) {
            // The sheet is 16 texels wide. For x = 3, y = 2 the first copy is at 2 * 16 + 3 = 35
            // and the second 8 further on, at 43; both hold index 2 * 8 + 3 = 19.
            EXPECT_EQ(texels[y * 16 + x], 0xFF000000u | (y * 8 + x));
            EXPECT_EQ(texels[y * 16 + 8 + x], 0xFF000000u | (y * 8 + x));
        }
    }
    GrImageFree(bits);
    IGrTextureSheetDestroy(sheet);  // the references stay valid
    // These are references rather than handles, so they are given back with Release().
    a->Release();
    b->Release();
}
