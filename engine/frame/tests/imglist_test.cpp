// Image lists: placement on pages, texture coordinates, index allocation,
// pages made by blits, copies and extraction, read back from the textures.
#include <gtest/gtest.h>

#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/frame/frmimglist.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexturei.h"

namespace {

// Checks image lists by the page and place they report for an index and by pixels read back from
// their textures. Pattern makes source textures whose pixel values spell out their own
// coordinates, so after a blit, copy or extraction Pixel shows which source pixel landed where.
// Misuse is checked with death tests that match the text of the failed assertion. Handles that a
// test receives for materials and extracted textures are closed before the list is.
const FrameImageLayer ARGB = {GR_FORMAT_ARGB8888, 0, 0};

// A modifiable texture whose pixel (x, y) is 0xFF000000 | seed << 16 | y << 8 | x.
HGrTexture Pattern(Coord2u dims, uint32_t seed) {
    void** bits = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    uint32_t* pixels = (uint32_t*)bits[0];
    for (unsigned y = 0; y < dims.y; ++y) {
        // Each coordinate has eight bits, so sides up to 256 stay unambiguous: with seed 3, pixel
        // (2, 9) is 0xFF030902.
        for (unsigned x = 0; x < dims.x; ++x)
            pixels[y * dims.x + x] = 0xFF000000 | seed << 16 | y << 8 | x;
    }
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, dims, 1, GR_TEXTURE_ENABLE_MODIFICATION);
    // The texture is made by now, so the buffer can go; it is this function's to free.
    GrImageFree(bits);
    return texture;
}

uint32_t Pixel(HGrTexture texture, unsigned x, unsigned y) {
    CIGrTexture2dData* data = IGrTexture2dFromHandle(texture);
    // Blits may still be waiting, and m_bits would show the state before them.
    data->ApplyPending();
    return ((const uint32_t*)data->m_bits[0])[y * data->m_dims.x + x];
}

void Close(HFrameImageList list) {
    HandleClose(HandleToRec(list));
}

}  // namespace

TEST(FrameImageList, AnArtFileIsCutIntoImagesInRows) {
    W9xInstall();  // the art file loads on the file workers
    // A 256 x 256 page holds 8 x 8 images of 32 x 32, so 70 images need two pages: indexes 0 to 63
    // and 64 to 69.
    HFrameImageList list = FrameImageListCreate(ARGB, {32, 32}, {256, 256}, L"no such art.tga", 70);
    Coord2u pos;
    // Index 9 is row 1, column 1 of page 0, hence (32, 32). Index 66 is the third image of page 1
    // (66 - 64 = 2), hence (64, 0).
    EXPECT_EQ(FrameImageListLocate(list, 9, &pos), 0u);
    EXPECT_EQ(pos.x, 32u);
    EXPECT_EQ(pos.y, 32u);
    EXPECT_EQ(FrameImageListLocate(list, 66, &pos), 1u);
    EXPECT_EQ(pos.x, 64u);
    EXPECT_EQ(pos.y, 0u);

    FrameVec2 texDims, texPos;
    HGrMaterial material = FrameImageListGetMaterial(list, 9, &texDims, &texPos);
    EXPECT_TRUE(material);
    // The coordinates run from the centre of the first texel to the centre of the last, which
    // keeps filtering from picking up a neighbouring image: the start is 32 + 0.5 and the extent
    // 32 - 1.
    EXPECT_FLOAT_EQ(texPos.x, 32.5f / 256);
    EXPECT_FLOAT_EQ(texPos.y, 32.5f / 256);
    EXPECT_FLOAT_EQ(texDims.x, 31.0f / 256);
    EXPECT_FLOAT_EQ(texDims.y, 31.0f / 256);
    HandleClose(HandleToRec(material));
    // Page 1 has no texture: no material.
    EXPECT_FALSE(FrameImageListGetMaterial(list, 66, &texDims, &texPos));
    EXPECT_EQ(FrameImageListGetDims(list).x, 32.0f);
    EXPECT_EQ(FrameImageListGetDims(nullptr).x, 0.0f);
    Close(list);
}

