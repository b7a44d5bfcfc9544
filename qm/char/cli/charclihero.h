// What the compass reads of the character client and asks of the services:
// the player's active heroes with the points they are ordered to, the
// party-wide flag point, the explored area of the world map, and the orders
// and minimap drawings the player sends. The stores are the channel's way
// in (and the tests'); each change is raised to the UI.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "qm/char/cli/charcli.h"

// An active hero: the hero's id, its agent, two words the compass does not
// read, and the point it is ordered to ((+inf, +inf) when none).
struct CharCliHero {
    uint32_t hero;
    AgentId agent;
    uint32_t values[2];
    float x, y;
    uint32_t plane;
};
const unsigned CHAR_HEROES_MAX = 16;  // a longer list is refused whole

// The active heroes in order: start with *cursor = 0; null at the end.
const CharCliHero* CharCliHeroEnum(unsigned* cursor);
unsigned CharCliHeroGetCount();
// Heroes with agent 0 are refused whole with a log line.
bool CharCliHeroSetAll(unsigned count, const CharCliHero heroes[]);

// The notifications of a flag point the services confirmed: a hero's
// {agent, point} and the party-wide {point}; (+inf, +inf) withdraws it.
const unsigned UI_MSG_HERO_FLAG = 0x1000009e;
const unsigned UI_MSG_HERO_FLAG_ALL = 0x1000009f;
struct CharCliHeroFlag {
    AgentId agent;
    AgentPoint point;
};
// A hero that is no active hero is refused with a log line.
bool CharCliHeroSetFlag(AgentId agent, const AgentPoint& point);
void CharCliSetMarkedPoint(const AgentPoint& point);
// The party-wide flag point; (+inf, +inf) until one is set.
void CharCliGetMarkedPoint(AgentPoint* out);

// The services' confirmation of a flag point on the game connection (this
// client's own ids): a hero's {agent, x, y (f32 bits), plane} and the
// party-wide {x, y, plane}. A point neither finite nor (+inf, +inf) is
// dropped with a log line.
enum : uint32_t {
    CHAR_S_HERO_FLAG = 0x2a8,
    CHAR_S_HEROES_FLAG = 0x2a9,
};
bool CharCliFlagPointIsValid(float x, float y);
void CharCliFlagChannelRegister();

// Orders to heroes, sent on game maps only; (+inf, +inf) withdraws one.
void CharCliCommandMoveToPoint(AgentId hero, const AgentPoint& point);
void CharCliCommandMoveAllToPoint(const AgentPoint& point);

// A stroke of the player's minimap drawing: its number and up to
// CHAR_DRAW_KNOTS_MAX knots in tile coordinates (16 bits each on the wire).
const unsigned CHAR_DRAW_KNOTS_MAX = 16;
void CharCliRequestDrawMinimap(uint32_t stroke, unsigned knotCount, const int32_t knots[][2]);

// A party member's stroke on the minimap, as the services pass it on: the
// member's player word, its stroke number and knots in tile coordinates,
// raised to the UI as UI_MSG_MINIMAP_STROKE (the record by pointer). More
// knots than a message holds are refused with a log line.
const unsigned UI_MSG_MINIMAP_STROKE = 0x1000009c;
const unsigned UI_MSG_MINIMAP_PING = 0x1000009d;  // CharCliMinimapPing
struct CharCliMinimapStroke {
    uint32_t owner;
    uint32_t stroke;
    uint32_t knotCount;
    const int32_t (*knots)[2];
};
struct CharCliMinimapPing {
    int32_t x, y;  // tiles
    uint32_t colour;
};
// The knots as the wire packs them: y << 16 | x, 16 bits each, signed.
// A challenge's (quest's) location as the services tell it, raised to the UI
// as UI_MSG_QUEST_LOCATION {challenge, x, y}; (+inf, +inf) withdraws it, any
// other point that is not finite is refused with a log line.
const unsigned UI_MSG_QUEST_LOCATION = 0x10000149;
struct CharCliQuestLocation {
    int32_t challenge;
    float x, y;
};
bool CharCliQuestLocated(int32_t challenge, float x, float y);
bool CharCliMinimapStrokeArrived(uint32_t owner, uint32_t stroke, uint32_t knotCount, const uint32_t packed[]);

// The explored area of the world map: one bit per 32 x 32 tiles in rows of
// dims[0] bits, least significant first in 32-bit words; dims[0] = 0 when
// nothing is known.
const unsigned UI_MSG_MAP_EXPLORED = 0x1000008e;
void CharCliMapGetExploredDims(unsigned dims[2]);
const uint32_t* CharCliMapGetExplored(unsigned* wordCount);
// A field whose words do not cover its dims is refused with a log line.
bool CharCliMapSetExplored(const unsigned dims[2], unsigned wordCount, const uint32_t words[]);
// The cells of the 3 x 3 block around cell (x, y) explored; the parts
// outside the field are left out.
void CharCliMapMarkExplored(int64_t x, int64_t y);
// The explored field's table on the game connection (this client's own ids):
// a field of width x height cells, none explored, and a cell explored.
enum : uint32_t {
    CHAR_S_EXPLORED_FIELD = 0x2a0,  // width, height
    CHAR_S_EXPLORED_CELL = 0x2a1,   // x, y
};
// The largest field a side: a world's map is at most 16384 world-map units wide.
const unsigned CHAR_EXPLORED_SIDE_MAX = 512;
void CharCliExploredChannelRegister();

// The map markers in turn: start with *cursor = 0; false at the end.
bool CharCliMarkerEnum(unsigned* cursor, CharCliMarker* marker);
