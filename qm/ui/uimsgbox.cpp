// The box frames: a message dialog child with the text and its buttons; the
// box tells its parent the outcome and destroys itself.
#include <cstdio>

#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "engine/dialog/dlgmsg.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/uiint.h"
#include "qm/ui/uimsgbox.h"

namespace {

// Builds the box frames and turns their dialogs' buttons into notifications for the caller's
// frame. A create function picks the frame procedure and styles, mostly from the error code, and
// passes the coded text as the creation parameter. On creation the box makes its dialog as child
// 0; when the dialog reports a button, the box first notifies its parent and then destroys itself.
enum : unsigned {
    STR_OK = 23,
    STR_CANCEL = 24,
    STR_ERROR_WITH_CODE = 1240,
    STR_TYPE_25 = 1273,
    STR_TYPE_29 = 1274,
    STR_TYPE_31 = 1275,
};
// Codes with a box of their own: 14 asks for the login again, 104 offers two buttons, 227 is wide.
const unsigned CODE_REAUTH = 14, CODE_CHOICE = 104, CODE_WIDE = 227;
const unsigned DIALOG = 0;
const unsigned DLG_ONE_BUTTON_KEPT = DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_STAY_OPEN;
const unsigned BOX_CHOICE_STYLE = 0x80;
const unsigned REAUTH_DIALOG_STYLE = 0x30;

// Links in a message's text open these pages (link parameter 1 to 9).
const unsigned LINK_URLS[] = {17, 8, 37, 13, 14, 16, 18, 11, 12};

// The text pointer is handed on as the dialog's own creation parameter, and UiCtlDlgProc is added
// as a second class once the frame exists.
FrameId CreateDialog(FrameId box, unsigned styles, const wchar_t* text) {
    const FrameId dialog = FrameCreate(box, styles, DIALOG, UiMsgDlgProc, (uintptr_t)text);
    FramePushClass(dialog, UiCtlDlgProc, 0);
    return dialog;
}

// A parent may destroy the box while handling its notification, so the frame is tested again
// before it is destroyed.
void DestroyIfValid(FrameId id) {
    if (FrameIsValid(id) && !FrameIsDestroying(id))
        FrameDestroy(id);
}

}  // namespace

const wchar_t* UiErrorWithCode(const wchar_t text[], unsigned code) {
    wchar_t digits[8];
    // Pads to three digits: 7 becomes "007", 1240 stays "1240".
    swprintf(digits, 8, L"%03u", code);
    // The code is the second value: as a first literal it would name "%str1%"
    // too, which the message fills, and never show.
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, text}, {TEXT_PARAM_STR1 + 1, 0, digits}, {}};
    return TextEncodeParams(STR_ERROR_WITH_CODE, params);
}

int UiMsgBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        unsigned styles = (hdr->styles & UI_MSGBOX_NO_IMAGE) ? DLG_ONE_BUTTON_KEPT
                                                             : DLG_ONE_BUTTON_KEPT | DLG_MSG_STYLE_ICON_0;
        if (hdr->styles & UI_MSGBOX_WIDE)
            styles |= DLG_MSG_STYLE_WIDE;
        // p1 points to the creation parameter, and the parameter itself is the text pointer, hence
        // the two steps.
        const FrameId dialog = CreateDialog(id, styles, (const wchar_t*)*(const uintptr_t*)p1);
        FrameSendMsg(dialog, DLG_MSG_MSG_SET_OK, (void*)TextEncodeId(STR_OK), nullptr);
        break;
    }
    case FRAME_MSG_ACTIVATE:
        // The box is the popup: activating its dialog would activate the box
        // again. The dialog takes the keyboard focus instead.
        if (p1)
            if (const FrameId dialog = FrameGetChild(id, DIALOG))
                FrameSetFocus(dialog);
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        if (notify->notifyId == DLG_MSG_NOTIFY_ANCHOR) {
            // Link parameters count from 1: 3 opens LINK_URLS[2], which is page 37. 0 and 10 fall
            // outside the table and open nothing.
            if (notify->notifyParam >= 1 && notify->notifyParam <= sizeof(LINK_URLS) / sizeof(LINK_URLS[0]))
                UiOpenUrlId(LINK_URLS[notify->notifyParam - 1]);
        } else if (notify->notifyId == DLG_MSG_NOTIFY_OK) {
            // The parent hears of it first, while the box's frame still exists.
            FrameNotify(id, UI_MSGBOX_NOTIFY_CONFIRMED, 0, nullptr);
            DestroyIfValid(id);
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Both buttons close the box. OK reaches the parent as 7 and cancel as 6, the same code a
// one-button box sends when confirmed, so a parent must know which box it opened to read a 6.
int UiErrorChoiceBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const unsigned styles = DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL | DLG_MSG_STYLE_ICON_1;
        const FrameId dialog = CreateDialog(id, styles, (const wchar_t*)*(const uintptr_t*)p1);
        FrameSendMsg(dialog, DLG_MSG_MSG_SET_OK, (void*)TextEncodeId(STR_OK), nullptr);
        FrameSendMsg(dialog, DLG_MSG_MSG_SET_CANCEL, (void*)TextEncodeId(STR_CANCEL), nullptr);
        break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const unsigned code = ((const FrameMsgNotify*)p1)->notifyId;
        if (code == DLG_MSG_NOTIFY_OK || code == DLG_MSG_NOTIFY_CANCEL) {
            FrameNotify(id, code == DLG_MSG_NOTIFY_OK ? UI_ERRORBOX_NOTIFY_ACCEPT : UI_MSGBOX_NOTIFY_CONFIRMED,
                        0, nullptr);
            DestroyIfValid(id);
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiReauthBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const FrameProc proc = UiGetHooks().reauthProc ? UiGetHooks().reauthProc : UiScreenStandInProc;
        const FrameId dialog = FrameCreate(id, REAUTH_DIALOG_STYLE, DIALOG, proc, 0);
        FramePushClass(dialog, UiCtlDlgProc, 0);
        break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const unsigned code = ((const FrameMsgNotify*)p1)->notifyId;
        if (code == 6 || code == 7) {
            // The two codes change places on the way up: the dialog's 6 arrives as 7 (accept) and
            // its 7 as 6 (confirmed), in line with the choice box.
            FrameNotify(id, code == 6 ? 7 : 6, 0, nullptr);
            DestroyIfValid(id);
        }
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

FrameId UiMsgBoxCreate(FrameId parent, unsigned childId, const wchar_t codedText[], bool noImage, bool wide) {
    // The options are style bits because UiMsgBoxProc reads them back on creation: with both set
    // the style is 0x30A0.
    const unsigned styles = UI_MSGBOX_STYLE | (noImage ? UI_MSGBOX_NO_IMAGE : 0) | (wide ? UI_MSGBOX_WIDE : 0);
    return FrameCreate(parent, styles, childId, UiMsgBoxProc, (uintptr_t)codedText);
}

FrameId UiReauthBoxCreate(FrameId parent, unsigned childId) {
    return FrameCreate(parent, 0x80, childId, UiReauthBoxProc, 0);
}

// The code decides the box. Code 14 ignores the text, 104 shows it without the number, and the
// others show text and number together.
FrameId UiErrorBoxCreateText(FrameId parent, unsigned childId, const wchar_t codedText[], unsigned code) {
    if (code == CODE_REAUTH)
        return UiReauthBoxCreate(parent, childId);
    if (code == CODE_CHOICE)
        return FrameCreate(parent, UI_MSGBOX_STYLE, childId, UiErrorChoiceBoxProc, (uintptr_t)codedText);
    const unsigned styles = code == CODE_WIDE ? UI_MSGBOX_STYLE | UI_MSGBOX_WIDE : UI_MSGBOX_STYLE;
    // The combined text is a scratch text, so the box has to be created before the next
    // TextFreeScratch.
    return FrameCreate(parent, styles, childId, UiMsgBoxProc, (uintptr_t)UiErrorWithCode(codedText, code));
}

// UiErrorGetText supplies the text and the code together; the code, not the kind, then chooses the
// box.
FrameId UiErrorBoxCreate(FrameId parent, unsigned childId, unsigned kind, const UiErrorRecord* record) {
    unsigned code = 0;
    const wchar_t* text = UiErrorGetText(kind, record, &code);
    return UiErrorBoxCreateText(parent, childId, text, code);
}

// Codes 25, 29 and 31 have strings that take the name; other codes use their usual text with the
// name passed along. A null name counts as empty. Here the choice box shows the number too.
FrameId UiErrorBoxCreateType(FrameId parent, unsigned childId, unsigned code, const wchar_t name[]) {
    const wchar_t* text;
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, name ? name : L""}, {}};
    switch (code) {
    case 25: text = TextEncodeParams(STR_TYPE_25, params); break;
    case 29: text = TextEncodeParams(STR_TYPE_29, params); break;
    case 31: text = TextEncodeParams(STR_TYPE_31, params); break;
    default: text = UiErrorCodeText(code, name ? name : L""); break;
    }
    return FrameCreate(parent, BOX_CHOICE_STYLE, childId, code == CODE_CHOICE ? UiErrorChoiceBoxProc : UiMsgBoxProc,
                       (uintptr_t)UiErrorWithCode(text, code));
}

FrameId UiErrorBoxCreateCode(FrameId parent, unsigned childId, unsigned code) {
    return UiErrorBoxCreateText(parent, childId, UiErrorCodeText(code), code);
}