TEST(FrameImageList, AnEmptyListHasOneImagePerPage) {
    // A 20 x 20 image gets a 32 x 32 page to itself, so the page number equals the index and the
    // position is (0, 0).
    HFrameImageList list = FrameImageListCreateEmpty(ARGB, {20, 20});
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(FrameImageListAllocIndex(list), i);
    Coord2u pos;
    EXPECT_EQ(FrameImageListLocate(list, 3, &pos), 3u);
    EXPECT_EQ(pos.x, 0u);
    EXPECT_EQ(pos.y, 0u);
    FrameVec2 texDims, texPos;
    // The material itself is not checked, as nothing has been blitted to page 3; the coordinates
    // are filled in all the same.
    HandleCloseSafe(HandleToRec(FrameImageListGetMaterial(list, 3, &texDims, &texPos)));
    EXPECT_FLOAT_EQ(texDims.x, 19.0f / 32);
    EXPECT_FLOAT_EQ(texPos.x, 0.5f / 32);
    Close(list);
}

TEST(FrameImageList, FreedIndexesComeBackLastFreedFirst) {
    HFrameImageList list = FrameImageListCreateEmpty(ARGB, {8, 8});
    for (unsigned i = 0; i < 6; ++i)
        FrameImageListAllocIndex(list);
    FrameImageListFreeIndex(list, 2);
    FrameImageListFreeIndex(list, 5);
    // Indexes 0 to 5 were handed out and 2, then 5, given back. They return as 5, then 2, and with
    // none left over the list grows to 6.
    EXPECT_EQ(FrameImageListAllocIndex(list), 5u);
    EXPECT_EQ(FrameImageListAllocIndex(list), 2u);
    EXPECT_EQ(FrameImageListAllocIndex(list), 6u);
    Close(list);
}

TEST(FrameImageList, ImagesBeyondTheListOrFreedAreFatal) {
    HFrameImageList list = FrameImageListCreateEmpty(ARGB, {8, 8});
    FrameImageListAllocIndex(list);
    FrameImageListAllocIndex(list);
    Coord2u pos;
    // The statement dies in a child process, so the list here stays usable for the checks that
    // follow.
    EXPECT_DEATH(FrameImageListLocate(list, 2, &pos), "index < m_nextIndex");
    FrameImageListFreeIndex(list, 1);
    // Index 1 is below the limit of 2, so the range check passes and the search of the freed
    // indexes is what stops it.
    EXPECT_DEATH(FrameImageListLocate(list, 1, &pos), "index != \\*ptr");
    HFrameImageList other = FrameImageListCreateEmpty(ARGB, {16, 8});
    FrameImageListAllocIndex(other);
    EXPECT_DEATH(FrameImageListCopy(list, 0, other, 0, 1, 0), "m_imgDims == srcList.m_imgDims");
    Close(other);
    Close(list);
}

