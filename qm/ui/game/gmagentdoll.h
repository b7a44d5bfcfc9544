// The agent doll (GmAgentDollProc): a live portrait of any character agent
// on the equipment doll, kept dressed in the agent's appearance and
// equipment, taking equippable items dropped on it; and the posse roster
// (GmPosseRosterProc): eight doll tiles of the player and the player's
// heroes in the party, one of them selected, for windows that act on behalf
// of one of them. Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Styles of the agent doll.
const unsigned AGENT_DOLL_STYLE_ENABLE_BACKGROUND = 0x1000;
const unsigned AGENT_DOLL_STYLE_PANEL = 0x2000;     // a panel frame behind the doll
const unsigned AGENT_DOLL_STYLE_NAME_TIP = 0x4000;  // the agent's name as tip

enum : unsigned {
    AGENT_DOLL_CHILD_PANEL,
    AGENT_DOLL_CHILD_DOLL,
    AGENT_DOLL_CHILD_HIGHLIGHT,
};
// The agent doll's messages follow the equipment doll's (70-83).
enum : unsigned {
    AGENT_DOLL_MSG_AGENT = 84,       // p1: agent id (0 none)
    AGENT_DOLL_MSG_BACKGROUND = 85,  // p1: const uint32_t[2] {colour, snap}; needs the background style
    AGENT_DOLL_MSG_HOT = 86,         // p1: flag
    AGENT_DOLL_MSG_SELECTED = 87,    // p1: flag
    AGENT_DOLL_MSG_MOUSE = 88,       // p1: the equipment doll's mouse record
    AGENT_DOLL_MSG_CAPE = 89,        // p1: const GuildCliCape* kept as a copy, or null
    AGENT_DOLL_MSG_VIEW = 90,        // p1: const uint32_t[2] {preset, snap}
};
// Notifications to the parent: the inner doll's button and mouse-over payloads.
const unsigned AGENT_DOLL_NOTIFY_BUTTON = 8;
const unsigned AGENT_DOLL_NOTIFY_MOUSE_OVER = 9;
int GmAgentDollProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Whether an item dropped on the doll of an agent is taken: the agent has an
// inventory, the item is equippable, and a hero takes only weapons.
bool GmAgentDollTakesItem(uint32_t agent, uint32_t item);

// --- the posse roster.
enum : unsigned {
    POSSE_ROSTER_MSG_GET_SELECTED = 70,  // p1: uint32_t* gets the selected agent
    POSSE_ROSTER_MSG_SELECT = 71,        // p1: agent id
};
// Tiles: placeholders 0-7, the agents' dolls POSSE_ROSTER_CHILD_AGENT + agent.
const unsigned POSSE_ROSTER_TILES = 8;
const unsigned POSSE_ROSTER_CHILD_AGENT = 0x1000000;
// Notification to the parent: the selection changed (param: the agent).
const unsigned POSSE_ROSTER_NOTIFY_SELECTED = 6;
// Raised when the selection all rosters share changes (no payload).
const unsigned UI_MSG_POSSE_SELECTION = 0x100001b0;
int GmPosseRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The tile colours.
const uint32_t POSSE_TILE_COLOR = 0xff100060, POSSE_TILE_SELECTED_COLOR = 0xfff0d050,
               POSSE_TILE_EMPTY_COLOR = 0xff000000;
