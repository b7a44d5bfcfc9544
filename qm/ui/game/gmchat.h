// The game view's chat window (child 12, "Chat"): the log of the channels'
// lines, the tabs that choose where a typed line goes, the channel filters,
// the message line and the whisper name, in three states (collapsed, open,
// typing for a while). Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned GM_CHAT_TABS = 6;      // 0..5; 6 = none
const unsigned GM_CHAT_TAB_WHISPER = 5;
const unsigned GM_CHAT_STATES = 3;    // 0 collapsed, 1 open, 2 typing; 3 = not yet

// The messages the game view sends it.
enum : unsigned {
    GM_CHAT_MSG_COLLAPSE = 70,
    GM_CHAT_MSG_FOCUS = 71,
    GM_CHAT_MSG_IS_COLLAPSED = 72,  // p2: int*
    GM_CHAT_MSG_OPEN = 73,
    GM_CHAT_MSG_TYPE = 74,
    GM_CHAT_MSG_WHISPER = 75,  // p1: the name (plain text) or null
};
// A window puts a thing's name or link into the line.
const unsigned GM_CHAT_MSG_INSERT_TEXT = 0x10000189;  // p1: text
// Raised by a click on a template link.
const unsigned GM_CHAT_MSG_TEMPLATE_LINK = 0x100001b9;
struct GmChatTemplateLinkMsg {
    uint32_t zero;
    uint32_t type;  // 0 skills, 1 equipment
    const wchar_t* code;
    const wchar_t* name;
};

int GmChatProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Whether the player holds a key bound to the report command (never while
// observing): the windows that report a clicked skill, effect or target ask it.
bool GmChatIsReportKeyDown();
