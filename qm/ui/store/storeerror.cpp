// The store's error line: a status icon and one message, used by the
// checkout and account pages to say what is wrong with an entry.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlimagelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "engine/frame/frmtext.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/grmaterial.h"
#include "engine/text/text.h"
#include "qm/ui/store/storeint.h"

namespace {

const unsigned ART_STATUS = 157942;
const unsigned IMAGE_MESSAGE = 1, IMAGE_ERROR = 3;
enum : unsigned { CHILD_ICON = 0, CHILD_TEXT = 1 };

// One list serves all error lines. It stays null when the class is set up before the frame system
// is initialized, so each use tests it first.
HFrameImageList sm_imageList;

}  // namespace

int StoreErrorLineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId line = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!sm_imageList, "!sm_imageList");
        if (FrameIsInitialized()) {
            wchar_t path[64];
            ArchiveFileIdToPath(ART_STATUS, path, 64);
            sm_imageList = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 18}, {32, 32}, {64, 64}, path, 4);
        }
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        // A null list is accepted here only in the case where the init above skipped making one.
        ASSERT_TEXT(sm_imageList || !FrameIsInitialized(), "sm_imageList");
        if (sm_imageList)
            HandleClose(HandleToRec(sm_imageList));
        // Cleared so that another class init passes its own assertion.
        sm_imageList = nullptr;
        return 0;
    case FRAME_MSG_CREATE: {
        // The create parameter is a text id, reached through p1. With no parameter or id 0 the
        // text child starts empty.
        const unsigned text = p1 ? (unsigned)*(const uintptr_t*)p1 : 0;
        FrameCreate(line, 0, CHILD_ICON, CtlImageListProc, 0, nullptr);
        FrameCreate(line, 0x4000, CHILD_TEXT, CtlTextProc, text ? (uintptr_t)TextEncodeId(text) : 0, nullptr);
        return 0;
    }
    // p1 is read as a flag: null picks image 1, anything else image 3. Without an image list the
    // message does nothing.
    case STORE_ERROR_MSG_ICON:
        if (sm_imageList) {
            const CtlImageListImage image = {sm_imageList, p1 ? IMAGE_ERROR : IMAGE_MESSAGE};
            FrameSendMsg(FrameGetChild(line, CHILD_ICON), CTL_IMAGELIST_MSG_SET_IMAGE, (void*)&image, nullptr);
        }
        return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameVec2 size = StoreSizeOf(line);
        const FrameVec2 icon = FrameMeasureUnbounded(FrameGetChild(line, CHILD_ICON));
        const float gap = FrameGetFontHeight(line) / 2;
        // The icon keeps its measured size and lies against the size.y edge, while the text gets
        // the full height and the width that remains.
        FrameSetRect(FrameGetChild(line, CHILD_ICON), {0, size.y - icon.y}, icon);
        FrameSetRect(FrameGetChild(line, CHILD_TEXT), {icon.x + gap, 0}, {size.x - icon.x - gap, size.y});
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        const FrameVec2 icon = FrameMeasureUnbounded(FrameGetChild(line, CHILD_ICON));
        const float gap = FrameGetFontHeight(line) / 2;
        // The text is measured at the width the layout will leave it. With an inner width of 300,
        // an icon 32 wide and a font height of 16, that is 300 - 32 - 8 = 260.
        const FrameVec2 text = FrameMeasure(FrameGetChild(line, CHILD_TEXT), {measure->innerWidth - icon.x - gap, 0});
        *measure->result = {icon.x + gap + text.x, icon.y > text.y ? icon.y : text.y};
        return 0;
    }
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}
