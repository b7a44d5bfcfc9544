// What the login screen's files share among themselves.
#pragma once

#include "engine/frame/frame.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/uimsgbox.h"

// The region the authentication server announced, or -1 before it has.
int ActServerRegion();
// The text language in force (0 while none is chosen).
unsigned ActTextLanguage();
// Destroys a frame unless it is gone or on its way out.
void ActDestroy(FrameId frame);
// A child created as a text button in the login screen's colours.
FrameId ActCreateTextBtn(FrameId parent, unsigned code, unsigned textId, const wchar_t name[]);

// Login results the dialogs answer in their own ways: the account logged
// out elsewhere, and the result shown as 247.
const unsigned ACT_LOGIN_ERROR_LOGGED_OUT = 8;
const unsigned ACT_LOGIN_ERROR_SHOWN_AS_247 = 3039, ACT_LOGIN_ERROR_247 = 247;
const unsigned ACT_LOGIN_ERROR_KIND = 14;  // the error boxes' kind for a login's result
// The error box's record of a login's result, shown with this code.
UiErrorRecord ActLoginErrorRecord(const NetCliLoginResult& result, unsigned code);
