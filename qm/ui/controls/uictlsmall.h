// Small game controls: a two-state bullet, the expand arrow button, a
// container that brightens under the mouse, tabbed pages, the game's list
// look and text in the game's text style.
#pragma once

#include "engine/frame/frame.h"

// The class query's answer of a control on a base that adds styles to its frame.
int UiCtlAnswerClass(void* classInfo, FrameProc base, unsigned addStyles);

// Message 74 of the bullet: p1 true shows image 0, false image 1.
const unsigned UI_BULLET_MSG_SET = 74;
int UiCtlBulletProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Expanded (ticked) shows image 2, collapsed 0; one more under the mouse.
int UiCtlBtnExpandProc(const FrameMsgHdr* hdr, void* p1, void* p2);
unsigned UiCtlBtnExpandImage(bool expanded, bool mouseOver);

// Pushed on a container: opacity 0.7, 1.0 while the mouse is in it.
const float UI_FADE_DIM = 0.7f;
int UiCtlFadeContainerProc(const FrameMsgHdr* hdr, void* p1, void* p2);

int UiCtlPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlPagePanelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlPageTabProc(const FrameMsgHdr* hdr, void* p1, void* p2);

int UiCtlListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Style 0x20000 of the styled text: half a line above and below.
const unsigned UI_STYLED_TEXT_SPACED = 0x20000;
int UiCtlStyledTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The check button that hides the interface (input and cursor) after eleven
// idle seconds while it is ticked; any input shows it again. One at a time:
// a second destroys the first. Message 71 ticks or unticks it (p1) as the
// player would.
const unsigned UI_HIDEUI_MSG_SET = 71;
const unsigned UI_HIDEUI_TIMER_COUNTDOWN_DELAY = 1;
int UiCtlHideUiProc(const FrameMsgHdr* hdr, void* p1, void* p2);
