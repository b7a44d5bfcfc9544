// The game's look of text entry, pushed on every edit frame: background art
// by focus, the caret, the selection, the input method's mode indicator, the
// text colours and margins.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int UiCtlEditBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Input-method languages as the input layer reports them.
const unsigned UI_IME_LANG_NONE = 0;
const unsigned IME_LANG_CHT = 2;
const unsigned IME_LANG_CHS = 3;
const unsigned UI_IME_LANG_NO_INDICATOR = 5;
const unsigned UI_IME_INDICATOR_IMAGES = 24;

// The indicator image for the input method's language and mode word; -1
// for none. The mode's high word picks among the Chinese methods' own
// images; one that would pass the last image shows none.
int UiCtlImeIndicatorImage(unsigned imeLang, uint32_t mode);
