// Game buttons and check boxes over the engine's button: the face from the
// game's art by state, the check-box images, the label's shift while pushed
// and a minimum width.
#include <algorithm>

#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "qm/ui/controls/uictldlg.h"

namespace {

// Restyles the engine's button by answering some of its messages and passing on the rest. Fills
// draw a face picked by FaceArt and a check box picked by CheckImage; both ask the button for its
// checked and pushed states at that moment, so nothing is stored per button. The check images sit
// in one list shared by the whole class, made at class init and closed at class exit. Margins use
// the same states to shift the label.
enum : unsigned {
    ART_FACE = 134705,
    ART_FACE_ON = 134704,
    ART_FACE_WIDE = 134702,
    ART_FACE_WIDE_ON = 195338,
    ART_FACE_DISABLED = 134703,
    ART_CHECK_FACE = 134709,
    ART_CHECK_FACE_ON = 134708,
    ART_CHECK_FACE_DISABLED = 134707,
    ART_HOVER = 134700,
    ART_CHECK_IMAGES = 134699,
};
const unsigned STYLE_WIDE_FACE = 0x404000;
const int ART_TEXOP = 7;

HFrameImageList s_btnCheckImageList;

// Pushed and checked count alike for the face and the label's shift; only the check image tells
// them apart.
bool IsOn(FrameId id) {
    return CtlSendMsg73Out(id) || CtlSendMsg72Out(id);
}

// The order of the tests sets the precedence: check box, then disabled, then wide. A disabled wide
// button therefore gets the ordinary disabled face.
unsigned FaceArt(FrameId id, unsigned styles, unsigned flags) {
    const bool on = IsOn(id);
    if (flags & UI_BTN_CHECK)
        return !FrameIsEnabled(id) ? ART_CHECK_FACE_DISABLED : on ? ART_CHECK_FACE_ON : ART_CHECK_FACE;
    if (!FrameIsEnabled(id))
        return ART_FACE_DISABLED;
    // Both bits of the mask are needed; a button with just one of them takes the ordinary face.
    if ((styles & STYLE_WIDE_FACE) == STYLE_WIDE_FACE)
        return on ? ART_FACE_WIDE_ON : ART_FACE_WIDE;
    return on ? ART_FACE_ON : ART_FACE;
}

// While enabled the index is 2 for checked plus 1 for pushed, so both give 3. Disabled ignores the
// push and runs the other way, 4 checked and 5 unchecked. The range 0 to 5 must match the six
// images the list is made with.
unsigned CheckImage(FrameId id) {
    const bool checked = CtlSendMsg72Out(id), pushed = CtlSendMsg73Out(id);
    if (!FrameIsEnabled(id))
        return checked ? 4 : 5;
    return pushed && checked ? 3 : pushed ? 1 : checked ? 2 : 0;
}

}  // namespace

int UiCtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    // Names the engine's button as the class below, which is where the messages passed on from
    // here arrive.
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlBtnProc; return 0;
    case FRAME_MSG_CLASS_INIT:
        // A second init without an exit between would overwrite the first list's handle and leave
        // that list open.
        ASSERT_TEXT(!s_btnCheckImageList, "!s_btnCheckImageList");
        if (FrameIsInitialized())  // art needs the device
            s_btnCheckImageList = FrameImageListCreate({GR_FORMAT_ARGB8888, ART_TEXOP, 0}, {21, 21}, {128, 32},
                                                   UiArtPath(ART_CHECK_IMAGES).path, 6);
        break;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_btnCheckImageList));
        s_btnCheckImageList = nullptr;
        break;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        // A check box's face is art too: the art style would take its box away.
        if (fill->fill == CTL_BTN_FILL_FACE && ((hdr->styles & UI_BTN_STYLE_ART) || (hdr->flags & UI_BTN_CHECK))) {
            // The whole button: the margins keep the label inside the art's
            // border, which the default fill's client rectangle would leave out.
            FrameVec2 size = {0, 0};
            FrameGetGeometry(id, nullptr, &size, nullptr, nullptr);
            const FrameRect face = {0, 0, size.x, size.y};
            FrameAddArtBorderThirds(id, face, UiArtPath(FaceArt(id, hdr->styles, hdr->flags)).path, {32, 32},
                                    ART_TEXOP, 0, fill->layer);
            // Added after the face and on the same layer, so that it lies over it.
            if (FrameIsMouseOver(id))
                FrameAddArtFile(id, face, UiArtPath(ART_HOVER).path, {32, 32}, {{0, 0}, {32, 32}, 14, 0x100000},
                                fill->layer);
            return 0;
        }
        if (fill->fill == CTL_BTN_FILL_BOX) {
            FrameAddImage(id, fill->rect, s_btnCheckImageList, CheckImage(id), fill->layer);
            return 0;
        }
        break;
    }
    case FRAME_MSG_GET_MARGINS:
        if (hdr->styles & UI_BTN_STYLE_ART) {
            FrameRect* margins = (FrameRect*)p2;
            const bool check = hdr->flags & UI_BTN_CHECK;
            *margins = check ? FrameRect{6, 5, 8, 6} : FrameRect{10, 11, 10, 9};
            // The two insets on each axis cancel, so the label moves but keeps its room. A plain
            // button goes from {10, 11, 10, 9} to {11, 10, 9, 10}, both axes still adding up to
            // 20.
            if (IsOn(id))
                UiRectAddInset(margins, check ? FrameRect{0, -1, 0, 1} : FrameRect{1, -1, -1, 1});
            return 0;
        }
        break;
    case FRAME_MSG_MEASURE: {
        // The base measures first because the minimum only raises its result: with the 100 flag,
        // 80 becomes 100 and 130 stays. If both flags are set, 120 applies.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FrameVec2* size = ((const FrameMsgMeasure*)p1)->result;
        if (hdr->flags & UI_BTN_MIN_WIDTH_120)
            size->x = std::max(size->x, 120.0f);
        else if (hdr->flags & UI_BTN_MIN_WIDTH_100)
            size->x = std::max(size->x, 100.0f);
        return result;
    }
    case CTL_BTN_MSG_DRAW_CAPTION: {
        // The request arrives const, so the flag and colour are changed in a copy.
        FrameMsgText request = *(const FrameMsgText*)p1;
        request.flags |= 0x40;
        // Bit 0 of userData gives the caption the disabled colour even while the button is
        // enabled.
        request.colour = (!FrameIsEnabled(id) || (request.userData & 1)) ? UI_TEXT_DISABLED : 0xffffffff;
        FrameAddTextEx(id, request);
        return 0;
    }
    case CTL_BTN_MSG_GET_BOX_ART: *(CtlBtnBoxArt*)p2 = {18, 18, 4}; return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
