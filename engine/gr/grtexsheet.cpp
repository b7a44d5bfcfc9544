/*
 * Packs many small images into one shared texture. A packer reserves a rectangle, and the caller
 * gets its own reference to the shared texture, whose release callback gives the rectangle back.
 * The texture itself is made on first need. Bookkeeping records move between the list of live
 * allocations and a pool for reuse. Allocations may outlive the sheet: it then cuts its records
 * loose, and the callback deletes them.
 */
#include "engine/gr/grtexsheet.h"

#include "base/rtl/prop.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grrectsheet.h"
#include "engine/gr/grtexturei.h"

// Ties one handed-out texture reference to its rectangle in the packer; it is the data the release
// callback receives.
struct GrSheetAlloc {
    TLink link;
    CIGrRectangleSheet::Node* node;
    CIGrTextureSheet* sheet;  // null once the sheet is gone
};

class CIGrTextureSheet : public CHandleObject {
public:
    CIGrTextureSheet(Coord2u dims, EGrFormat format, uint32_t flags)
        : m_allocs(&GrSheetAlloc::link), m_flags(flags), m_format(format), m_packer(dims.x, dims.y),
          m_freeRecords(64) {}
    ~CIGrTextureSheet() override;

    TList<GrSheetAlloc> m_allocs;
    uint32_t m_flags;
    EGrFormat m_format;
    CIGrRectangleSheet m_packer;
    TArray<GrSheetAlloc*> m_freeRecords;
    // Null until SheetTexture first runs; the sheet then holds one reference.
    CIGrTextureRef* m_texture = nullptr;
};

// Pooled records belong to the sheet and are deleted. Live ones are still known to their release
// callbacks, so they only lose their sheet pointer, and that must happen before UnlinkAll, after
// which they could no longer be walked.
CIGrTextureSheet::~CIGrTextureSheet() {
    if (m_texture)
        m_texture->Release();
    for (GrSheetAlloc* record : m_freeRecords)
        delete record;
    for (GrSheetAlloc* record = m_allocs.Head(); record; record = m_allocs.Next(record))
        record->sheet = nullptr;
    m_allocs.UnlinkAll();
}

static CIGrTextureSheet* SheetFromHandle(HGrTextureSheet sheet) {
    CIGrTextureSheet* ptr = (CIGrTextureSheet*)HandleGetObject(HandleToRec(sheet), HANDLE_KEY_GRTEXTURESHEET);
    ASSERT_TEXT(ptr, "ptr");
    return ptr;
}

// Returns the sheet with one reference, which IGrTextureSheetDestroy gives back.
CIGrTextureSheet* IGrTextureSheetCreate(Coord2u dims, EGrFormat format, uint32_t flags) {
    CIGrTextureSheet* sheet = new CIGrTextureSheet(dims, format, flags);
    sheet->AddRef();
    return sheet;
}

void IGrTextureSheetDestroy(CIGrTextureSheet* sheet) {
    if (sheet)
        sheet->Release();
}

HGrTextureSheet GrTextureSheetCreate(Coord2u dims) {
    ASSERT_TEXT(PropIsInteractive(), "PropIsInteractive()");
    CIGrTextureSheet* sheet = new CIGrTextureSheet(
        dims, GR_FORMAT_ARGB8888, DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_NO_LOD_REDUCTION);
    return HandleFromRec<HGrTextureSheet>(
        HandleCreate(sheet, "HGrTextureSheet", HANDLE_KEY_GRTEXTURESHEET, nullptr, nullptr));
}

static CIGrTexture2dData* SheetTexture(CIGrTextureSheet* sheet) {
    if (!sheet->m_texture) {
        CIGrTexture2dData* texture = new CIGrTexture2dData(sheet->m_flags | GR_TEXTURE_ENABLE_MODIFICATION);
        const CIGrRectangleSheet::Node* root = sheet->m_packer.Root();
        const unsigned levels = (texture->GetFlags() & GR_TEXTURE_NO_MIPMAPS) ? 1 : 0;
        // Without texels: a render target is drawn into, and IGrTextureSheetAllocBits allocates
        // the memory when it first has something to copy.
        texture->SetBits(nullptr, sheet->m_format, Coord2u(root->x1, root->y1), 0, levels, false, nullptr);
        sheet->m_texture = IGrTextureRefCreate(texture, false);
        // The sheet's own reference, matched by the release in its destructor.
        sheet->m_texture->AddRef();
    }
    return static_cast<CIGrTexture2dData*>(sheet->m_texture->m_texture);
}

// Runs when a handed-out reference goes. With the sheet gone there is no packer to return the
// rectangle to, so just the record is deleted.
static void SheetFree(CIGrTextureRef*, void* data) {
    GrSheetAlloc* record = (GrSheetAlloc*)data;
    record->link.Unlink();
    if (!record->sheet) {
        delete record;
        return;
    }
    record->sheet->m_packer.Free(record->node);
    record->sheet->m_freeRecords.Add(record);
}

