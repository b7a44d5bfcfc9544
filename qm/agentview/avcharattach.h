// What a character view carries besides its own model: effect models linked
// to its skeleton by purpose (link objects: auras, emote effects, weapon
// forms and sheaths, markers), free-standing effect models whose files may
// still be loading (pending ghosts), and the dancers that dance beside
// characters. The character view's methods (avchar.h) make and remove them;
// the records come from the character module's pools. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/exe/file.h"
#include "base/rtl/list.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"

class AvChar;
struct AvGhost;

// The purpose groups of link objects. Groups 4, 5 and 7 link two models;
// group 11 is never used, so keeping it removes every link.
enum : unsigned {
    AV_LINK_RELEASE = 0,   // the release effect of an attack; interrupt effects
    AV_LINK_AURA = 1,      // auras and dance effects
    AV_LINK_MISSION = 2,   // the effect of a player character on some mission types
    AV_LINK_MARKER = 3,    // the NPC marker
    AV_LINK_EMOTE = 5,     // the profession emote effect
    AV_LINK_STATUS = 6,    // the effect of status 0x200
    AV_LINK_KEPT = 11,
    AV_LINK_GROUPS = 12,
};
const uint32_t AV_LINK_ALL = ~(1u << AV_LINK_KEPT);

// Flags of a link: an open link of the group and key already there makes
// none; the file is made even when it is not loaded yet.
const uint32_t AV_LINK_ONCE = 0x1;
const uint32_t AV_LINK_LOAD = 0x2;

// Attach points the agent views name.
const uint32_t AV_ATTACH_RIGHT = 0x5f19ea9b;
const uint32_t AV_ATTACH_LEFT = 0x932b878;
const uint32_t AV_ATTACH_DEFAULT = 0x8ebf;  // a link with a key the model lacks hangs here
const uint32_t AV_ATTACH_TWO_HANDED = 0x1d0cf4fe;  // a ghost's: linked to both hands
const uint32_t AV_ATTACH_FOOT_RIGHT = 0x5f19f6f2, AV_ATTACH_FOOT_LEFT = 0x932a411;

// Kinds of a pending ghost.
const uint32_t AV_GHOST_LINK = 0x1;      // linked to the owner's model when the model has a link key
const uint32_t AV_GHOST_SCALE = 0x2;     // scaled to the owner
const uint32_t AV_GHOST_FOLLOW = 0x4;    // follows the owner
const uint32_t AV_GHOST_AT_POINT = 0x8;  // stands at a fixed point

// Ghost flags the requests pass (avghost.h): the focus character's effects
// are made whole; water effects follow their agent.
const uint32_t AV_GHOST_FOCUS = 0x4;

namespace IAgentView {

// A linked effect: one or two models of one file hung at the view's model.
struct LinkObject {
    uint32_t group;
    uint32_t key;          // tells links of one group apart (aura id, marker id, 0)
    uint32_t closing;      // 1 while its models play out before they go
    HModel model[2];       // the second only in groups 4, 5 and 7
    uint32_t attachKey[2]; // where each hangs
    TLink link;
};

// A ghost asked for, kept while its model file is not loaded yet.
struct PendingGhost {
    AvChar* owner;
    float time;  // the ghost's duration (0: its sequence's)
    uint32_t fileId;
    wchar_t fileName[FILE_PSEUDO_PATH_CHARS];
    TLink link;
    uint32_t kind;  // AV_GHOST_*
    uint32_t sequence;
    uint32_t color;  // team colour id, 0 none
    uint32_t ghostFlags;
    uint32_t modelFlags;  // creation flags beyond the ghosts' own
    Coord3f point;        // of a ghost at a fixed point
    AgentId source;       // a ghost bound to a source aims at it or faces it; 0 none
};

}  // namespace IAgentView

// Every frame (AvUpdate): the pending ghosts whose files are in now are made.
void AvCharRetryPendingGhosts();
unsigned AvCharPendingGhostCount();
// The requests of a view that goes: its own and those bound to its agent.
void AvCharDropPendingGhosts(const AvChar* view);
// A dancer dances beside the agent's character until its dance ends; the
// table keeps one per agent (a second replaces the first, which goes).
void AvCharKeepDancer(AgentId agent, AvGhost* ghost);
AvGhost* AvCharFindDancer(AgentId agent);
// The character module's end, once its views are gone: the pools and the
// tables (the ghosts themselves are gone with the ghosts' end).
void AvCharLinksDestroy();
void AvCharGhostsDestroy();
// What a slot's armour sounds like: the sound bits of the slot part's flags
// (or the model's), 8 when nothing sounds.
uint32_t AvCharSlotSoundFlags(uint32_t partFlags);
