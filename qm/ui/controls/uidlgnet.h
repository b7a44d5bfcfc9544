// The network dialogs: the cancel dialog that stands hidden over a screen
// while a request to the services is under way and shows itself after 3
// seconds, and the time-out dialog that counts seconds down and, at zero,
// reports what its revert button reports (code 9) and closes.
#pragma once

#include "engine/frame/frame.h"

// The cancel dialog's button notifies its opener with code 7 and leaves the
// dialog open: the opener cancels its request and destroys the dialog.
int DlgNetCancelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Create parameter: the coded message, shown with the remaining seconds.
int DlgTimeoutProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void DlgTimeoutStart(FrameId dialog, unsigned seconds);
