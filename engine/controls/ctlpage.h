// The paged control: pages (child frames with codes from 0) and one tab
// button per page (a CtlBtnProc child whose code is the page code's
// complement). One page shows at a time and its button is checked. The
// buttons stand in a row (or rows) along the top edge, narrowed to fit; the
// pages fill the rest. A class on top supplies the art: the classes pushed on
// pages and buttons and the row metrics.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Styles.
const unsigned CTL_PAGE_STYLE_HIDE_SINGLE_TAB = 0x2000;       // one page: no button, the page fills it
const unsigned CTL_PAGE_STYLE_FIT_CURRENT_HEIGHT = 0x8000;    // measured height: the current page's
const unsigned CTL_PAGE_STYLE_FIT_CURRENT_WIDTH = 0x10000;    // measured width: the current page's
const unsigned CTL_PAGE_STYLE_MULTI_ROW = 0x20000;            // buttons wrap instead of narrowing

// Notifications: 6 a button click selected a page (param: page code);
// 7 a page's own notification (param: const CtlPageNotify*).
const unsigned CTL_PAGE_NOTIFY_SELECTED = 6;
const unsigned CTL_PAGE_NOTIFY_PAGE = 7;

// Messages.
const unsigned CTL_PAGE_MSG_ADD = 70;          // p1: const uintptr_t[5] page record, p2: FrameId* or null
const unsigned CTL_PAGE_MSG_DISABLE = 71;      // p1: page code
const unsigned CTL_PAGE_MSG_ENABLE = 72;       // p1: page code
const unsigned CTL_PAGE_MSG_GET_CURRENT = 73;  // p2: int*
const unsigned CTL_PAGE_MSG_GET_FRAME = 74;    // p1: page code, p2: FrameId*
const unsigned CTL_PAGE_MSG_GET_CODE = 75;     // p1: button code, p2: page code
const unsigned CTL_PAGE_MSG_IS_ENABLED = 76;   // p1: page code, p2: unsigned*
const unsigned CTL_PAGE_MSG_SELECT = 77;       // p1: page code; no notification
const unsigned CTL_PAGE_MSG_GET_ART = 78;      // hook, p1: single-page flag, p2: CtlPageArt*, preset

// The page record's words, in order.
enum : unsigned {
    CTL_PAGE_RECORD_BUTTON_PARAM,  // the button's create parameter
    CTL_PAGE_RECORD_STYLES,
    CTL_PAGE_RECORD_CODE,
    CTL_PAGE_RECORD_PROC,
    CTL_PAGE_RECORD_PARAM,
    CTL_PAGE_RECORD_WORDS,
};

struct CtlPageArt {
    FrameProc pageClass;
    FrameProc buttonClass;
    float rowStartX;
    float buttonSpacing;
    float gap;  // between the buttons and the pages
    float buttonHeight;
    float minButtonWidth;
};
#if !defined(_WIN64)
static_assert(sizeof(CtlPageArt) == 28);
#endif
const CtlPageArt CTL_PAGE_ART = {nullptr, nullptr, 0, 1.0f, 0, 20.0f, 0};

struct CtlPageNotify {
    uint32_t pageCode;
    uint32_t notifyId;
    uint32_t notifyParam;
};

int CtlPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

inline bool CtlPageIsBtnCode(int code) {
    return code < 0;
}
inline int CtlPageBtnCode(int pageCode) {
    return ~pageCode;
}