// The area test is cheap and rules out hopeless requests; Insert may still find no hole of the
// right shape. The free count goes down only on success: with 65536 texels free, a 64x64 request
// leaves 61440.
static CIGrRectangleSheet::Node* Reserve(CIGrTextureSheet* sheet, Coord2u dims) {
    const unsigned area = dims.x * dims.y;
    CIGrRectangleSheet& packer = sheet->m_packer;
    if (packer.m_freeTexels < area)
        return nullptr;
    CIGrRectangleSheet::Node* node = packer.Insert(dims.x, dims.y, packer.Root(), false);
    if (node)
        packer.m_freeTexels -= area;
    return node;
}

static CIGrTextureRef* HandOut(CIGrTextureSheet* sheet, CIGrRectangleSheet::Node* node, uint32_t rect[4]) {
    GrSheetAlloc* record;
    if (sheet->m_freeRecords.Count()) {
        record = sheet->m_freeRecords[sheet->m_freeRecords.Count() - 1];
        sheet->m_freeRecords.SetCount(sheet->m_freeRecords.Count() - 1);
    } else {
        record = new GrSheetAlloc;
    }
    record->node = node;
    record->sheet = sheet;
    sheet->m_allocs.Link(record);
    // A reference per allocation, all to the same texture, so that each release frees just its own
    // rectangle.
    CIGrTextureRef* ref = IGrTextureRefCreate(SheetTexture(sheet), false);
    IGrTextureSetReleaseCallback(ref, SheetFree, record);
    rect[0] = node->x0;
    rect[1] = node->y0;
    rect[2] = node->x1;
    rect[3] = node->y1;
    return ref;
}

// Returns null and leaves rect untouched when there is no room. The corners are in texels of the
// whole sheet, with the right and bottom ones exclusive.
HGrTexture GrTextureSheetAlloc(HGrTextureSheet sheet, Coord2u dims, uint32_t rect[4]) {
    CIGrTextureSheet* ptr = SheetFromHandle(sheet);
    CIGrRectangleSheet::Node* node = Reserve(ptr, dims);
    if (!node)
        return nullptr;
    SheetTexture(ptr);
    return IGrTextureMakeHandle(HandOut(ptr, node, rect));
}

// Copies an image in as well as reserving its place. dims is the full size of the image's level 0
// and dataDims the part in use, so only that part takes up room in the sheet.
CIGrTextureRef* IGrTextureSheetAllocBits(CIGrTextureSheet* sheet, Coord2u dataDims, const void* const bits[],
                                         EGrFormat format, Coord2u dims, unsigned levels, uint32_t rect[4]) {
    ASSERT_TEXT(dataDims.x <= dims.x && dataDims.y <= dims.y, "dataDims.x <= dims.x && dataDims.y <= dims.y");
    if (sheet->m_flags & GR_TEXTURE_NO_MIPMAPS)
        ASSERT_TEXT(levels == 1, "!mipLevels || levels == 1");
    CIGrRectangleSheet::Node* node = Reserve(sheet, dataDims);
    if (!node)
        return nullptr;
    CIGrTexture2dData* texture = SheetTexture(sheet);
    ASSERT_TEXT(texture->m_ready, "m_ready");
    // Noted before the block is allocated: the first image makes the whole texture new to the
    // device, later ones only their own rectangle.
    const bool hadTexels = texture->m_bits != nullptr;
    if (!hadTexels)
        texture->m_bits = GrImageAlloc(texture->m_format, texture->m_dims, texture->m_levels, nullptr);
    const unsigned count = texture->m_levels < levels ? texture->m_levels : levels;
    unsigned passes = 0;
    ImgBlt(texture->m_bits, nullptr, texture->m_format, Coord2u(node->x0, node->y0), texture->m_dims, nullptr, bits,
           nullptr, format, ImgBltRect{0, 0, dataDims.x, dataDims.y}, dims, nullptr, count, 0, &passes);
    if (passes > 1)
        GrPerfWarnSlowBlt(__FILE__, __LINE__, "ProcessBlt()", texture->m_format, format, 0);
    const uint32_t dirty[4] = {node->x0, node->y0, node->x1, node->y1};
    if (hadTexels)
        texture->AddDirtyRect(dirty);
    else
        texture->MarkChanged();
    CIGrTextureRef* ref = HandOut(sheet, node, rect);
    // For the caller, who must release it; GrTextureSheetAlloc returns a handle instead.
    ref->AddRef();
    return ref;
}

unsigned GrTextureSheetCanFit(HGrTextureSheet sheet, Coord2u dims) {
    CIGrRectangleSheet& packer = SheetFromHandle(sheet)->m_packer;
    if (packer.m_freeTexels < dims.x * dims.y)
        return 0;
    // Always a trial: a large free area need not hold a hole of this shape.
    CIGrRectangleSheet::Node* node = packer.Insert(dims.x, dims.y, packer.Root(), true);
    if (!node)
        return 0;
    // The trial placement is undone at once, so the answer holds only until the next allocation.
    packer.Free(node);
    return 1;
}

HGrTexture GrTextureSheetGetTexture(HGrTextureSheet sheet) {
    CIGrTextureSheet* ptr = SheetFromHandle(sheet);
    SheetTexture(ptr);
    return IGrTextureMakeHandle(ptr->m_texture);
}

// Full means that not one texel is free. A sheet with scattered gaps is not full, even if
// GrTextureSheetCanFit refuses the size asked for.
unsigned GrTextureSheetIsFull(HGrTextureSheet sheet) {
    return SheetFromHandle(sheet)->m_packer.m_freeTexels == 0;
}
