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

// The chat's edit with name completion, its completion list and entries.
int UiCtlEditAutoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlCompletionListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlListEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// True when the list stands below its edit: its art is drawn upside down.
bool UiCtlCompletionListIsBelow(FrameId list);

// The input method's windows in the game's look.
int UiCtlImeCandProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlImeReadingProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlImePageNextProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlImePagePrevProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlImeCandRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int UiCtlImeCandHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The small game button: a face only while pushed or under the mouse.
int UiCtlSmallBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
