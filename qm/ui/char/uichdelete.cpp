// The delete dialog: "Delete" is usable only once the player has typed the
// character's name; it reports the confirmation and the screen sends the
// request.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "net/gamelib/gmname.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/char/uichdlg.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/uimargins.h"

namespace {

// Builds a dialog of a question, an edit field and two buttons around a private copy of the
// character's name, which hangs from the frame's param. Each change in the edit field compares the
// typed text with that copy and enables or disables the delete button. A click on either button
// notifies 6 or 7 and then destroys the dialog, unless the receiver has already done so. Measuring
// and layout share one arranging routine, so the size asked for follows the same steps as the
// placement.
const unsigned TEXT_QUESTION = 469, TEXT_DELETE = 448, TEXT_CANCEL = 24;
const unsigned TEXT_STYLE = 8;
const unsigned STYLE_TEXT = 0x300, STYLE_EDIT = 0x2c300, STYLE_DELETE = 0x24300, STYLE_CANCEL = 0x22300;
const float BUTTON_WIDTH = 120, MEASURE_WIDTH = 300;
const unsigned PLACE_TEXT = FRAME_PLACE_CONSUME_HEIGHT | FRAME_PLACE_TOP | FRAME_PLACE_LEFT;
const unsigned PLACE_EDIT = FRAME_PLACE_CONSUME_HEIGHT | FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH;
const unsigned PLACE_BUTTON = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_RIGHT | FRAME_PLACE_BOTTOM;

wchar_t* Name(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "characterName");
    return (wchar_t*)*hdr->param;
}

FrameId Child(FrameId dialog, unsigned code) {
    return FrameGetChild(dialog, code);
}

// Runs after the base has handled the create message. A question of 0 selects the built-in text;
// either text gets the name as its string parameter.
void Create(FrameId dialog, const wchar_t name[], unsigned question) {
    FrameSetTextStyle(dialog, TEXT_STYLE);
    const TextParam literal[] = {{TEXT_PARAM_STR1, 0, name}, {}};
    const FrameId text = FrameCreate(dialog, STYLE_TEXT, UI_CHAR_DELETE_CHILD_TEXT, CtlTextProc, 0);
    CtlTextSetCodedText(text, TextEncodeParams(question ? question : TEXT_QUESTION, literal));
    const FrameId edit = FrameCreate(dialog, STYLE_EDIT, UI_CHAR_DELETE_CHILD_EDIT, UiCtlEditProc, 0);
    CtlEditSetMaxChars(edit, NETCLI_NAME_CHARS);
    const FrameId remove = FrameCreate(dialog, STYLE_DELETE, UI_CHAR_DELETE_CHILD_DELETE, UiCtlBtnProc, 0);
    CtlBtnSetCodedText(remove, TextEncodeId(TEXT_DELETE));
    // The edit field starts without a confirmed name, so the button stays off until a change
    // notification finds a match.
    FrameEnable(remove, false);
    const FrameId cancel = FrameCreate(dialog, STYLE_CANCEL, UI_CHAR_DELETE_CHILD_CANCEL, UiCtlBtnProc, 0);
    CtlBtnSetCodedText(cancel, TextEncodeId(TEXT_CANCEL));
}

// Places (or measures) the children: the question, the name under it, the
// buttons at the lower right; returns the size taken.
FrameVec2 Arrange(FrameId dialog, float width, float height, bool place) {
    const float line = FrameGetFontHeight(dialog);
    CUiMargins margins(width, height, place);
    margins.Put(Child(dialog, UI_CHAR_DELETE_CHILD_TEXT), PLACE_TEXT);
    margins.Gap(line, FRAME_PLACE_TOP);
    margins.Put(Child(dialog, UI_CHAR_DELETE_CHILD_EDIT), PLACE_EDIT);
    margins.Gap(line, FRAME_PLACE_TOP);
    float tallest = 0;
    // Cancel is put first and so takes the right edge, with the delete button to its left.
    for (unsigned code : {UI_CHAR_DELETE_CHILD_CANCEL, UI_CHAR_DELETE_CHILD_DELETE})
        tallest = std::max(tallest, margins.Put(Child(dialog, code), PLACE_BUTTON, CUiMargins::Width(BUTTON_WIDTH)).y);
    // The buttons consume width but no height, so the height of the taller one is added here;
    // without it the occupied size would leave out the button row.
    margins.Gap(tallest, FRAME_PLACE_TOP);
    return margins.Occupied();
}

