// The URL button: a text button that opens one of a fixed set of web pages,
// chosen by a row index (the create parameter, or message 81).
#pragma once

#include "engine/frame/frame.h"

const unsigned UI_URL_ROWS = 26;
const unsigned UI_URL_MSG_SET_ROW = 81;  // p1: row index

int UiCtlUrlProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The URL id and caption text id of a row.
unsigned UiCtlUrlGetUrlId(unsigned row);
unsigned UiCtlUrlGetTextId(unsigned row);
