// The in-game web link: a text button that opens the game's wiki page (or a
// page of the URL table) about what its window shows, with the address in
// its tooltip. The owner sets the target with one of messages 70 to 75.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_WEBLINK_MSG_URL = 70,         // p1: URL id, 1..51
    UI_WEBLINK_MSG_QUEST = 71,       // p1: challenge id
    UI_WEBLINK_MSG_GUILD = 72,       // p1: the guild's name
    UI_WEBLINK_MSG_MAP = 73,         // p1: const UiWebLinkMap*
    UI_WEBLINK_MSG_SKILL = 74,       // p1: skill id
    UI_WEBLINK_MSG_PROFESSION = 75,  // p1: profession id
    UI_WEBLINK_MSG_GET_TEXT = 76,    // p2: TArray<wchar_t>*, the caption
    UI_WEBLINK_MSG_IS_AVAILABLE = 77,  // p2: uint32_t*
    UI_WEBLINK_MSG_SET_CAPTION = 78,   // p1: coded text
};
// Notification: the caption's text request finished (the button's 8, raised again as 7).
const unsigned UI_WEBLINK_NOTIFY_READY = 7;

struct UiWebLinkMap {
    uint32_t missionId;
    uint32_t missionMap;  // 0 outpost, 1 game map
};

const unsigned UI_CHALLENGES = 1440;
const unsigned UI_SKILLS = 3422;
const unsigned UI_CHAR_PROFESSIONS = 11;
const unsigned UI_WEBLINK_STYLE_TALL = 0x1000;  // 8 units taller than its caption

int UiCtlWebLinkProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// What the tooltip shows of an address: no plain-HTTP scheme, and only the
// host of a wiki address.
void UiWebLinkTipText(const char url[], char text[], unsigned chars);
