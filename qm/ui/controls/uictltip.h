// Tip panels and tooltips: the panel most small windows and every tooltip
// are drawn on (a tinted background, border art and, for a closable panel, a
// close box in its lower right corner), the tooltip of a fixed coded text,
// the tooltip whose text an object of the caller's computes again when
// notifications arrive, and a game button framed by a tip panel.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

// Class flag of UiCtlTipProc: the close box.
const unsigned UI_TIP_CLOSABLE = 0x1;
// Control message: p1 points to the panel colour (0xAARRGGBB); alpha 0 draws no fill.
const unsigned UI_TIP_MSG_SET_COLOR = 0x7fffffff;
int UiCtlTipProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles of a tip frame: its text's width limit (400 without either).
const unsigned UI_TIP_STYLE_NARROW = 0x1000;  // 200
const unsigned UI_TIP_STYLE_WIDE = 0x2000;    // 600
// Create parameter: the coded text.
int UiTipTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// What a factory tip shows.
class CUiTipContent {
public:
    virtual ~CUiTipContent() = default;
    virtual const wchar_t* GetText() = 0;  // coded text
    // Every message of the tip frame but class info, create, destroy and
    // measure; true when the text must be made again.
    virtual bool OnMessage(const FrameMsgHdr* hdr, void* p1, void* p2) = 0;
    // The notifications the tip must hear.
    virtual void GetBroadcasts(TArray<uint32_t>* ids) { (void)ids; }
};
struct UiTipFactoryParam {
    CUiTipContent* (*factory)(const UiTipFactoryParam* param);
    uint32_t value;
};
// Create parameter: a UiTipFactoryParam (FrameSetTip copies it).
int UiTipFactoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A game button on a tip panel; create parameter: the button's. Control
// messages go to the button, its notifications come from the panel.
int UiCtlTipBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The close box's place: 16 x 16, 4 in from the right and bottom edges of a
// w x h panel (y from the bottom).
bool UiTipInCloseBox(float x, float y, float w, float h);
