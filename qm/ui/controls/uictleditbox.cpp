// The game's look of text entry.
#include "qm/ui/controls/uictleditbox.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctledit.h"
#include "engine/event/event.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictltip.h"

namespace {

// Draws an edit control in the game's art by sitting on top of CtlEditProc: it answers some of the
// control's messages itself and passes the rest to the base. Fill requests go to Fill, which draws
// from two solid-colour materials and an image list that the edits share from class init to class
// exit. The input method's indicator is chosen by UiCtlImeIndicatorImage from the two input values
// the event layer holds.
const unsigned ART_FOCUSED = 134717;
const unsigned ART_UNFOCUSED = 134716;
const unsigned ART_INDICATORS = 8959;
const uint32_t CARET_COLOUR = 0xFFF0F0F0;
const uint32_t SELECTION_COLOUR = 0x60A096DC;
const unsigned TEXT_CAPS_WARNING = 42;

HGrTexture s_editCaretMaterial;
HGrTexture s_selectionMaterial;
HFrameImageList s_indicators;

void ClassInit() {
    // A second init without an exit between would overwrite the live handles and leak them.
    // ClassExit nulls them, so a later init passes this check.
    ASSERT_TEXT(!s_editCaretMaterial, "!s_editCaretMaterial");
    s_editCaretMaterial = GrTextureCreateSolid(CARET_COLOUR);
    s_selectionMaterial = GrTextureCreateSolid(SELECTION_COLOUR);
    // When this is skipped the list stays null, and Fill then draws no indicator image.
    if (FrameIsInitialized())  // art needs the device
        s_indicators = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 0}, {17, 17}, {128, 128},
                                            UiArtPath(ART_INDICATORS).path, UI_IME_INDICATOR_IMAGES);
}

void ClassExit() {
    for (HGrTexture* texture : {&s_editCaretMaterial, &s_selectionMaterial}) {
        HandleCloseSafe(HandleToRec(*texture));
        *texture = nullptr;
    }
    HandleCloseSafe(HandleToRec(s_indicators));
    s_indicators = nullptr;
}

bool IsReadOnly(FrameId id) {
    return FrameAsk<unsigned>(id, CTL_EDIT_MSG_IS_READ_ONLY) != 0;
}

// True when the fill was drawn here.
bool Fill(FrameId id, const FrameMsgFill& fill) {
    HGrModel* out = (HGrModel*)fill.model;
    switch (fill.fill) {
    case CTL_EDIT_FILL_FACE: {
        // A read-only field keeps the unfocused art even while it has the focus.
        const unsigned art = FrameHasFocus(id) && !IsReadOnly(id) ? ART_FOCUSED : ART_UNFOCUSED;
        FrameAddArtBorderThirds(id, fill.rect, UiArtPath(art).path, {32, 16}, GR_TEXOP_BLEND_ALPHA, 0, fill.layer, out);
        return true;
    }
    case CTL_EDIT_FILL_CARET:
    case CTL_EDIT_FILL_SELECTION:
        FrameAddTexture(id, fill.rect, fill.fill == CTL_EDIT_FILL_CARET ? s_editCaretMaterial : s_selectionMaterial,
                        {0, 0}, {1, 1}, fill.layer, out);
        return true;
    case CTL_EDIT_FILL_IME: {
        const unsigned lang = EventGetInputValue1();
        // True is returned with nothing drawn, so the base proc is not handed this fill either.
        if (!FrameHasFocus(id) || lang == UI_IME_LANG_NONE || lang == UI_IME_LANG_NO_INDICATOR)
            return true;
        const int image = UiCtlImeIndicatorImage(lang, EventGetInputValue2());
        if (image >= 0 && s_indicators)
            FrameAddImage(id, fill.rect, s_indicators, (unsigned)image, fill.layer, out);
        return true;
    }
    default: return false;
    }
}

}  // namespace

int UiCtlImeIndicatorImage(unsigned imeLang, uint32_t mode) {
    if (imeLang == UI_IME_LANG_NONE || imeLang == UI_IME_LANG_NO_INDICATOR)
        return -1;
    const unsigned high = mode >> 16;
    unsigned image;
    // Without a high word the image is the language's number, or 0 for mode 0: CHT with mode 1
    // gives 2. Otherwise the high word is added to an offset for the method: mode 0x10000 gives 5
    // for CHT and 16 for CHS.
    if (!high) {
        image = mode ? imeLang : 0;
    } else {
        ASSERT_TEXT(imeLang == IME_LANG_CHT || imeLang == IME_LANG_CHS,
                    "imeLang == IME_LANG_CHT || imeLang == IME_LANG_CHS");
        // For CHS a high word of 8 gives 23, the last image; 9 gives 24, which the check below
        // turns into -1.
        image = high + (imeLang == IME_LANG_CHT ? 4 : 15);
    }
    // The mode word is the input method's own: a conversion mode past the
    // images we have shows none rather than another list's image.
    if (image >= UI_IME_INDICATOR_IMAGES) {
        LogPrintf(LOG_WARNING, "Edit: no indicator for input method %u, mode 0x%x", imeLang, mode);
        return -1;
    }
    return (int)image;
}

int UiCtlEditBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlEditProc; return 0;
    case FRAME_MSG_CLASS_INIT: ClassInit(); return 0;
    case FRAME_MSG_CLASS_EXIT: ClassExit(); return 0;
    case FRAME_MSG_FILL:
        if (Fill(id, *(const FrameMsgFill*)p1))
            return 0;
        break;
    // The text colour depends on the enabled state, so the content has to be drawn again.
    case FRAME_MSG_ENABLE: FrameInvalidateContent(id); break;
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {6, 3, 6, 3}; return 0;
    case CTL_EDIT_MSG_GET_CAPS_WARNING: {
        // The base runs first, so the game's text and tip proc replace whatever it wrote to p2.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        *(CtlEditCapsWarning*)p2 = {TextEncodeId(TEXT_CAPS_WARNING), UiCtlTipProc};
        return result;
    }
    case CTL_EDIT_MSG_GET_PROCS: {
        // Here p2 is filled before the base runs, the reverse of the caps warning above.
        ASSERT_TEXT(p2, "param");
        *(CtlEditProcs*)p2 = {UiCtlImeCandProc, UiCtlImeReadingProc, UiCtlScrollProc};
        return FrameCallBaseProc(hdr, p1, p2);
    }
    case CTL_EDIT_MSG_DRAW_TEXT: {
        // The message is const, so the colour is changed in a copy and the base gets that copy.
        FrameMsgText text = *(const FrameMsgText*)p1;
        text.colour = FrameIsEnabled(id) ? UI_TEXT_NORMAL : UI_TEXT_DISABLED;
        return FrameCallBaseProc(hdr, &text, p2);
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
