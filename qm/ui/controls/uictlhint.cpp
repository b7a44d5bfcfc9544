/*
 * Draws a framed hint box, with an optional close box, for frames that carry this class. Class
 * init loads the close images into file-level lists that the boxes share, and class exit closes
 * them. Content is built on two layers, border and close box, so a change under the mouse redraws
 * only the latter. Drawing and hit testing take the close box's place from one helper and so agree
 * on it. Messages not answered here go on to the base proc.
 */
#include "base/os/win32/core/ederror.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlhint.h"

namespace {

const unsigned ART_BORDER = 151817;
const unsigned ART_BORDER_WARNING = 151819;
const unsigned ART_BORDER_SECOND = 344369;
const unsigned ART_CLOSE = 151818;
const unsigned ART_CLOSE_OTHER = 151820;
const int ART_TEXOP = 7;
const unsigned LAYER_BORDER = 1;
const unsigned LAYER_CLOSE = 2;
const float CLOSE_SIZE = 16;
const float CLOSE_RIGHT = 2;   // inside the right edge
const float CLOSE_BOTTOM = 10;  // inside the lower edge

HFrameImageList s_closeStandardImgList;
HFrameImageList s_closeSecondImgList;
HFrameImageList s_closeWarningImgList;

// Two 16 x 16 images side by side in a 32 x 16 art: index 0 is the plain one, index 1 the lit one.
HFrameImageList CloseImages(unsigned art) {
    return FrameImageListCreate({GR_FORMAT_ARGB8888, ART_TEXOP, 18}, {16, 16}, {32, 16}, UiArtPath(art).path, 2);
}

void Close(HFrameImageList* list) {
    HandleCloseSafe(HandleToRec(*list));
    *list = nullptr;
}

// Measured from the right and lower edges, with y growing upwards: a width of 200 gives x 182 to
// 198 and y 10 to 26.
FrameRect CloseBox(float width) {
    return {width - CLOSE_RIGHT - CLOSE_SIZE, CLOSE_BOTTOM, width - CLOSE_RIGHT, CLOSE_BOTTOM + CLOSE_SIZE};
}

void BuildContent(const FrameMsgHdr* hdr, const FrameMsgBuildContent& msg) {
    const unsigned flags = hdr->flags;
    if (msg.invalidLayers & 1 << LAYER_BORDER) {
        // The warning look wins when both look flags are set; the close images below are chosen in
        // the same order.
        const unsigned art = (flags & UI_HINT_WARNING)       ? ART_BORDER_WARNING
                             : (flags & UI_HINT_SECOND_LOOK) ? ART_BORDER_SECOND
                                                             : ART_BORDER;
        FrameAddArtBorderThirds(hdr->frameId, msg.frame, UiArtPath(art).path, {32, 32}, ART_TEXOP, 0, LAYER_BORDER);
    }
    if ((msg.invalidLayers & 1 << LAYER_CLOSE) && (flags & UI_HINT_CLOSABLE)) {
        const HFrameImageList list = (flags & UI_HINT_WARNING)       ? s_closeWarningImgList
                                     : (flags & UI_HINT_SECOND_LOOK) ? s_closeSecondImgList
                                                                     : s_closeStandardImgList;
        const bool lit = msg.clickElement == FRAME_ELEMENT_CLOSE || msg.trackElement == FRAME_ELEMENT_CLOSE;
        // The list is null when class init ran before the frame engine was up; the box then goes
        // without its image.
        if (list)
            FrameAddImage(hdr->frameId, CloseBox(msg.frame.x1 - msg.frame.x0), list, lit ? 1 : 0, LAYER_CLOSE);
    }
}

}  // namespace

int UiCtlHintProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!s_closeStandardImgList, "!s_closeStandardImgList");
        ASSERT_TEXT(!s_closeWarningImgList, "!s_closeWarningImgList");
        if (FrameIsInitialized()) {  // art needs the device
            s_closeStandardImgList = CloseImages(ART_CLOSE);
            s_closeSecondImgList = CloseImages(ART_CLOSE_OTHER);
            s_closeWarningImgList = CloseImages(ART_CLOSE_OTHER);
        }
        break;
    case FRAME_MSG_CLASS_EXIT:
        Close(&s_closeStandardImgList);
        Close(&s_closeSecondImgList);
        Close(&s_closeWarningImgList);
        break;
    case FRAME_MSG_BUILD_CONTENT: BuildContent(hdr, *(const FrameMsgBuildContent*)p1); break;
    // The lower margin of 26 is the close box's upper edge, 10 + 16, so the content stays above
    // it.
    case FRAME_MSG_GET_MARGINS:
        *(FrameRect*)p2 = {10, (hdr->flags & UI_HINT_CLOSABLE) ? 26.0f : 12.0f, 10, 12};
        return 0;
    case FRAME_MSG_HIT_TEST: {
        const FrameMsgHitTest& hit = *(const FrameMsgHitTest*)p1;
        const FrameRect box = CloseBox(hit.width);
        // The right and upper edges are outside, so the box is exactly 16 units each way. A miss
        // leaves the result as the sender set it.
        if ((hdr->flags & UI_HINT_CLOSABLE) && hit.x >= box.x0 && hit.x < box.x1 && hit.y >= box.y0 && hit.y < box.y1)
            *hit.result = FRAME_ELEMENT_CLOSE;
        return 0;
    }
    case FRAME_MSG_NONCLIENT:
        if (((const FrameMsgNonclient*)p1)->changed & 1 << FRAME_ELEMENT_CLOSE)
            FrameInvalidateLayers(hdr->frameId, 1 << LAYER_CLOSE);
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
