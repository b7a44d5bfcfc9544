// The world actions on a target: which one a click or key does by default,
// and the request each sends. The characters' relations (friend, foe, ...)
// are not known to the client yet: every live character counts as a friendly
// one, whose default is to go to it (1), or to talk to it (2) for a hero's
// class in an outpost. Game thread only.
#pragma once

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/ui/game/gmviewinput.h"

// The default world action 0..5 of a valid target (asserted), or
// GMVIEW_ACTION_NONE.
unsigned GmCoreActionGetKind(AgentId target);
// Action 0..5 (asserted) on a valid target (asserted); the party is told of
// it while the chat's report key is held, unless noReport.
void GmCoreActionPerform(unsigned action, AgentId target, bool noReport);
// The game view's input hooks with these actions, the other services not installed.
const GmViewInputHooks* GmCoreActionHooks();

// The core actions the action menu lists: the world actions 0..5 as
// GM_CORE_ACTION_WORLD_FIRST + action, and calling the target to the party's
// attention.
const unsigned GM_CORE_ACTIONS = 31;
const unsigned GM_CORE_ACTION_CALL_TARGET = 3;
const unsigned GM_CORE_ACTION_WORLD_FIRST = 24;
// The trade action asks the game view for a trade with the target (value: agent).
const unsigned GM_CORE_ACTION_MSG_TRADE = 0x100001a0;
// What decides a target's actions.
struct GmCoreTarget {
    bool listed;        // a valid view while the player is not observing
    bool self;          // the controlled character, or the player's character is dead
    unsigned type;      // the agent view type
    bool dead;          // a character's dead flag
    unsigned visual;    // a character's visual state
    bool weaponReady;
    bool outpostClass;  // in an outpost, with the class flag
    bool player;        // a character with character data
};
// Fills list (room for GM_CORE_ACTIONS) and returns the count: the default
// world action first, then the others offered in the display order, then the
// call; nothing for a target not listed.
unsigned GmCoreActionListFor(const GmCoreTarget& target, unsigned list[GM_CORE_ACTIONS]);
// The list for a live target, as the action menu fills it (characters count
// as friendly ones, as for the default).
unsigned GmCoreActionList(AgentId target, unsigned list[GM_CORE_ACTIONS]);

// The menu line of a core action (GM_CORE_ACTION_NONE_LINE: the line of an
// empty menu); going to a target that is no live character reads otherwise.
const unsigned GM_CORE_ACTION_NONE_LINE = 31;
unsigned GmCoreActionText(unsigned coreAction, bool liveCharacter);

// The action menu button: a drop-down of the actions its target offers,
// carried out when picked. Exactly one target at a time: an agent, a name
// or one of two ids; setting one clears the others.
enum : unsigned {
    GM_CORE_ACTION_MENU_MSG_AGENT = 70,  // p1: agent id (0: none; another must be a valid view)
    GM_CORE_ACTION_MENU_MSG_NAME = 71,   // p1: const wchar_t* (empty: no target)
    GM_CORE_ACTION_MENU_MSG_ID_A = 72,   // p1: id
    GM_CORE_ACTION_MENU_MSG_ID_B = 73,   // p1: id
};
const unsigned GM_CORE_ACTION_MENU_NAME_CHARS = 20;
int GmCoreActionMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The button's face in its fill states 1..5 (open, closed, under the mouse,
// the icon open and closed); 0 for another.
uint32_t GmCoreActionMenuFillColor(unsigned state);
