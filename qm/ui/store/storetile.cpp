// The item tile (one catalogue item in a row or a list: its image, name and
// the store's icon) and the purchase buttons of an item's page.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictlanimsel.h"
#include "qm/ui/store/storefile.h"
#include "qm/ui/store/storeint.h"

namespace {

// Child ids within a tile. Image and name are created with the tile; the selection child exists
// only while the tile counts as selected, so its presence is the selected state.
enum : unsigned { TILE_IMAGE = 0, TILE_NAME = 1, TILE_SELECTION = 2 };
const unsigned TILE_SIDE_BY_SIDE = 0x2000, TILE_WIDE = 0x4000;
const unsigned TEXT_ADD = 88096, TEXT_BUY_NOW = 80522, ART_BUY = 366331;

FrameVec2 ImageSize(const ConstStoreItem& item) {
    if (item.id == 54)
        return {230, 230};
    if ((item.id >= 37 && item.id <= 42) || item.layout == 1 || item.layout == 3)
        return {185, 256};
    return {256, 256};
}

// Needs the item's file to be present, so it is called only after StoreFileIsReady or a matching
// STORE_MSG_FILE_READY.
void ShowImage(FrameId tile, const ConstStoreItem& item) {
    wchar_t path[64];
    ArchiveFileIdToPath(item.files[0], path, (unsigned)std::size(path));
    const HGrTexture texture = GrTextureCreateFromFile(path, 48);
    const FrameVec2 size = ImageSize(item);
    // The last argument is the size as a fraction of 256: 185 by 256 gives about 0.72 and 1.
    CtlImgSetImage(FrameGetChild(tile, TILE_IMAGE), texture, size, {0, 0}, {size.x / 256, size.y / 256});
    HandleCloseSafe(HandleToRec(texture));
}

// Brings the selection child in line with the id shown. Repeating an id changes nothing, so a tile
// has at most one selection child. Side-by-side tiles never get one here.
void Select(FrameId tile, unsigned id, unsigned shown) {
    if (FrameTestStyles(tile, TILE_SIDE_BY_SIDE))
        return;
    const FrameId selection = FrameGetChild(tile, TILE_SELECTION);
    if (shown == id && !selection) {
        FrameSetDepthLayer(FrameCreate(tile, 0, TILE_SELECTION, UiCtlAnimSelectionProc, 0, nullptr), 1);
    } else if (shown != id && selection) {
        FrameDestroy(selection);
    }
}

FrameVec2 SizeOf(FrameId frame) {
    FrameVec2 size = {};
    FrameGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    return size;
}

}  // namespace

