// Image lists: equal-size images packed into texture pages and named by index,
// cut from one art file or filled by blitting textures in. Up to two layers of
// pages share the images' places; the UI draws an image with the material of
// its page and the image's texture coordinates. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"

HANDLE_DECLARE(HFrameImageList);

// A layer's pages: their pixel format, texture operation and layer flags.
struct FrameImageLayer {
    EGrFormat format;
    int texOp;
    uint32_t layerFlags;  // 0x180 is added
};

// Blit flags of a list: FRAME_IMAGE_BLEND blends into the image, and
// FRAME_IMAGE_LAYER1 writes the second layer.
const unsigned FRAME_IMAGE_BLEND = 0x1;
const unsigned FRAME_IMAGE_LAYER1 = 0x2;

// The art file's pages are artDims; imageCount of its images are in use.
HFrameImageList FrameImageListCreate(const FrameImageLayer& layer, Coord2u imgDims, Coord2u artDims,
                                     const wchar_t artFilename[], unsigned imageCount);
// One image per page, a power of two no smaller than the image and at most 512.
HFrameImageList FrameImageListCreateEmpty(const FrameImageLayer& layer, Coord2u imgDims);
void FrameImageListAppend(HFrameImageList imgList, const FrameImageLayer& layer);  // the second layer
void FrameImageListSetMaterialParams(HFrameImageList imgList, uint32_t extraFlags, unsigned sortGroup);

// The most recently freed index first, else a new one.
unsigned FrameImageListAllocIndex(HFrameImageList imgList);
void FrameImageListFreeIndex(HFrameImageList imgList, unsigned index);

// The source region is written into the image's place at offset; the page is
// made when it does not exist yet.
void FrameImageListBlit(HFrameImageList imgList, unsigned index, Coord2u offset, HGrTexture source,
                        const ImgBltRect& sourceRect, unsigned flags);
unsigned FrameImageListAddImage(HFrameImageList imgList, HGrTexture source, Coord2u sourcePos, unsigned flags);
void FrameImageListSetImage(HFrameImageList imgList, unsigned index, HGrTexture source, Coord2u sourcePos,
                            unsigned flags);
// Lists of the same image size only; the source's first layer.
void FrameImageListCopy(HFrameImageList dstList, unsigned dstIndex, HFrameImageList srcList, unsigned srcIndex,
                        unsigned count, unsigned flags);

// A new reference to the material of the image's page (null while no layer
// has that page), with the image inset by half a texel.
HGrMaterial FrameImageListGetMaterial(HFrameImageList imgList, unsigned index, FrameVec2* texDims, FrameVec2* texPos);
// The first layer's page that holds the image (null while it is not made),
// and the image's place on it. The list keeps the page: duplicate it to keep it.
HGrTexture FrameImageListGetImage(HFrameImageList imgList, unsigned index, FrameVec2* texDims, FrameVec2* texPos);
// A new ARGB texture of power-of-two sides that holds the one image.
HGrTexture FrameImageListGetTexture(HFrameImageList imgList, unsigned index, FrameVec2* texDims, FrameVec2* texPos);
FrameVec2 FrameImageListGetDims(HFrameImageList imgList);  // 0 x 0 for a null list
// The page of an image and its place on it, in pixels from the upper-left corner.
unsigned FrameImageListLocate(HFrameImageList imgList, unsigned index, Coord2u* pos);
