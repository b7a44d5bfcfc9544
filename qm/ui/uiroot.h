// The root frame's own pieces that other files of the UI and the tests reach.
#pragma once

#include "engine/frame/frame.h"

// Minimises a full-screen window first, hands the URL to the shell (which
// opens only http and https) and broadcasts UI_MSG_URL_OPENED.
void UiRootOpenUrl(const char url[]);
bool UiRootIsDebugOverlayOn();
bool UiRootIsUiHidden();
int UiCaptionBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiRatingNoticeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