TEST(FrameImageList, ABlitMakesThePageAndItsMaterialAgain) {
    HFrameImageList list = FrameImageListCreateEmpty(ARGB, {16, 16});
    FrameImageListAppend(list, {GR_FORMAT_ARGB8888, 1, 0});
    HGrTexture source = Pattern({32, 32}, 7);
    const unsigned index = FrameImageListAddImage(list, source, {4, 8}, 0);
    FrameVec2 texDims, texPos;
    HGrMaterial first = FrameImageListGetMaterial(list, index, &texDims, &texPos);
    ASSERT_TRUE(first);
    // The second layer's page is made by its first blit, and with it a new material.
    FrameImageListSetImage(list, index, source, {0, 0}, FRAME_IMAGE_LAYER1);
    HGrMaterial second = FrameImageListGetMaterial(list, index, &texDims, &texPos);
    ASSERT_TRUE(second);
    // Each call gives a handle to be closed, so the objects behind the handles are compared, not
    // the handles.
    EXPECT_NE(HandleGetObject(HandleToRec(first), HANDLE_KEY_GRMATERIAL),
              HandleGetObject(HandleToRec(second), HANDLE_KEY_GRMATERIAL));
    HGrMaterial again = FrameImageListGetMaterial(list, index, &texDims, &texPos);
    EXPECT_EQ(HandleGetObject(HandleToRec(again), HANDLE_KEY_GRMATERIAL),
              HandleGetObject(HandleToRec(second), HANDLE_KEY_GRMATERIAL));
    for (HGrMaterial m : {first, second, again})
        HandleClose(HandleToRec(m));

    // Extracted: the image at the upper-left corner of a texture of its own.
    HGrTexture image = FrameImageListGetTexture(list, index, &texDims, &texPos);
    EXPECT_EQ(IGrTexture2dFromHandle(image)->m_dims.x, 16u);
    EXPECT_EQ(Pixel(image, 0, 0), 0xFF070000u);  // layer 1 (from 0, 0) over layer 0 (from 4, 8)
    // Layer 0 alone would give 0xFF071713 here, from source pixel (19, 23); 0xFF070F0F is layer
    // 1's pixel (15, 15).
    EXPECT_EQ(Pixel(image, 15, 15), 0xFF070F0Fu);
    EXPECT_FLOAT_EQ(texPos.x, 0.5f / 16);
    EXPECT_FLOAT_EQ(texDims.y, 15.0f / 16);
    HandleClose(HandleToRec(image));
    HandleClose(HandleToRec(source));
    Close(list);
}

TEST(FrameImageList, CopiesAndOffsetBlitsLandInTheImagesPlace) {
    HFrameImageList src = FrameImageListCreateEmpty(ARGB, {8, 8});
    HFrameImageList dst = FrameImageListCreateEmpty(ARGB, {8, 8});
    HGrTexture source = Pattern({16, 16}, 3);
    FrameImageListAddImage(src, source, {8, 0}, 0);
    FrameImageListAddImage(src, source, {0, 8}, 0);
    // The copy writes to indexes 0 and 1 of dst, which must have been allocated before it.
    FrameImageListAllocIndex(dst);
    FrameImageListAllocIndex(dst);
    FrameImageListCopy(dst, 0, src, 0, 2, 0);
    FrameVec2 texDims, texPos;
    HGrTexture image = FrameImageListGetTexture(dst, 1, &texDims, &texPos);
    // Image 1 was taken from (0, 8), so its pixel (2, 1) is source pixel (2, 9).
    EXPECT_EQ(Pixel(image, 2, 1), 0xFF030902u);
    HandleClose(HandleToRec(image));

    // A region blitted at an offset inside the image.
    FrameImageListBlit(dst, 0, {4, 4}, source, {0, 0, 4, 4}, 0);
    image = FrameImageListGetTexture(dst, 0, &texDims, &texPos);
    EXPECT_EQ(Pixel(image, 0, 0), 0xFF030008u);  // copied from src image 0
    // Pixel (5, 6) less the offset (4, 4) is source pixel (1, 2).
    EXPECT_EQ(Pixel(image, 5, 6), 0xFF030201u);  // the blit
    HandleClose(HandleToRec(image));
    HandleClose(HandleToRec(source));
    Close(src);
    Close(dst);
}

// The page comes back as the list keeps it, with the image's place on it.
TEST(FrameImageList, AnImageIsFoundOnItsPage) {
    W9xInstall();
    HFrameImageList list = FrameImageListCreate(ARGB, {32, 32}, {256, 256}, L"no such art.tga", 70);
    FrameVec2 texDims, texPos;
    HGrTexture page = FrameImageListGetImage(list, 9, &texDims, &texPos);
    EXPECT_TRUE(page);
    EXPECT_FLOAT_EQ(texPos.x, 32.5f / 256);
    EXPECT_FLOAT_EQ(texDims.y, 31.0f / 256);
    EXPECT_FALSE(FrameImageListGetImage(list, 66, &texDims, &texPos));  // no page yet
    EXPECT_DEATH(FrameImageListGetImage(list, 9, nullptr, &texPos), "texDims");
    // The 70 images are 0 to 69, so 70 is the first index out of range.
    EXPECT_DEATH(FrameImageListGetImage(list, 70, &texDims, &texPos), "index < m_nextIndex");
    Close(list);
}
