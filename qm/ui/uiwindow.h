// The one way to make a game window. A window is described by a UiWindowDef
// (its procedure, frame name, dialog class flags, style, title and window
// preference); UiWindowCreate makes its frame under a parent with the game
// dialog class (UiCtlDlgProc) pushed on it, its title set and its remembered
// placement restored, and from then on saves each move or resize of the
// player's into the window preference. The window's procedure makes its
// child controls from a table of UiWindowChild rows (UiWindowCreateChildren)
// on its create message, numbers its own messages from 70 and reports to its
// parent with notification 6 (done) or 7 (cancelled). A window that sends a
// request to the services opens the wait box over itself while the request
// runs (UiWindowWaitOpen) and shows a failure in the error box
// (UiWindowShowResult).
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/ui/ui.h"

const unsigned UI_KEY_NONE = 298;       // a key command that names none
const unsigned UI_WINDOW_NO_PREF = 102;  // PREF_WINDOWS: a window whose placement is not remembered

struct UiWindowDef {
    FrameProc proc;
    const wchar_t* name;  // the frame's name, which forms use; may be null
    unsigned dlgFlags;    // UiCtlDlgProc's class flags; its resize flags keep the remembered width and height
    unsigned style;       // at creation
    unsigned title;       // text id, or UI_TEXT_NONE (ui.h)
    unsigned keyCommand;  // the key command whose first key the caption names, or UI_KEY_NONE
    unsigned windowPref;  // or UI_WINDOW_NO_PREF
    const wchar_t* form;  // a form applied to the parent before the placement is restored; may be null
};

// The frame (hidden at first with hidden), the dialog class, the title and
// the key's name, the parent's form, the remembered placement.
FrameId UiWindowCreate(FrameId parent, unsigned childCode, const UiWindowDef& def, uintptr_t createParam,
                       bool hidden = false);
// The title and the key's name again, as after a change of the key bindings.
void UiWindowSetCaption(FrameId window, unsigned title, unsigned keyCommand);
// The stored placement of the preference on the window; a size not kept is
// the window's natural one (0). Nothing for UI_WINDOW_NO_PREF.
void UiWindowRestorePlacement(FrameId window, bool keepWidth, bool keepHeight, unsigned windowPref);
// The window's present placement into the preference, its visibility kept.
void UiWindowSavePlacement(FrameId window, unsigned windowPref);

// A row of a window's child table.
struct UiWindowChild {
    unsigned childCode;
    FrameProc proc;
    unsigned style;
    uintptr_t createParam;
    const wchar_t* name;  // may be null
};
// Makes the rows' frames in order; returns the last one's id.
FrameId UiWindowCreateChildren(FrameId window, const UiWindowChild rows[], unsigned count);
template <unsigned N>
FrameId UiWindowCreateChildren(FrameId window, const UiWindowChild (&rows)[N]) {
    return UiWindowCreateChildren(window, rows, N);
}

// The wait box: the network cancel dialog as the window's child, hidden for
// its first seconds; its cancel notifies the window with 7 and the window
// cancels its request and closes the box.
FrameId UiWindowWaitOpen(FrameId window, unsigned childCode);
void UiWindowWaitClose(FrameId window, unsigned childCode);
// A request's result: 0 success and 1 cancelled show nothing; any other code
// opens the error box as the window's child with the code. True for success.
bool UiWindowShowResult(FrameId window, unsigned childCode, unsigned result);
