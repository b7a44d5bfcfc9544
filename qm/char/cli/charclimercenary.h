// The account's mercenaries: heroes made from one of the account's
// characters, whose looks the game server tells in this client's own
// message, kept beside the heroes' data; the requests that make a hero a
// mercenary of the current character or release it; and the server's
// opening of the mercenary roster.
#pragma once

#include <cstdint>

#include "net/msg/msgchannel.h"

const unsigned CHAR_MERCENARY_SLOTS = 8;     // the roster's slots
const unsigned CHAR_MERCENARY_MODELS = 5;    // equipment models of a look
const unsigned CHAR_MERCENARY_CHATTERS = 14;  // chatter settings 0..13

// A mercenary's look: the packed appearance (never 0), its equipment models
// (two 16-bit ids each, 0 none) and their colours.
struct CharCliMercenaryLook {
    uint32_t hero;
    uint32_t appearance;
    uint32_t models[CHAR_MERCENARY_MODELS];
    uint32_t colors[CHAR_MERCENARY_MODELS];
};

// The hero of a roster slot below CHAR_MERCENARY_SLOTS (asserted).
uint32_t CharCliMercenaryHeroForSlot(unsigned slot);
// The look of a hero that is a mercenary; null when it is none.
const CharCliMercenaryLook* CharCliMercenaryFindLook(uint32_t hero);
// A look as it arrives: appearance 0 releases the hero (UI_MSG_HERO_DISABLED
// {hero}), another makes or changes it (UI_MSG_HERO_ENABLED {hero}). A hero
// id past the heroes', or one look too many, is refused with a log line.
bool CharCliMercenaryLookArrived(const CharCliMercenaryLook& look);
const unsigned UI_MSG_HERO_DISABLED = 0x1000003c;
const unsigned UI_MSG_HERO_ENABLED = 0x1000003d;
// The server opens the roster: UI_MSG_OPEN_MERCENARIES.
const unsigned UI_MSG_OPEN_MERCENARIES = 0x10000044;

// The hero takes the current character's look with a chatter setting below
// CHAR_MERCENARY_CHATTERS (asserted), or is released; in an outpost it also
// leaves the party (0x24).
void CharCliHeroEnableAndKick(uint32_t hero, unsigned chatter, bool inOutpost);
void CharCliHeroDisableAndKick(uint32_t hero, bool inOutpost);

// The table on the game connection.
enum : uint32_t {
    CHAR_C_MERCENARY = 0x5c,          // hero, enable flag, chatter
    CHAR_S_MERCENARY_LOOK = 0x3c0,    // the project's own: hero, appearance, 5 models, 5 colours
    CHAR_S_OPEN_MERCENARIES = 0x3c1,  // the project's own: the roster opens
};
void CharCliMercenaryChannelRegister();
const MsgRecvDef* CharCliMercenaryChannelGetRecvDefs(unsigned* count);
// Forgets the looks without raising anything (the tests' fresh start).
void CharCliMercenaryClear();
