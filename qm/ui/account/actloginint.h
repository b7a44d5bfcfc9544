// What the login screen's files share among themselves.
#pragma once

#include "engine/frame/frame.h"

// The region the authentication server announced, or -1 before it has.
int ActServerRegion();
// The text language in force (0 while none is chosen).
unsigned ActTextLanguage();
// Destroys a frame unless it is gone or on its way out.
void ActDestroy(FrameId frame);
// A child created as a text button in the login screen's colours.
FrameId ActCreateTextBtn(FrameId parent, unsigned code, unsigned textId, const wchar_t name[]);
