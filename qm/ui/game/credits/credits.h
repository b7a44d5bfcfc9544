// The credits: a roll that scrolls up over the game view and removes itself
// once it has passed, or (frame style CREDITS_STYLE_BROWSER) a browser whose
// drop list picks the chapter. Message 70 fills the window with a chapter's
// categories, each the credits record's title, category and name lists.
// Game thread only.
#pragma once

#include "engine/frame/frame.h"

const unsigned CREDITS_STYLE_BROWSER = 0x1000;
const unsigned CREDITS_MSG_FILL = 70;  // p1: the chapter
int GmCreditsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A category: create parameter the credits record (required).
int GmCreditsCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child codes of a category's lines: the single-column entries from
// CREDITS_CODE_SINGLE, the two-column ones from CREDITS_CODE_PAIRS (odd
// codes the left column).
const unsigned CREDITS_CODE_TITLE = 0, CREDITS_CODE_CATEGORY = 1;
const unsigned CREDITS_CODE_SINGLE = 2, CREDITS_CODE_SINGLE_TERM = 0x1000002;
const unsigned CREDITS_CODE_PAIRS = 0x1000003, CREDITS_CODE_PAIRS_TERM = 0x11000003;
