// Image lists: placement of images on pages, pages made on demand, page
// materials made on first use, and images blitted in and extracted.
#include "engine/frame/frmimglist.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"

namespace {

// An image index is split by division into a page number and a cell on that page, with the same
// grid for both layers. Blits create missing pages, and drawing builds one material per page from
// the layers that have that page. Creating a page discards that page's cached material, so the
// next draw picks up the new layer. Indexes come from a stack of freed ones or a rising counter,
// and must be allocated before they are blitted, drawn or freed. The list lives behind a handle,
// and its destructor releases its pages and cached materials.
const unsigned LAYERS = 2;
const unsigned GROWTH = 64;
const uint32_t LAYER_FLAGS_ADDED = 0x180;
// Used for each texture made here: the art page, blank pages and single-image copies.
const uint32_t TEXTURE_FLAGS = GR_TEXTURE_NO_LOD_REDUCTION | GR_TEXTURE_NO_MIPMAPS | GR_TEXTURE_ENABLE_MODIFICATION;
const uint32_t MATERIAL_FLAGS = 0x3E0;
// The limit is itself a power of two, so rounding an allowed size up cannot exceed it.
const unsigned EMPTY_PAGE_LIMIT = 512;
const char TYPE_NAME[] = "HFrameImageList";

// 100 gives 128, 128 stays 128, and 0 gives 1. The value must not exceed 0x80000000, or the shift
// would reach 0 and the loop would not end.
unsigned PowerOfTwoAtLeast(unsigned value) {
    unsigned p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

class FrameImageList : public CHandleObject {
public:
    FrameImageList(const FrameImageLayer& layer, Coord2u imgDims, Coord2u pageDims)
        : m_imgDims(imgDims), m_pageDims(pageDims) {
        AddLayer(layer);
        for (TArray<HGrTexture>& pages : m_pages)
            pages = TArray<HGrTexture>(GROWTH);
    }
    // Slots of pages that were never made, or whose material was discarded, are null, so the
    // closing must tolerate null.
    ~FrameImageList() override {
        for (TArray<HGrTexture>& pages : m_pages) {
            for (HGrTexture page : pages)
                HandleCloseSafe(HandleToRec(page));
        }
        for (HGrMaterial material : m_materials)
            HandleCloseSafe(HandleToRec(material));
    }

    // The order of the calls fixes the layer number: the constructor adds layer 0, and one more
    // call adds the layer that FRAME_IMAGE_LAYER1 selects.
    void AddLayer(const FrameImageLayer& layer) {
        ASSERT(m_layerCount < LAYERS);
        m_layers[m_layerCount++] = {layer.format, layer.texOp, layer.layerFlags | LAYER_FLAGS_ADDED};
    }

    // Catches indexes that were never handed out and ones already freed. It walks the whole free
    // list, so its cost grows with the number of freed images.
    void Validate(unsigned index) const {
        ASSERT_TEXT(index < m_nextIndex, "index < m_nextIndex");
        for (const unsigned* ptr = m_free.begin(); ptr != m_free.end(); ++ptr)
            ASSERT_TEXT(index != *ptr, "index != *ptr");
    }

    // Images run left to right, then down. A 256 x 128 page of 64 x 64 images has 4 columns and 2
    // rows: index 13 is page 1, cell 5, at (64, 64). A page must hold at least one image, or the
    // division would be by zero; both create functions ensure that.
    unsigned Locate(unsigned index, Coord2u* pos) const {
        ASSERT(pos);
        const unsigned cols = m_pageDims.x / m_imgDims.x, rows = m_pageDims.y / m_imgDims.y;
        const unsigned perPage = cols * rows, inPage = index % perPage;
        *pos = Coord2u(inPage % cols * m_imgDims.x, inPage / cols * m_imgDims.y);
        ASSERT_TEXT(pos->x < m_pageDims.x, "pos->x < m_pageDims.x");
        ASSERT_TEXT(pos->y < m_pageDims.y, "pos->y < m_pageDims.y");
        return index / perPage;
    }

    // Only looks: a page past the end of the array and one not made yet both give null.
    HGrTexture Page(unsigned layer, unsigned page) const {
        const TArray<HGrTexture>& pages = m_pages[layer];
        return page < pages.Count() ? pages[page] : nullptr;
    }

    // The page of the image in a layer, made empty when it is missing; the
    // page's material is made again at its next use.
    HGrTexture PageTexture(unsigned index, unsigned layer, Coord2u* pos) {
        ASSERT(layer < m_layerCount);
        const unsigned page = Locate(index, pos);
        TArray<HGrTexture>& pages = m_pages[layer];
        // The test below relies on new slots reading as null.
        pages.EnsureIndex(page, true);
        if (!pages[page]) {
            pages[page] = GrTextureCreateEmpty(m_layers[layer].format, m_pageDims, 0, TEXTURE_FLAGS);
            // A cached material contains only the layers that existed when it was made. If page 0
            // was drawn with layer 0 alone, the first blit to layer 1 must discard it, or the new
            // layer would not show.
            if (page < m_materials.Count()) {
                HandleCloseSafe(HandleToRec(m_materials[page]));
                m_materials[page] = nullptr;
            }
        }
        return pages[page];
    }

    HGrMaterial Material(unsigned page) {
        m_materials.EnsureIndex(page, true);
        if (!m_materials[page]) {
            HGrTexture textures[LAYERS];
            int texOps[LAYERS];
            uint32_t layerFlags[LAYERS];
            unsigned count = 0;
            for (unsigned layer = 0; layer < m_layerCount; ++layer) {
                // Layers without this page are skipped and the arrays stay packed: if only layer 1
                // has the page, its texture goes in slot 0.
                if (HGrTexture texture = Page(layer, page)) {
                    textures[count] = texture;
                    texOps[count] = m_layers[layer].texOp;
                    layerFlags[count++] = m_layers[layer].layerFlags;
                }
            }
            // The slot stays null, so a later call tries again once a blit has made the page.
            if (!count)
                return nullptr;
            m_materials[page] = GrMaterialCreate(count, textures, texOps, layerFlags, nullptr, nullptr,
                                                 MATERIAL_FLAGS | m_extraFlags, m_sortGroup);
        }
        // The caller gets a reference of its own to close, while the cached one stays with the
        // list.
        return HandleFromRec<HGrMaterial>(HandleDuplicate(HandleToRec(m_materials[page])));
    }

    struct Layer {
        EGrFormat format;
        int texOp;
        uint32_t layerFlags;
    };
    unsigned m_layerCount = 0;
    Layer m_layers[LAYERS] = {};
    // By layer, then by page number; the two layers may have different pages filled in.
    TArray<HGrTexture> m_pages[LAYERS];
    // One per page number, shared by the layers; null until first use and again after a page is
    // added.
    TArray<HGrMaterial> m_materials{GROWTH};
    Coord2u m_imgDims;
    Coord2u m_pageDims;
    // One past the highest index handed out. It does not go down when images are freed.
    unsigned m_nextIndex = 0;
    TArray<unsigned> m_free{GROWTH};
    uint32_t m_extraFlags = 0;
    unsigned m_sortGroup = 0;
};

HFrameImageList Wrap(FrameImageList* list) {
    return HandleFromRec<HFrameImageList>(HandleCreate(list, TYPE_NAME, 0, nullptr, nullptr));
}

// The cast is unchecked, so the handle must be one that Wrap made.
FrameImageList* ListOf(HFrameImageList imgList) {
    ASSERT(imgList);
    CHandleObject* ptr = HandleGetObject(HandleToRec(imgList), 0);
    ASSERT(ptr);
    return static_cast<FrameImageList*>(ptr);
}

unsigned LayerOf(unsigned flags) {
    return (flags & FRAME_IMAGE_LAYER1) ? 1 : 0;
}

// The index must have been validated by the caller. The offset plus the size of the region has to
// stay within the image, or the neighbouring images on the page are overwritten. Only the blend
// bit is passed on; the layer bit is used up in choosing the page.
void BlitInto(FrameImageList* list, unsigned index, Coord2u offset, HGrTexture source, const ImgBltRect& rect,
              unsigned flags) {
    Coord2u pos;
    HGrTexture page = list->PageTexture(index, LayerOf(flags), &pos);
    GrTextureBlt(page, Coord2u(pos.x + offset.x, pos.y + offset.y), source, rect, 0, flags & FRAME_IMAGE_BLEND);
}

// The image inset by half a texel on each side of a texture of the given size.
void TexCoords(Coord2u imgDims, Coord2u pos, Coord2u texture, FrameVec2* texDims, FrameVec2* texPos) {
    // A 64-pixel image at 64 in a 256-pixel texture gets position 64.5/256 and size 63/256, so it
    // spans 64.5 to 127.5. Those are the centres of its outer texels, which keeps filtering from
    // mixing in the neighbours.
    ASSERT(texDims);
    ASSERT(texPos);
    *texDims = {(float)(imgDims.x - 1) / (float)texture.x, (float)(imgDims.y - 1) / (float)texture.y};
    *texPos = {((float)pos.x + 0.5f) / (float)texture.x, ((float)pos.y + 0.5f) / (float)texture.y};
}

}  // namespace

// Positions and texture coordinates are worked out from artDims, not from the size of the loaded
// file, so the two must agree.
HFrameImageList FrameImageListCreate(const FrameImageLayer& layer, Coord2u imgDims, Coord2u artDims,
                                     const wchar_t artFilename[], unsigned imageCount) {
    ASSERT(artFilename);
    ASSERT(imgDims.x);
    ASSERT(imgDims.y);
    ASSERT(artDims.x >= imgDims.x);
    ASSERT(artDims.y >= imgDims.y);
    FrameImageList* list = new FrameImageList(layer, imgDims, artDims);
    list->m_pages[0].Add(GrTextureCreateFromFile(artFilename, TEXTURE_FLAGS));
    // The art's images count as allocated from the start. With 8 to a page and a count of 6, the
    // next new indexes are 6 and 7 on the art page, and 8 opens a blank page 1.
    list->m_nextIndex = imageCount;
    return Wrap(list);
}

// A page side is less than twice the image side, as with 100 on 128, so one image fits and the
// index equals the page number. No texture is made until the first blit.
HFrameImageList FrameImageListCreateEmpty(const FrameImageLayer& layer, Coord2u imgDims) {
    ASSERT(imgDims.x && imgDims.x <= EMPTY_PAGE_LIMIT);
    ASSERT(imgDims.y && imgDims.y <= EMPTY_PAGE_LIMIT);
    const Coord2u pageDims(PowerOfTwoAtLeast(imgDims.x), PowerOfTwoAtLeast(imgDims.y));
    return Wrap(new FrameImageList(layer, imgDims, pageDims));
}

void FrameImageListAppend(HFrameImageList imgList, const FrameImageLayer& layer) {
    ListOf(imgList)->AddLayer(layer);
}

// Takes effect for materials made afterwards; those already cached keep their old parameters.
void FrameImageListSetMaterialParams(HFrameImageList imgList, uint32_t extraFlags, unsigned sortGroup) {
    FrameImageList* list = ListOf(imgList);
    list->m_extraFlags = extraFlags;
    list->m_sortGroup = sortGroup;
}

// Nothing is drawn or cleared here: a reused index still shows its old pixels until it is blitted,
// and a new one may lie on a page that does not exist yet.
unsigned FrameImageListAllocIndex(HFrameImageList imgList) {
    FrameImageList* list = ListOf(imgList);
    if (list->m_free.Count()) {
        const unsigned index = *list->m_free.Top();
        list->m_free.SetCount(list->m_free.Count() - 1);
        return index;
    }
    return list->m_nextIndex++;
}

void FrameImageListFreeIndex(HFrameImageList imgList, unsigned index) {
    FrameImageList* list = ListOf(imgList);
    // Has to come before the add: an index freed twice would later be handed to two owners.
    list->Validate(index);
    list->m_free.Add(index);
}

void FrameImageListBlit(HFrameImageList imgList, unsigned index, Coord2u offset, HGrTexture source,
                        const ImgBltRect& sourceRect, unsigned flags) {
    FrameImageList* list = ListOf(imgList);
    list->Validate(index);
    BlitInto(list, index, offset, source, sourceRect, flags);
}

// The region takes its size from the list, with the right and bottom edges exclusive.
void FrameImageListSetImage(HFrameImageList imgList, unsigned index, HGrTexture source, Coord2u sourcePos,
                            unsigned flags) {
    const Coord2u dims = ListOf(imgList)->m_imgDims;
    const ImgBltRect rect = {sourcePos.x, sourcePos.y, sourcePos.x + dims.x, sourcePos.y + dims.y};
    FrameImageListBlit(imgList, index, Coord2u(0, 0), source, rect, flags);
}

unsigned FrameImageListAddImage(HFrameImageList imgList, HGrTexture source, Coord2u sourcePos, unsigned flags) {
    const unsigned index = FrameImageListAllocIndex(imgList);
    FrameImageListSetImage(imgList, index, source, sourcePos, flags);
    return index;
}

// The destination indexes must already be allocated; copying does not reserve them. The flags
// choose the destination layer.
void FrameImageListCopy(HFrameImageList dstList, unsigned dstIndex, HFrameImageList srcList, unsigned srcIndex,
                        unsigned count, unsigned flags) {
    ASSERT(dstList);
    ASSERT(srcList);
    FrameImageList* dst = ListOf(dstList);
    FrameImageList* src = ListOf(srcList);
    ASSERT_TEXT(dst->m_imgDims.x == src->m_imgDims.x && dst->m_imgDims.y == src->m_imgDims.y,
                "m_imgDims == srcList.m_imgDims");
    const Coord2u dims = src->m_imgDims;
    for (unsigned i = 0; i < count; ++i) {
        src->Validate(srcIndex + i);
        dst->Validate(dstIndex + i);
        Coord2u pos;
        // Located anew for each image, since a run of indexes can cross from one page to the next.
        // If the source page was never made, the destination image is left as it is.
        HGrTexture page = src->Page(0, src->Locate(srcIndex + i, &pos));
        if (page)
            BlitInto(dst, dstIndex + i, Coord2u(0, 0), page, {pos.x, pos.y, pos.x + dims.x, pos.y + dims.y}, flags);
    }
}

// The texture coordinates are written even when the result is null.
HGrMaterial FrameImageListGetMaterial(HFrameImageList imgList, unsigned index, FrameVec2* texDims, FrameVec2* texPos) {
    FrameImageList* list = ListOf(imgList);
    list->Validate(index);
    Coord2u pos;
    const unsigned page = list->Locate(index, &pos);
    TexCoords(list->m_imgDims, pos, list->m_pageDims, texDims, texPos);
    return list->Material(page);
}

HGrTexture FrameImageListGetImage(HFrameImageList imgList, unsigned index, FrameVec2* texDims, FrameVec2* texPos) {
    ASSERT_TEXT(texDims, "texDims");
    ASSERT_TEXT(texPos, "texPos");
    FrameImageList* list = ListOf(imgList);
    list->Validate(index);
    Coord2u pos;
    const unsigned page = list->Locate(index, &pos);
    TexCoords(list->m_imgDims, pos, list->m_pageDims, texDims, texPos);
    return list->Page(0, page);
}

// The caller owns the new texture, and the list's pages are only read. Without a page in any
// layer, the result stays as it was created.
HGrTexture FrameImageListGetTexture(HFrameImageList imgList, unsigned index, FrameVec2* texDims, FrameVec2* texPos) {
    FrameImageList* list = ListOf(imgList);
    list->Validate(index);
    const Coord2u dims = list->m_imgDims;
    const Coord2u side(PowerOfTwoAtLeast(dims.x), PowerOfTwoAtLeast(dims.y));
    HGrTexture result = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, side, 0, TEXTURE_FLAGS);
    Coord2u pos;
    const unsigned page = list->Locate(index, &pos);
    bool first = true;
    for (unsigned layer = 0; layer < list->m_layerCount; ++layer) {
        HGrTexture source = list->Page(layer, page);
        if (!source)
            continue;
        // Through a texture of the result's format, so that layers of any format combine.
        HGrTexture image = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, side, 0, TEXTURE_FLAGS);
        GrTextureBlt(image, Coord2u(0, 0), source, {pos.x, pos.y, pos.x + dims.x, pos.y + dims.y}, 0, 0);
        // The first page found is copied with 0 and a later one with 1. The flag follows pages
        // found, not layer numbers, so layer 1 is copied with 0 when layer 0 has no page.
        GrTextureCopy(result, Coord2u(0, 0), image, first ? 0 : 1);
        HandleClose(HandleToRec(image));
        first = false;
    }
    // The coordinates refer to the new texture, where the image sits at the corner: 100 pixels on
    // a side of 128 give position 0.5/128 and size 99/128.
    TexCoords(dims, Coord2u(0, 0), side, texDims, texPos);
    return result;
}

FrameVec2 FrameImageListGetDims(HFrameImageList imgList) {
    if (!imgList)
        return {0, 0};
    const Coord2u dims = ListOf(imgList)->m_imgDims;
    return {(float)dims.x, (float)dims.y};
}

// The page number is returned even when no layer has made that page yet.
unsigned FrameImageListLocate(HFrameImageList imgList, unsigned index, Coord2u* pos) {
    FrameImageList* list = ListOf(imgList);
    list->Validate(index);
    return list->Locate(index, pos);
}
