// The Game frame's dialogs (a notice, a party confirmation) and the root's
// quit and options dialogs.
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "engine/dialog/dlgmsg.h"
#include "qm/ui/controls/uimsgdlg.h"
#include "qm/ui/uigame.h"
#include "qm/ui/uiint.h"

namespace {

// Builds message dialogs and turns their answers into UI actions. The notice and confirmation
// procs layer texts and styles over the shared message dialog proc. The root proc registers its
// keys and broadcasts on creation, routes both into one key command that checks the UI state, and
// opens the quit dialog or toggles the options. The quit dialog's answer returns as a child
// notification and may become an exit request broadcast. No dialog id is stored: an open dialog is
// found again by its child code under the root.
enum : unsigned {
    STR_OK = 23,
    STR_YES = 25,
    STR_NO = 26,
    STR_QUIT = 1145,
    STR_OPTIONS = 1345,
    STR_TO_CHARACTERS = 58772,
};
enum : unsigned {
    KEY_QUIT = 135,
    KEY_OPTIONS = 141,
    KEY_OPTIONS_GAME = 193,
};
enum : unsigned {
    ROOT_CHILD_OPTIONS = 0,
    ROOT_CHILD_QUIT = 1,
};
const unsigned NOTICE_STYLES = 0x288000, CONFIRM_STYLES = 0x294000, QUIT_STYLES = 0x354000;
const unsigned OPTIONS_DLG_FLAGS = UI_DLG_CLOSABLE | UI_DLG_RESIZE_X | UI_DLG_RESIZE_Y | UI_DLG_CAPTION;

// Takes a string id and encodes it first. Text that is already coded must bypass this and go
// straight to FrameSendMsg.
void SetText(FrameId dialog, unsigned msg, unsigned id) {
    FrameSendMsg(dialog, msg, (void*)TextEncodeId(id), nullptr);
}

void OpenQuitDialog(FrameId root, unsigned state) {
    if (state == UI_STATE_PREGAME_LOGIN || state == UI_STATE_LOADING || state == UI_STATE_ACCOUNT ||
        state == UI_STATE_GAME_LEAVING)
        return;
    // An open quit dialog is replaced, not kept, because its buttons and labels depend on the
    // state at the time it is opened.
    if (const FrameId old = FrameGetChild(root, ROOT_CHILD_QUIT))
        FrameDestroy(old);
    // In the game there are three buttons: Yes, No relabelled with STR_TO_CHARACTERS, and Cancel
    // relabelled with STR_NO. Elsewhere No keeps its plain meaning. OnQuitAnswer relies on this
    // mapping, so change both together.
    const unsigned styles = QUIT_STYLES | (state == UI_STATE_GAME ? DLG_MSG_STYLE_BTN_CANCEL : 0);
    const FrameId dialog = FrameCreate(root, styles, ROOT_CHILD_QUIT, UiMsgDlgProc, (uintptr_t)TextEncodeId(STR_QUIT));
    FramePushClass(dialog, UiCtlDlgProc, 0);
    SetText(dialog, DLG_MSG_MSG_SET_YES, STR_YES);
    if (state == UI_STATE_GAME) {
        SetText(dialog, DLG_MSG_MSG_SET_NO, STR_TO_CHARACTERS);
        SetText(dialog, DLG_MSG_MSG_SET_CANCEL, STR_NO);
    } else {
        SetText(dialog, DLG_MSG_MSG_SET_NO, STR_NO);
    }
}

void ToggleOptions(FrameId root, unsigned key, unsigned state) {
    if (state == UI_STATE_LOADING || state == UI_STATE_NONE)
        return;
    unsigned styles;
    if (state == UI_STATE_GAME) {
        // In the game key 141 gives styles 0x20 and key 193 gives 0x2020. In the other accepted
        // states 193 is ignored and 141 gives 0x1020.
        styles = key == KEY_OPTIONS ? 0x20 : 0x2020;
    } else {
        if (key == KEY_OPTIONS_GAME)
            return;
        styles = 0x1020;
    }
    // A second press closes the dialog. This comes after the state and key checks, so a refused
    // key cannot close it either.
    if (const FrameId options = FrameGetChild(root, ROOT_CHILD_OPTIONS)) {
        FrameDestroy(options);
        return;
    }
    const FrameProc proc = UiGetHooks().optionsProc ? UiGetHooks().optionsProc : UiScreenStandInProc;
    const FrameId options = FrameCreate(root, styles, ROOT_CHILD_OPTIONS, proc, 0, L"Options");
    FramePushClass(options, UiCtlDlgProc, OPTIONS_DLG_FLAGS);
    FrameSetTitle(options, TextEncodeId(STR_OPTIONS));
    // The caption names the first key that opens the dialog.
    unsigned index = 0, osKey = 0;
    if (UiGetHooks().keyGetName && FrameKeyToOsKey(KEY_OPTIONS, &index, &osKey))
        FrameSetHotkey(options, UiGetHooks().keyGetName(osKey));
    FrameApplyForm(root, L"UiOptions");
}

// The quit dialog's answer; false to pass the notification on.
bool OnQuitAnswer(FrameId root, FrameId dialog, unsigned code) {
    // The state is read again when the answer arrives. Returning false leaves the dialog open and
    // lets the base proc see the notification.
    const unsigned state = UiGetState();
    if (state == UI_STATE_PREGAME_LOGIN || state == UI_STATE_LOADING || state == UI_STATE_GAME_LEAVING)
        return false;
    const bool game = state == UI_STATE_GAME;
    // The button labelled STR_NO: Cancel in the game, No elsewhere. It only dismisses the dialog.
    if ((code == DLG_MSG_NOTIFY_CANCEL && game) || (code == DLG_MSG_NOTIFY_NO && !game)) {
        FrameDestroy(dialog);
        return true;
    }
    if ((code == DLG_MSG_NOTIFY_NO && game) || code == DLG_MSG_NOTIFY_YES) {
        FrameDestroy(dialog);
        if (code != DLG_MSG_NOTIFY_YES)
            UI_HOOK(missionResetChapterMasks);
        // The second word separates the two ways out: {1, 1} for going to the characters, {1, 0}
        // for a plain Yes.
        uint32_t request[2] = {1, code == DLG_MSG_NOTIFY_NO ? 1u : 0u};
        FrameBroadcast(UI_MSG_EXIT_REQUEST, request, sizeof(request));
        if (const FrameId options = FrameGetChild(root, ROOT_CHILD_OPTIONS))
            FrameDestroy(options);
        return true;
    }
    return false;
}

// A message dialog of one kind: base styles added at creation, texts set once made.
int DialogClassInfo(void* p1, unsigned styles) {
    FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
    // Messages the dialog procs do not handle reach this proc through FrameCallBaseProc. The
    // styles are ORed in, so those given by the creator survive.
    info->baseProc = UiMsgDlgProc;
    *info->styles |= styles;
    return 0;
}

}  // namespace

int UiGameNoticeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return DialogClassInfo(p1, NOTICE_STYLES);
    case FRAME_MSG_CREATE: {
        const FrameId id = hdr->frameId;
        SetText(id, DLG_MSG_MSG_SET_OK, STR_OK);
        // p1 points at the creation parameter, which is itself the coded text, so the creator must
        // pass coded text and not a string id.
        FrameSendMsg(id, DLG_MSG_MSG_SET_TEXT, (void*)*(const uintptr_t*)p1, nullptr);
        FramePushClass(id, UiCtlDlgProc, 0);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiGameConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return DialogClassInfo(p1, CONFIRM_STYLES);
    case FRAME_MSG_CREATE: {
        const FrameId id = hdr->frameId;
        SetText(id, DLG_MSG_MSG_SET_NO, STR_NO);
        SetText(id, DLG_MSG_MSG_SET_YES, STR_YES);
        FrameSendMsg(id, DLG_MSG_MSG_SET_TEXT, (void*)*(const uintptr_t*)p1, nullptr);
        FramePushClass(id, UiCtlDlgProc, 0);
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Keys and broadcasts both come through here, so the same state checks apply to each. Other keys
// do nothing.
void UiRootKeyCommand(FrameId root, unsigned key) {
    const unsigned state = UiGetState();
    if (key == KEY_QUIT)
        OpenQuitDialog(root, state);
    else if (key == KEY_OPTIONS || key == KEY_OPTIONS_GAME)
        ToggleOptions(root, key, state);
}

int UiRootDialogsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId root = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The destroy case must undo these registrations with the same keys, the same value 4 and
        // the same messages; extend both lists together.
        for (unsigned key : {KEY_OPTIONS_GAME, KEY_OPTIONS, KEY_QUIT})
            FrameRegisterKey(root, key, 4);
        for (unsigned msg : {(unsigned)UI_MSG_LOADING_BEGINS, (unsigned)UI_MSG_OPEN_QUIT_DIALOG, (unsigned)UI_MSG_OPEN_OPTIONS})
            FrameRegisterBroadcast(root, msg);
        return 0;
    case FRAME_MSG_DESTROY:
        for (unsigned key : {KEY_OPTIONS_GAME, KEY_OPTIONS, KEY_QUIT})
            FrameUnregisterKey(root, key, 4);
        for (unsigned msg : {(unsigned)UI_MSG_LOADING_BEGINS, (unsigned)UI_MSG_OPEN_QUIT_DIALOG, (unsigned)UI_MSG_OPEN_OPTIONS})
            FrameUnregisterBroadcast(root, msg);
        return 0;
    case FRAME_MSG_KEY_DOWN: {
        const unsigned key = ((const FrameMsgKey*)p1)->key;
        if (key == KEY_QUIT || key == KEY_OPTIONS || key == KEY_OPTIONS_GAME) {
            // The key counts as handled even when the current state makes the command do nothing.
            UiRootKeyCommand(root, key);
            return 1;
        }
        break;
    }
    case UI_MSG_OPEN_QUIT_DIALOG: UiRootKeyCommand(root, KEY_QUIT); return 0;
    case UI_MSG_OPEN_OPTIONS: UiRootKeyCommand(root, KEY_OPTIONS); return 0;
    case UI_MSG_LOADING_BEGINS:
        // Must happen here, since ToggleOptions refuses to act while loading and the key could not
        // close an options dialog left open. The message still goes on to the base proc.
        for (unsigned child : {ROOT_CHILD_QUIT, ROOT_CHILD_OPTIONS}) {
            if (const FrameId dialog = FrameGetChild(root, child))
                FrameDestroy(dialog);
        }
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // OnQuitAnswer is tested last because it acts on the answer. When it returns true the
        // sending dialog has been destroyed, so the notification is not passed on.
        if (FrameGetChildCode(n->frameId) == ROOT_CHILD_QUIT && n->notifyId >= FRAME_NOTIFY_EX &&
            OnQuitAnswer(root, n->frameId, n->notifyId))
            return 0;
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
