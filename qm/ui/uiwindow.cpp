// The shared making of game windows: the frame with the game dialog class,
// its title, its remembered placement kept in step with the player's moves,
// its child table, and the wait and error boxes over it.
#include "qm/ui/uiwindow.h"

#include "base/os/win32/core/ederror.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uidlgnet.h"
#include "qm/ui/uihooks.h"
#include "qm/ui/uimsgbox.h"

// Builds a window from its definition in a fixed order: frame, dialog class, caption, the parent's
// form, the stored placement, and last the procedure that saves later moves. Restoring and saving
// both go through the preference numbered in the definition, and that number travels as the class
// flags of the saving procedure. The child, wait and result helpers work on a finished window and
// find its boxes by child code, so they keep no state here. The value for no preference must equal
// the preference count, because saving accepts only numbers below it.
static_assert(UI_WINDOW_NO_PREF == PREF_WINDOWS);

namespace {

// Pushed on a window whose placement is remembered; its class flags are the
// window preference. The game dialog class broadcasts each move or resize.
int PlacementProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterBroadcast(hdr->frameId, UI_MSG_DIALOG_PLACED);
    // The broadcast carries the id of the window that was placed, so a window ignores the moves of
    // others. The dispatch bit is masked off to leave the bare preference number.
    if (hdr->msgId == UI_MSG_DIALOG_PLACED && p1 && *(const FrameId*)p1 == hdr->frameId)
        UiWindowSavePlacement(hdr->frameId, hdr->flags & ~CLASS_FLAG_DISPATCHABLE);
    // Both messages still go on to the classes beneath.
    return FrameCallBaseProc(hdr, p1, p2);
}

}  // namespace

FrameId UiWindowCreate(FrameId parent, unsigned childCode, const UiWindowDef& def, uintptr_t createParam,
                       bool hidden) {
    ASSERT(def.proc);
    // Equality is allowed here, unlike in saving, because it means the placement is not
    // remembered.
    ASSERT(def.windowPref <= UI_WINDOW_NO_PREF);
    const FrameId window =
        FrameCreate(parent, def.style | (hidden ? FRAME_STYLE_HIDDEN : 0), childCode, def.proc, createParam, def.name);
    FramePushClass(window, UiCtlDlgProc, def.dlgFlags);
    UiWindowSetCaption(window, def.title, def.keyCommand);
    // The form comes before the stored placement, so a remembered position overrides what the form
    // set.
    if (def.form)
        FrameApplyForm(parent, def.form);
    if (def.windowPref != UI_WINDOW_NO_PREF) {
        UiWindowRestorePlacement(window, def.dlgFlags & UI_DLG_RESIZE_X, def.dlgFlags & UI_DLG_RESIZE_Y,
                                 def.windowPref);
        // Pushed only after the restore, so the restore itself is not saved back as if the player
        // had moved the window.
        FramePushClass(window, PlacementProc, def.windowPref);
    }
    return window;
}

void UiWindowSetCaption(FrameId window, unsigned title, unsigned keyCommand) {
    // A title of UI_TEXT_NONE or above leaves the present title alone.
    if (title < UI_TEXT_NONE)
        FrameSetTitle(window, TextEncodeId(title));
    // The caption names the first key bound to the command.
    unsigned index = 0, osKey = 0;
    if (keyCommand != UI_KEY_NONE && UiGetHooks().keyGetName && FrameKeyToOsKey(keyCommand, &index, &osKey))
        FrameSetHotkey(window, UiGetHooks().keyGetName(osKey));
}

void UiWindowRestorePlacement(FrameId window, bool keepWidth, bool keepHeight, unsigned windowPref) {
    if (windowPref == UI_WINDOW_NO_PREF)
        return;
    PrefWindow stored;
    PrefGetWindow(windowPref, &stored);
    FramePosition position;
    PrefWindowGetPlacement(stored, &position);
    // The stored position goes in whole, and a size that is not kept is then reset over it. In the
    // other order the stored size would win.
    FrameSetPosition(window, position);
    if (!keepWidth)
        FrameSetWidth(window, 0);
    if (!keepHeight)
        FrameSetHeight(window, 0);
}

void UiWindowSavePlacement(FrameId window, unsigned windowPref) {
    // The no-preference value is one past the last preference, so it must not get here.
    ASSERT(windowPref < UI_WINDOW_NO_PREF);
    FramePosition position;
    FrameGetPosition(window, &position);
    PrefWindow stored;
    PrefWindowApplyPlacement(windowPref, position, &stored);
    PrefSetWindow(windowPref, stored);
}

FrameId UiWindowCreateChildren(FrameId window, const UiWindowChild rows[], unsigned count) {
    // With no rows the result is 0. The ids of earlier rows are not returned; they can be looked
    // up by child code.
    FrameId last = 0;
    for (unsigned i = 0; i < count; ++i)
        last = FrameCreate(window, rows[i].style, rows[i].childCode, rows[i].proc, rows[i].createParam, rows[i].name);
    return last;
}

FrameId UiWindowWaitOpen(FrameId window, unsigned childCode) {
    // A second open under the same code returns the box already there. Opens are not counted, so
    // one close ends it.
    if (const FrameId open = FrameGetChild(window, childCode))
        return open;
    return FrameCreate(window, 0, childCode, DlgNetCancelProc, 0);
}

void UiWindowWaitClose(FrameId window, unsigned childCode) {
    // Without an open box this does nothing, so callers need not track whether they opened one.
    if (const FrameId open = FrameGetChild(window, childCode))
        FrameDestroy(open);
}

bool UiWindowShowResult(FrameId window, unsigned childCode, unsigned result) {
    if (result == 0 || result == 1)
        return result == 0;
    // Whatever child holds this code is destroyed first, including a wait box opened under the
    // same code, so the error box can take its place.
    if (const FrameId old = FrameGetChild(window, childCode))
        FrameDestroy(old);
    UiErrorBoxCreateCode(window, childCode, result);
    return false;
}