// The class slot keeps the tile's catalogue id.
int StoreItemTileProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId tile = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // p1 points to the creation value. A missing or out-of-range id becomes 0, so the slot
        // holds a valid catalogue id and the later cases can look the item up unchecked.
        unsigned id = p1 ? (unsigned)*(const uintptr_t*)p1 : 0;
        if (id >= CONST_STORE_ITEMS)
            id = 0;
        *hdr->param = id;
        const ConstStoreItem& item = *ConstStoreGetItem(id);
        const FrameId image = FrameCreate(tile, 0, TILE_IMAGE, CtlImgProc, 0, L"ImgItem");
        const FrameId name = FrameCreate(tile, 0x4300, TILE_NAME, CtlTextProc, (uintptr_t)TextEncodeId(item.nameText), nullptr);
        FrameSetTextStyle(name, 1);
        // A click anywhere on the tile is the tile's.
        FrameSetMouseFlags(image, 0, ~0u);
        FrameSetMouseFlags(name, 0, ~0u);
        // If the file is not there yet, the tile starts without a picture and the broadcast
        // registered below brings it later.
        if (StoreFileIsReady(item.files[0]))
            ShowImage(tile, item);
        FrameRegisterBroadcast(tile, STORE_MSG_FILE_READY);
        FrameRegisterBroadcast(tile, STORE_MSG_SHOW_ITEM);
        return 0;
    }
    case STORE_MSG_FILE_READY: {
        const ConstStoreItem& item = *ConstStoreGetItem((unsigned)*hdr->param);
        // p1 is the id of the file that became ready. The second test keeps an item whose file id
        // is 0 from matching a zero p1.
        if ((uintptr_t)p1 == item.files[0] && item.files[0])
            ShowImage(tile, item);
        return 0;
    }
    case STORE_MSG_SHOW_ITEM:
    case STORE_TILE_MSG_SELECT: Select(tile, (unsigned)*hdr->param, (unsigned)(uintptr_t)p1); return 0;
    case STORE_TILE_MSG_ID:
        if (p2)
            *(unsigned*)p2 = (unsigned)*hdr->param;
        return 0;
    case FRAME_MSG_MOUSE_DOWN:
        if (p1 && ((const FrameMsgMouse*)p1)->button == 0) {
            const ConstStoreItem& item = *ConstStoreGetItem((unsigned)*hdr->param);
            FrameBroadcast(STORE_MSG_GO_SECTION, (void*)(uintptr_t)item.category, 0);
            // Tiles register for this message when created, the clicked one included, so the
            // selection moves through Select and is not set here.
            FrameBroadcast(STORE_MSG_SHOW_ITEM, (void*)(uintptr_t)item.id, 0);
            StorePlayClick();
        }
        break;
    case FRAME_MSG_LAYOUT: {
        const FrameVec2 size = SizeOf(tile);
        const FrameId image = FrameGetChild(tile, TILE_IMAGE), name = FrameGetChild(tile, TILE_NAME);
        if (FrameTestStyles(tile, TILE_SIDE_BY_SIDE)) {
            // In a tile of 400 by 128 the image is a 128 square and the name starts at 136 with a
            // width of 264.
            const float side = size.y;
            FrameSetRect(image, {0, 0}, {side, side});
            FrameSetRect(name, {side + 8, 0}, {size.x - side - 8, size.y});
        } else {
            const float width = FrameTestStyles(tile, TILE_WIDE) ? 200.0f : 128.0f;
            // The name is measured at the tile's width and the image takes the height left over.
            // In a 160 by 200 tile with a name 20 high, the image is 128 wide, starts at x 16 and
            // is 180 high.
            const float nameHeight = FrameMeasure(name, {size.x, 0}).y;
            FrameSetRect(name, {0, 0}, {size.x, nameHeight});
            FrameSetRect(image, {(size.x - width) / 2, nameHeight}, {width, size.y - nameHeight});
        }
        if (const FrameId selection = FrameGetChild(tile, TILE_SELECTION))
            FrameSetRect(selection, {0, 0}, size);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The add-to-cart (0) or buy-now (1) button of an item's page: 128 x 128 with
// its art and its text.
int StoreBuyButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // Only the value 1 selects buy-now; a null p1 or another value gives add-to-cart.
        const bool buyNow = p1 && *(const uintptr_t*)p1 == 1;
        const FrameId text =
            FrameCreate(hdr->frameId, 0x4300, 0, CtlTextProc, (uintptr_t)TextEncodeId(buyNow ? TEXT_BUY_NOW : TEXT_ADD), nullptr);
        FrameSendMsg(text, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)8, nullptr);
        return 0;
    }
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        wchar_t path[64];
        ArchiveFileIdToPath(ART_BUY, path, (unsigned)std::size(path));
        // The art is added first; the break then lets the base procedure handle the message too.
        FrameAddArtFile(hdr->frameId, build->frame, path, {128, 128}, FrameArtRegion{{0, 0}, {128, 128}, 7, 18}, 0);
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameVec2 size = SizeOf(hdr->frameId);
        FrameSetRect(FrameGetChild(hdr->frameId, 0), {5, 5}, {size.x - 10, size.y - 10});
        return 0;
    }
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = {128, 128}; return 0;
    case FRAME_MSG_MOUSE_DOWN:
        // A disabled button neither notifies nor plays the sound. Both kinds send the same
        // notification, so the parent tells them apart by child id and does the cart work itself,
        // as StoreItemStandInProc does for ITEM_ADD.
        if (p1 && ((const FrameMsgMouse*)p1)->button == 0 && FrameIsEnabled(hdr->frameId)) {
            FrameNotify(hdr->frameId, STORE_NOTIFY_CLICK, 0, nullptr);
            StorePlayClick();
        }
        break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
