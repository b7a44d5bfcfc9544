// Name completion and the input method's windows in the game's look.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctleditautocomplete.h"
#include "engine/controls/ctlimecand.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextselectable.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictleditbox.h"
#include "qm/ui/controls/uictlskin.h"

namespace {

const unsigned ART_COMPLETION = 142998;
const unsigned ART_SMALL_PUSHED = 134698, ART_SMALL_HOVER = 134696, ART_CHECK = 157942;
const unsigned BORDER_FLAGS = UI_BORDER_ART_4;
const int ART_TEXOP = GR_TEXOP_BLEND_ALPHA;

// What one side gains the other loses, so the content keeps its size and only shifts: {4, 4, 4, 4}
// becomes {6, 6, 2, 2}. Margins below 2 would turn negative.
FrameRect PushedOffset(FrameId id, FrameRect margins) {
    if (CtlSendMsg73Out(id))
        margins = {margins.x0 + 2, margins.y0 + 2, margins.x1 - 2, margins.y1 - 2};
    return margins;
}

// The entry's text in its colour; style and flags default as given.
void EntryText(FrameId id, const FrameMsgText& request, unsigned defaultFlags, unsigned defaultStyle) {
    // The request is const and stays the sender's, so the defaults and the colour go into a copy.
    FrameMsgText text = request;
    // Flags of 0 count as not given, so a request can't ask for plain zero flags.
    if (!text.flags)
        text.flags = defaultFlags;
    if (text.style == FRAME_TEXT_STYLE_DEFAULT)
        text.style = defaultStyle;
    // Disabled wins over selected, and the colour in the request is always replaced.
    text.colour = !FrameIsEnabled(id)                                       ? UI_TEXT_DISABLED
                  : FrameAsk<unsigned>(id, CTL_TEXTSEL_MSG_IS_SELECTED) ? UI_TEXT_SELECTED
                                                                            : UI_TEXT_NORMAL;
    FrameAddTextEx(id, text);
}

int PageButton(const FrameMsgHdr* hdr, void* p1, void* p2, const wchar_t caption[]) {
    switch (hdr->msgId) {
    // The small button handles its creation first, so the caption is set on a control that is
    // already there. The button's result is still what the creator gets.
    case FRAME_MSG_CREATE: {
        const int result = UiCtlSmallBtnProc(hdr, p1, p2);
        CtlBtnSetText(hdr->frameId, caption);
        return result;
    }
    // Smaller than the small button's own margins of 10, but with the same shift while pushed.
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = PushedOffset(hdr->frameId, {4, 4, 4, 4}); return 0;
    // Class info comes this way too, so a page button gets the base class that UiCtlSmallBtnProc
    // names.
    default: return UiCtlSmallBtnProc(hdr, p1, p2);
    }
}

}  // namespace

int UiCtlEditAutoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlEditAutoCompleteProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        // Pushed only once the base has handled the creation, so the edit box class meets a
        // finished edit control.
        FramePushClass(hdr->frameId, UiCtlEditBoxProc, 0);
        return result;
    }
    case CTL_EDITAC_MSG_GET_LIST:
        *(CtlEditAcList*)p2 = {UiCtlListEntryProc, UiCtlCompletionListProc, 1, -1, 0, 0, 100};
        return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

// Compares the centres, with y growing upwards: a list from 0 to 20 under an edit from 20 to 30
// gives 10 < 25, so true. The list must be a direct child of the edit, as its parent is taken for
// it.
bool UiCtlCompletionListIsBelow(FrameId list) {
    const FrameRect own = FrameGetRect(list), edit = FrameGetRect(FrameGetParent(list));
    return (own.y0 + own.y1) / 2 < (edit.y0 + edit.y1) / 2;
}

int UiCtlCompletionListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        // Only fill 0 gets the completion art; other fills go on to UiCtlViewProc.
        if (fill->fill)
            break;
        FrameRect r = fill->rect;
        // Swapping y0 and y1 mirrors the border, so one art serves a list on either side of the
        // edit.
        if (UiCtlCompletionListIsBelow(id))
            r = {r.x0, r.y1, r.x1, r.y0};  // upside down
        FrameAddArtBorderThirds(id, r, UiArtPath(ART_COMPLETION).path, {32, 32}, ART_TEXOP, 0, fill->layer,
                                (HGrModel*)fill->model);
        return 0;
    }
    // The narrow margin of 2 is on the side that faces the edit: the upper one when the list is
    // below, the lower one when it is above. It has to turn together with the art in the fill.
    case FRAME_MSG_GET_MARGINS:
        *(FrameRect*)p2 = UiCtlCompletionListIsBelow(id) ? FrameRect{4, 4, 4, 2} : FrameRect{4, 2, 4, 4};
        return 0;
    default: break;
    }
    // Called directly and not through FrameCallBaseProc, so class info is answered by
    // UiCtlViewProc as well.
    return UiCtlViewProc(hdr, p1, p2);
}

int UiCtlListEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlTextSelectableProc; return 0;
    case CTL_TEXTSEL_MSG_DRAW_TEXT: EntryText(id, *(const FrameMsgText*)p1, 4, 16); return 0;
    // Numbers differ from the entry's text only in the default style, 17 instead of 16.
    case CTL_TEXTSEL_MSG_DRAW_NUMBER: EntryText(id, *(const FrameMsgText*)p1, 4, 17); return 0;
    case CTL_TEXTSEL_MSG_DRAW_BACKGROUND: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        // 0x20 is the bit of layer 5, the layer passed on below; the two must change together. The
        // mouse counts only over a selectable entry, so others don't light up.
        if (build->invalidLayers & 0x20)
            UiArtAddHighlighted(id, build->frame, 5, FrameAsk<unsigned>(id, CTL_TEXTSEL_MSG_IS_SELECTED) != 0,
                                FrameAsk<unsigned>(id, CTL_TEXTSEL_MSG_IS_SELECTABLE) && FrameIsMouseOver(id),
                                nullptr);
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {1, 2, 1, 0}; return 0;
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

int UiCtlImeCandProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlImeCandProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FramePushClass(hdr->frameId, UiCtlBorderProc, BORDER_FLAGS);
        return result;
    }
    case FRAME_MSG_BUILD_CONTENT: return 0;  // the border panel draws; the engine's face stays away
    case CTL_IME_MSG_CAND_CLASS: {
        CtlImeCandClass* record = (CtlImeCandClass*)p2;
        // The record is filled by position: next page, previous page, candidate row, scroll bar
        // and header, then the numbers. A change in the order of its fields must be followed here.
        ASSERT_TEXT(record, "param");
        *record = {UiCtlImePageNextProc, UiCtlImePagePrevProc, UiCtlImeCandRowProc, UiCtlScrollProc,
                   UiCtlImeCandHeaderProc, 2, 3, 6, 16, 60, 24};
        return 0;
    }
    default: return FrameCallBaseProc(hdr, p1, p2);
    }
}

int UiCtlImeReadingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlImeReadingProc; return 0;
    case FRAME_MSG_CREATE: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FramePushClass(hdr->frameId, UiCtlBorderProc, BORDER_FLAGS);
        return result;
    }
    // Fill 0 is answered without drawing, so the base never paints it; other fills still reach the
    // base.
    case FRAME_MSG_FILL:
        if (!((const FrameMsgFill*)p1)->fill)
            return 0;
        break;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlSmallBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = UiCtlBtnProc; return 0;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        HGrModel* out = (HGrModel*)fill->model;
        // At rest the face has no art at all. Pushed is tested first, so a pushed button under the
        // mouse shows the pushed art and not the hover art.
        if (fill->fill == 0) {
            const bool pushed = CtlSendMsg73Out(id);
            if (pushed || FrameIsMouseOver(id))
                FrameAddArtBorderThirds(id, fill->rect, UiArtPath(pushed ? ART_SMALL_PUSHED : ART_SMALL_HOVER).path,
                                        {32, 32}, ART_TEXOP, 0, 0, out);
            return 0;
        }
        if (fill->fill == 1) {
            // The check mark is drawn only while the control reports itself checked; either way
            // the message ends here, so the base adds no mark of its own.
            if (CtlSendMsg72Out(id))
                FrameAddArtFile(id, fill->rect, UiArtPath(ART_CHECK).path, {64, 64}, {{32, 0}, {32, 32}, ART_TEXOP, 0},
                                4, out);
            return 0;
        }
        break;
    }
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = PushedOffset(id, {10, 10, 10, 10}); return 0;
    case CTL_BTN_MSG_GET_BOX_ART: *(CtlBtnBoxArt*)p2 = {32, 32, 8}; return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlImePageNextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return PageButton(hdr, p1, p2, L">");
}

int UiCtlImePagePrevProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return PageButton(hdr, p1, p2, L"<");
}

int UiCtlImeCandRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == CTL_TEXTSEL_MSG_DRAW_NUMBER) {
        // Centres the number in a copy and lets UiCtlListEntryProc draw it. With the centre flag
        // in, the flags are no longer 0, so EntryText leaves out its default of 4.
        FrameMsgText text = *(const FrameMsgText*)p1;
        text.flags |= FRAME_TEXT_CENTRE;
        return UiCtlListEntryProc(hdr, &text, p2);
    }
    return UiCtlListEntryProc(hdr, p1, p2);
}

int UiCtlImeCandHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlTextProc;
        return 0;
    }
    // The base goes first on each message, so at creation the text control exists before it is
    // sent its effect.
    const int result = FrameCallBaseProc(hdr, p1, p2);
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameSendMsg(hdr->frameId, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)17, nullptr);
    return result;
}
