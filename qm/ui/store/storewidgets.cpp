// The store's small widgets: the click sound, the tab button, the panel
// frame, the edit filter and the error line.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/store/storeint.h"
#include "qm/ui/ui.h"

namespace {

const unsigned CLICK_SOUND = 175330;
const unsigned TAB_ART = 200541, PANEL_ART = 200552, CART_PANEL_ART = 200554;

struct ArtPath {
    wchar_t path[64];
    explicit ArtPath(unsigned fileId) { ArchiveFileIdToPath(fileId, path, (unsigned)std::size(path)); }
};

// The tab button's own word in its class slot: highlighted, pressed.
const uintptr_t TAB_HIGHLIGHT = 0x1, TAB_PRESSED = 0x2;

}  // namespace

void StorePlayClick() {
    UiPlaySound(ArtPath(CLICK_SOUND).path, false);
}

CStoreShopCart* StoreGetCart() {
    CStoreShopCart* cart = nullptr;
    FrameBroadcast(STORE_MSG_GET_CART, &cart, 0);
    return cart;
}

// A game button with the store's tab face: the highlight shows the fourth
// cell of the tab art over the button while it is on.
int StoreTabButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        ((FrameMsgClassInfo*)p1)->baseParam = 0;  // the text is the tab's own
        return UiCtlAnswerClass(p1, UiCtlBtnProc, 0x20000);
    case FRAME_MSG_CREATE: {
        // The base is created first: the text can go on the button now.
        const uintptr_t text = p1 ? *(const uintptr_t*)p1 : 0;
        if (text)
            CtlBtnSetCodedText(hdr->frameId, (const wchar_t*)text);
        return 0;
    }
    case STORE_TAB_MSG_CLICK:
        *hdr->param |= TAB_PRESSED;
        FrameNotify(hdr->frameId, STORE_NOTIFY_CLICK, 0, nullptr);
        FrameInvalidateContent(hdr->frameId);
        StorePlayClick();
        return 0;
    case STORE_TAB_MSG_HIGHLIGHT:
        if (p1)
            *hdr->param |= TAB_HIGHLIGHT;
        else
            *hdr->param &= ~TAB_HIGHLIGHT;
        FrameInvalidateContent(hdr->frameId);
        return 0;
    case STORE_TAB_MSG_PRESSED:
        if (p1)
            *hdr->param |= TAB_PRESSED;
        else
            *hdr->param &= ~TAB_PRESSED;
        return 0;
    case FRAME_MSG_BUILD_CONTENT: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if ((*hdr->param & TAB_HIGHLIGHT) && (build->invalidLayers & 0x1))
            FrameAddArtFile(hdr->frameId, build->frame, ArtPath(TAB_ART).path, {128, 32},
                            FrameArtRegion{{96, 0}, {32, 32}, 7, 18}, 7);
        return result;
    }
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

// Pushed on store panels: a border of thirds around the content, the cart's
// own art with bit 0 of the pushed value.
int StorePanelFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if ((build->invalidLayers & 0x3) == 0x3) {
            const FrameRect r = {build->client.x0 - 13, build->client.y0 - 26, build->client.x1 + 11,
                                 build->client.y1 + 16};
            FrameAddArtBorderThirds(hdr->frameId, r, ArtPath((hdr->flags & 1) ? CART_PANEL_ART : PANEL_ART).path,
                                    {128, 128}, 7, 18, 0);
        }
        break;
    }
    case FRAME_MSG_GET_MARGINS: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        if (p2)
            *(FrameRect*)p2 = {5, 5, 5, 5};
        return result;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Markup characters are not typed into the store's edits.
int StoreEditNoMarkupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHAR && p1) {
        const unsigned c = ((const FrameMsgKey*)p1)->key;
        if (c == '<' || c == '>')
            return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
