// The game's look pushed onto frames and engine controls: the game dialog
// frame (art, caption, close box, resize grip, Escape), game buttons and
// check boxes, the message dialog in game style, the text view and a text
// label on a panel.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Class flags of UiCtlDlgProc (the word given to FramePushClass).
const unsigned UI_DLG_CLOSABLE = 0x01;        // close box; Escape may close
const unsigned UI_DLG_NO_ESCAPE = 0x02;       // Escape does not close even when closable
const unsigned UI_DLG_NO_PLACED_MSG = 0x04;   // no UI_MSG_DIALOG_PLACED after a move or resize
const unsigned UI_DLG_RESIZE_X = 0x08;        // grip, across
const unsigned UI_DLG_RESIZE_Y = 0x10;        // grip, up and down
const unsigned UI_DLG_NARROW = 0x20;          // narrow margins
const unsigned UI_DLG_CAPTION = 0x40;         // caption bar; implied by either resize flag
const unsigned UI_DLG_TINTED = 0x80;          // caption-less art drawn tinted

// Control message: p1 the background colour (0xAARRGGBB); a non-zero alpha
// adds a solid background.
const unsigned UI_DLG_MSG_SET_BACKGROUND = 0x7fffffff;

// Broadcast after a game dialog was moved or resized; payload: the frame id.
const unsigned UI_MSG_DIALOG_PLACED = 0x10000083;
// The flag preference that keeps Escape from closing game dialogs.
const unsigned UI_PREF_FLAG_NO_ESCAPE_CLOSE = 69;
const unsigned UI_KEY_ESCAPE = 9;

// Game text colours of the shared controls.
const uint32_t UI_TEXT_NORMAL = 0xFFF0F0F0;
const uint32_t UI_TEXT_DISABLED = 0xFFA0A0A0;
const uint32_t UI_TEXT_SELECTED = 0xFFFFEAB8;

int UiCtlDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Escape (key 9) is registered while the dialog is closable, allows Escape
// and the preference does not forbid it.
void UiCtlDlgSetEscapeKey(FrameId frameId, bool closable, bool escapeAllowed);

// Class flags of UiCtlBtnProc.
const unsigned UI_BTN_CHECK = 0x01;
const unsigned UI_BTN_MIN_WIDTH_100 = 0x02;
const unsigned UI_BTN_MIN_WIDTH_120 = 0x04;
const unsigned UI_BTN_STYLE_ART = 0x20000;  // the face is drawn from the game's art
int UiCtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);

int UiCtlViewProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned UI_PANEL_TEXT_STYLE_ART = 0x4;  // the panel art behind the text
int UiCtlPanelTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Adds the second rectangle's fields to the first; returns the sum.
FrameRect UiRectAddInset(FrameRect* rect, const FrameRect& inset);

// The pseudo path of an archive file, for the art of the game's controls.
struct UiArtPath {
    wchar_t path[8];
    explicit UiArtPath(unsigned fileId);
};
