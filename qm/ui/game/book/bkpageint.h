// Inside the page-turning book: its sheets and the page halves they show.
#pragma once

#include "engine/frame/frame.h"

// The halves: create parameter the side (0 left, 1 right). Message 72 fills
// them: a page half with the page, a contents half with a BkTocRange.
enum : unsigned { BK_SIDE_LEFT = 0, BK_SIDE_RIGHT = 1 };
struct BkTocRange {
    unsigned first, end;  // pages first..end, end excluded
};
int BkLeftHalfProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int BkRightHalfProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int BkTocHalfProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A contents entry's title was clicked: jump to the page (param).
const unsigned BK_NOTIFY_JUMP = 13;

// A sheet: message 71 shows a page (-1 none, 0 the contents), message 70 lays
// it out for the fold; it raises the halves' notifications, a take-out with
// its page.
struct BkSheetFold {
    float x;
    unsigned flat;  // 1: the sheet lies flat
    unsigned direction;
};
const unsigned BK_SHEET_MSG_FOLD = 70, BK_SHEET_MSG_PAGE = 71;
int BkSheetProc(const FrameMsgHdr* hdr, void* p1, void* p2);