// The receiver may destroy the dialog while it handles the notification, so the frame is checked
// before it is destroyed here.
void Done(FrameId dialog, unsigned code, uintptr_t param) {
    FrameNotify(dialog, code, param, nullptr);
    if (FrameIsValid(dialog))
        FrameDestroy(dialog);
}

void OnChildNotify(FrameId dialog, const wchar_t name[], const FrameMsgNotify& n) {
    switch (n.childId) {
    case UI_CHAR_DELETE_CHILD_EDIT:
        if (n.notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            wchar_t typed[NETCLI_NAME_CHARS];
            CtlEditGetText(Child(dialog, UI_CHAR_DELETE_CHILD_EDIT), NETCLI_NAME_CHARS, typed);
            // Runs on every change, so editing a matching name into something else disables the
            // button again.
            FrameEnable(Child(dialog, UI_CHAR_DELETE_CHILD_DELETE), UiCharNameConfirms(typed, name));
        }
        break;
    case UI_CHAR_DELETE_CHILD_DELETE:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            Done(dialog, 6, (uintptr_t)name);
        break;
    case UI_CHAR_DELETE_CHILD_CANCEL:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            Done(dialog, 7, 0);
        break;
    default: break;
    }
}

}  // namespace

// Normalises a copy, so the typed text itself is left alone. The other name is compared as it
// stands and must already be in normal form to match.
bool UiCharNameConfirms(const wchar_t typed[], const wchar_t name[]) {
    ASSERT(typed && name);
    wchar_t normal[NETCLI_NAME_CHARS];
    StrCopy(normal, typed, NETCLI_NAME_CHARS);
    GmNameNormalize(normal);
    return !StrCmp(normal, name);
}

int UiCharDeleteDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId dialog = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: {
        // p1 points at the create parameter, which is itself a pointer to the name reference,
        // hence the double indirection.
        const UiCharNameRef* ref = *(const UiCharNameRef* const*)p1;
        ASSERT_TEXT(ref && ref->name, "msg.createParam");
        // The dialog owns this copy, so the caller's string need not outlive the create message.
        // It is stored in the param before the base runs, because Name asserts that it is there.
        wchar_t* name = (wchar_t*)ExeHeapAlloc(NETCLI_NAME_CHARS * sizeof(wchar_t), 0, __FILE__, __LINE__);
        StrCopy(name, ref->name, NETCLI_NAME_CHARS);
        *hdr->param = (uintptr_t)name;
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Create(dialog, name, ref->question);
        return result;
    }
    case FRAME_MSG_CREATED:
        // The modal stack took the focus when the dialog was made: the name field gets it now.
        FrameSetFocus(Child(dialog, UI_CHAR_DELETE_CHILD_EDIT));
        break;
    case FRAME_MSG_DESTROY: {
        // The name is freed only after the base has finished, and the param is cleared so that no
        // stale pointer stays behind.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ExeHeapFree(Name(hdr));
        *hdr->param = 0;
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY:
        // The name field tells of its end as the dialog goes, after the buttons went.
        if (FrameIsDestroying(dialog))
            break;
        OnChildNotify(dialog, Name(hdr), *(const FrameMsgNotify*)p1);
        // A button click may have destroyed the dialog by now, so the base is called only if the
        // frame still exists.
        return FrameIsValid(dialog) ? FrameCallBaseProc(hdr, p1, p2) : 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        if (layout.clientWidth != 0 && layout.clientHeight != 0)
            Arrange(dialog, layout.clientWidth, layout.clientHeight, true);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& measure = *(const FrameMsgMeasure*)p1;
        *measure.result = Arrange(dialog, MEASURE_WIDTH, measure.innerHeight, false);
        // The content is measured against a width of 300 and may come out narrower or wider: 250
        // gives 300, while 340 stays 340.
        measure.result->x = std::max(measure.result->x, MEASURE_WIDTH);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
