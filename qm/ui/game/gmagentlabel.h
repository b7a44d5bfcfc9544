// An agent's name with the abbreviations of its professions and its number
// beside it (GmAgentNameLabelProc), as the status control and the party
// entries show it, and the profession text the commander titles and the
// party window use. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"

// Styles of the label.
const unsigned AGENT_LABEL_STYLE_NO_NUMBER = 0x1000;  // the professions without the number
const unsigned AGENT_LABEL_STYLE_NO_NAME = 0x2000;
const unsigned AGENT_LABEL_STYLE_FADED = 0x4000;     // the label at half opacity
const unsigned AGENT_LABEL_STYLE_CHARACTER = 0x8000;  // a character even without a view

enum : unsigned {
    AGENT_LABEL_CHILD_NAME,
    AGENT_LABEL_CHILD_PROFESSION,
};
enum : unsigned {
    AGENT_LABEL_MSG_AGENT = 70,        // p1: agent id (clears the player)
    AGENT_LABEL_MSG_COLOR = 71,        // p1: const uint32_t* colour of both texts
    AGENT_LABEL_MSG_ENABLE = 72,       // p1: flag; a disabled label stops following its agent
    AGENT_LABEL_MSG_TEXT_STYLE = 73,   // p1: text style of both texts
    AGENT_LABEL_MSG_PLAYER = 74,       // p1: player id (its agent becomes the label's)
    AGENT_LABEL_MSG_NAME = 75,         // p1: coded text
    AGENT_LABEL_MSG_PROFESSIONS = 76,  // p1: const uint32_t[3] {primary, secondary, number or -1}
};
int GmAgentNameLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// "W/Mo 20": the abbreviations of the professions (0 none) and the number
// (-1 none) as coded scratch text; with neither profession the number alone,
// and the empty text without it either.
const wchar_t* GmProfessionLevelText(unsigned primary, unsigned secondary, int number);
// The same of an agent's view: its professions and its number.
const wchar_t* GmAgentProfessionLevelText(AgentId agent);
