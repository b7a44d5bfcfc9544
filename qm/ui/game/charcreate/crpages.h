// The procedures of the creation frame's pages: each gets the creation
// context as its create parameter.
#pragma once

#include "engine/frame/frame.h"

int CrBodyScaleProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrCameraHelpProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrChapterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrAppearanceDollProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrItemColorGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrNameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrProfessionProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrSexProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreBtnPrevProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int StoreBtnNextProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrStateCreateBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrStateTitleProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct CCrContext;
// The creation context a page's create message carries (asserted).
CCrContext* CrPageContext(void* createP1);

// The click of the pages: their choice, or a button.
const unsigned CR_NOTIFY_CHOICE = 6;
// The name page's question: the entered name (p1: size in characters, p2: wchar_t*).
const unsigned CR_NAME_MSG_GET_NAME = 70;
// The title's text (p1: coded text), the text control's own message.
const unsigned CR_TITLE_MSG_SET_TEXT = 76;
// Shared sounds.
const unsigned CR_SOUND_CLICK = 175328;
const unsigned CR_SOUND_SELECT = 175330;
void CrPlaySound(unsigned fileId);
