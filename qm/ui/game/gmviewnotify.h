// The game view's notifications: the game-wide UI notifications the
// world-state modules broadcast, each turned by one row of the view's table
// into a window, a chat line, a camera move, a text over an agent or a screen
// effect. A notification without payload bytes passes its parameter as a
// value; otherwise the view gets a pointer to the record, and a record
// shorter than its row needs, or with an id or index out of range, is
// dropped with a log line. A row whose window or module is not in the
// program yet does what it can and says once in the log what it waits for;
// the windows and modules plug in through the procedures and hooks below.
// Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Registers the view for the table's notifications (as the view's state
// stands: observing, the skill log, a cinematic) and the frame broadcasts
// 60, 61, 63 and 67. Run at the view's creation.
void GmViewRegisterBroadcasts(FrameId view);
// A message of the view's procedure that is none of its frame messages:
// true when the table has a row for it (handled, dropped or ignored).
// answer is the message's second parameter (queries answer there).
bool GmViewNotify(FrameId view, unsigned msgId, void* data, void* answer);
// The game master's skill log: the skill events are registered while it is on.
void GmViewSetSkillLog(FrameId view, bool on);

// The windows other modules make for these notifications, each null until
// its module is in the program: the view names them and makes nothing.
enum : unsigned {
    GMVIEW_PROC_NUMBER_FLOATER,  // 0x1000000d: a floating number, create parameter its record
    GMVIEW_PROC_MODEL_TEXT,      // 0x10000011: a floating message
    GMVIEW_PROC_MONOLOGUE,       // a bubble over an agent: GmViewMonologue*
    GMVIEW_PROC_PARTY_TAG,       // a tag over another player: GmViewPartyTag*
    GMVIEW_PROC_OVERLAY,         // the overlay flash: its record
    GMVIEW_PROC_LABEL,           // a label: its record
    GMVIEW_PROC_CREDITS,         // the credits windows
    GMVIEW_PROC_QUEST_DONE,      // the quest completion window
    GMVIEW_PROC_SCORE_SUMMARY,   // the match score summary: its record
    GMVIEW_PROC_BOOK,            // the book viewer
    GMVIEW_PROCS,
};
void GmViewSetNotifyProc(unsigned window, FrameProc proc);

// What the notifications ask of modules not in the program yet. A null entry
// is a module still missing: its row logs that once and does the rest.
struct GmViewNotifyHooks {
    uint32_t (*missionFlags)();  // the mission's client flags; 0 without
    unsigned (*world)();         // the world the map is in; 0 without
    // The hero's (or character's) attribute points: unspent and in all.
    bool (*attributePoints)(uint32_t agent, unsigned* unspent, unsigned* total);
    const wchar_t* (*heroName)(uint32_t hero);  // plain text, null when the record has none
    // The players of a party, at most max; their count.
    unsigned (*partyPlayers)(uint32_t party, uint32_t players[], unsigned max);
    // A friend-list entry of plain names.
    void (*friendAdd)(const wchar_t name[], const wchar_t alias[], unsigned category);
    void (*chatSend)(const wchar_t line[]);  // a command line typed as the player would
};
void GmViewSetNotifyHooks(const GmViewNotifyHooks* hooks);  // null removes them

// The local friend lists.
const unsigned GMVIEW_FRIENDS_PARTY = 3;
const unsigned GMVIEW_FRIENDS_LOCAL = 4;

// A bubble over an agent: its id (below 0x1000000), coded text, how long
// it shows and its kind (0 a line said, 1 a chat line).
struct GmViewMonologue {
    uint32_t id;
    const wchar_t* text;
    uint32_t ms;
    uint32_t kind;
};
// A tag over another player's character in an outpost.
struct GmViewPartyTag {
    uint32_t player;
    uint32_t word;  // the player record's second word
    uint32_t color;
};
// A hero (or the character) and its agent.
struct GmViewHeroAgent {
    uint32_t hero;
    uint32_t agent;
};

// The tag over the player's character, made anew; nothing where tags are
// not shown, for the own player or a player without a live agent.
void GmViewAddPartyTag(FrameId view, uint32_t player);
// The bubble over the agent, made anew.
void GmViewShowMonologue(FrameId view, const GmViewMonologue* monologue);
// Tells the chat of unspent attribute points when there are many.
void GmViewAnnounceAttributes(FrameId view, const GmViewHeroAgent* hero);
// The player's list name joins the local friend list (category 3 or 4).
void GmViewAddFriend(uint32_t player, unsigned category);
