// The bulleted text list: a HUD panel of the short texts the character client
// keeps (CharCliBulletTextEnum), headings and bulleted items. It fades in over
// a second when texts arrive and its queue lets it show, stays 21 seconds and
// fades out; it is invisible (opacity 0) otherwise and is never destroyed by
// a close. It lives as the only item of the view's "Blurb" frame queue
// (GmViewCreateBlurbQueue), which decides when it may show, and talks to it
// with the queue's messages and notifications (uiframequeue.h).
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Child codes.
const unsigned GM_VIEW_CHILD_BLURB = 94;     // the view's "Blurb" queue
const unsigned GM_BLURB_CHILD_BULLETS = 0;   // the list in its queue
const unsigned GM_BULLET_LIST_CHILD_ITEMS = 0;  // the frame list of the items
const unsigned GM_BULLET_ITEM_CHILD_TEXT = 0;
const unsigned GM_BULLET_ITEM_CHILD_BULLET = 1;

// Messages of the list (the queue's: show, hide) and of its items.
enum : unsigned {
    GM_BULLET_LIST_MSG_SHOW = 70,
    GM_BULLET_LIST_MSG_HIDE = 71,  // p2: uint32_t* answer, set to 0: the list hides itself
    GM_BULLET_ITEM_MSG_SHOW_BULLET = 70,  // p1: flag
};

const float GM_BULLET_LIST_SECONDS = 21;  // shown this long before it fades out
const float GM_BULLET_LIST_FADE_SECONDS = 1;
const float GM_BULLET_LIST_MAX_WIDTH = 500;
const unsigned GM_BULLET_LIST_SOUND = 0x1023884;  // archive file of the arrival sound
const unsigned GM_BULLET_HEADING_STYLE = 8, GM_BULLET_ITEM_STYLE = 7;  // text styles
const uint32_t GM_BULLET_HEADING_COLOR = 0xFFFFEAB8;

int GmBulletListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Create parameter: the const CharCliBulletText*.
int GmBulletListItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The view's "Blurb" queue (child 94) with the list as its only item; returns
// the list's frame.
FrameId GmViewCreateBlurbQueue(FrameId view);
