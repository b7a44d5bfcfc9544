// The game view's input: a click in the world becomes a selection, a world
// action or a walk; the selection requests the UI broadcasts; the key
// commands the view registers, the game master's keys and the chat lines they
// send; drags and drops onto the world. The view's frame procedure hands its
// mouse, key and drag messages here. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"

// The selection requests: 0x100000b1 names an agent, 0x100000b2 a player
// (in the agent's place).
const unsigned UI_MSG_GAME_SELECT = 0x100000b1;
const unsigned UI_MSG_GAME_SELECT_PLAYER = 0x100000b2;
struct UiMsgGameSelect {
    enum : uint32_t {
        FLAG_DBL_CLICK = 1,  // only with FLAG_DUE_TO_CLICK
        FLAG_DUE_TO_CLICK = 2,
        FLAG_NO_INTERACT = 4,  // select only
    };
    uint32_t selectFlags;
    uint32_t agent;
};
// A hint for the player's hint queue: {hint id, text id, 0, milliseconds, kind}.
const unsigned UI_MSG_HINT = 0x100000df;
struct UiMsgHint {
    uint32_t hint, text, param, milliseconds, kind;
};

// View flags (GmViewGetFlags) the input keeps.
const uint32_t GMVIEW_FLAG_SKILL_LOG = 0x4;
const uint32_t GMVIEW_FLAG_EXAMINE = 0x8;
const uint32_t GMVIEW_FLAG_SINGLE_CLICK_IDLE = 0x80;  // a single click selects without acting
const uint32_t GMVIEW_FLAG_HIGHLIGHT_A = 0x4000;
const uint32_t GMVIEW_FLAG_HIGHLIGHT_B = 0x8000;
const uint32_t GMVIEW_FLAG_SUPPRESS = 0x10000;  // actions are suppressed
const uint32_t GMVIEW_FLAG_QUICK_TOGGLE = 0x20000;

// The world's actions and the services the input calls of modules that
// stand above the view or are not in the program yet; what is not installed
// does nothing but a log line (and answers no, or no action).
const unsigned GMVIEW_ACTION_NONE = 6;  // action kinds 0..5 act
struct GmViewInputHooks {
    unsigned (*actionKind)(AgentId agent);
    void (*actionPerform)(unsigned kind, AgentId agent, bool singleClick);
    bool (*reportKeyDown)();
    void (*callTarget)(unsigned type, AgentId agent);
    bool (*isGameMaster)();
    bool (*missionFlag2)();
    void (*sendChat)(const wchar_t line[]);
};
void GmViewInputSetHooks(const GmViewInputHooks* hooks);  // null removes them

// --- the view's messages

// Registers the selection requests with the view (at its creation).
void GmViewInputCreate(FrameId view);
// The selection requests and the drags and drops: false for other messages.
bool GmViewInputMessage(FrameId view, unsigned msgId, void* data);
void GmViewOnMouseButton(FrameId view, const FrameMsgMouse& m);
// Key commands: down answers whether the view took it.
bool GmViewOnKeyDown(FrameId view, const FrameMsgKey& k);
void GmViewOnKeyUp(FrameId view, const FrameMsgKey& k);
bool GmViewOnGmKey(FrameId view, unsigned key, unsigned modifiers);
// The view's key commands (again after a mission change or the free camera's toggle).
void GmViewRegisterKeys(FrameId view);

// --- selection

// The world action on a selected agent; basic narrows it to the basic
// kinds. Flags of UiMsgGameSelect, never FLAG_NO_INTERACT (asserted).
void GmViewSelect(AgentId agent, bool basic, uint32_t selectFlags);
// Selects the player's agent and reports the selection (player 0: the
// agent's own player).
void GmViewSelectPlayer(AgentId agent, uint32_t player);
// The game master's examine line for the effective selection.
void GmViewExamine();
// The game master's keys, registered as game master.
void GmViewRegisterGmKeys(FrameId view);

// --- drops

// An item dropped on the world: a stack goes through the split dialog; a
// single item is dropped at once, unless a trade runs or ended within the
// last minute, when the player is asked first.
enum GmViewItemDrop : unsigned {
    GMVIEW_DROP_NONE,  // no such item
    GMVIEW_DROP_SPLIT,
    GMVIEW_DROP_CONFIRM_TRADING,  // text 1111
    GMVIEW_DROP_CONFIRM_TRADED,   // text 1112
    GMVIEW_DROP_AT_ONCE,
};
GmViewItemDrop GmViewDropItem(FrameId view, uint32_t item, unsigned quantity);
// An item moved to a slot (notification 0x1000019e): with split the split
// dialog asks how many, else the whole quantity moves. False for an item the
// client does not know (logged).
const unsigned UI_MSG_ITEM_MOVE = 0x1000019e;
const uint32_t GMVIEW_SLOT_NONE = 255;
struct GmViewItemMove {
    uint32_t item;
    uint32_t slotKind;
    uint32_t slot;  // GMVIEW_SLOT_NONE: none
    uint32_t split;
};
bool GmViewMoveItem(FrameId view, const GmViewItemMove& move);
// The split dialog's count chosen (notification 6 of the view's child 107):
// the part moves to the slot the dialog kept. True when it was that.
bool GmViewSplitChosen(FrameId view, const FrameMsgNotify& notify);

// --- the party's keys

// A slot of the own party's list: its agent or its player selected (a
// request that only selects); a slot past the list does nothing.
void GmViewSelectPartySlot(unsigned slot);
// The next (or previous) entry of the party's list from the selection.
void GmViewCyclePartySelection(bool forward);
// A hero key (214-217, 219, 258-261) or the cancel key (175, asserted) to the compass.
void GmViewHeroKey(FrameId view, unsigned key);
// A skill of a hero commander's hot key (owner 0..6, hot key 0..7).
void GmViewUseHeroSkill(unsigned owner, unsigned hotKey);
